// Page 2, Appearance: the file lists' font and text size and the default shelf size. The
// colour theme editor on the same page is ThemeEditor.cpp.

#include "platform/fw/gui/Graphics.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Text.h"
#include "prefs/PreferenceKeys.h"
#include "controls/Kit.h"
#include "prefswindow/PrefsWND.h"
#include "strings/Localization.h"

void PrefsWND::MakeAppearancePage(std::vector<fw::Ref<fw::RectControl>>& out)
{
    // The page's controls write in the font's own size.
    const kit::Style p{.size = 0, .page = kAppearancePage};
    out.push_back(kit::Label("s2", {47, 22, 96, 115, 20}, Localization::kPrefsFileViewFont(), p));

    auto font = kit::Popup("fontpop", {2, 162, 96, 153, 20}, p);
    font->Open = [this] { fontpop_Open(); };
    out.push_back(font);

    out.push_back(kit::Label("s1", {46, 22, 125, 136, 20}, Localization::kPrefsFileViewSize(), p));

    auto size = kit::Popup("fsize", {3, 162, 125, 153, 20}, p);
    size->AddRows({"9", "10", "11", "12", "13", "14", "15", "16"});
    size->ListIndex = 0;
    size->Open = [this] { fsize_Open(); };
    out.push_back(size);

    auto shelf = kit::Popup("popShelfSize", {17, 162, 156, 155, 20}, p);
    shelf->Open = [this] { popShelfSize_Open(); };
    out.push_back(shelf);

    auto shelfLabel = kit::Label("s3", {48, 22, 157, 115, 20}, Localization::kDefaultShelfSize(), p);
    shelfLabel->Index = 2;
    out.push_back(shelfLabel);

    out.push_back(kit::Made<fw::Separator>("Separator1", {45, 22, 188, 293, 4}, p.page));

    auto description = kit::Label("StaticText8", {39, 22, 202, 295, 33}, Localization::kPrefsFalvorsDesc(), p);
    description->TextFont = std::string("smallSystem");
    description->Multiline = true;
    out.push_back(description);
}

void PrefsWND::fontpop_Open()
{
    const std::string stored = PreferenceKeys::ListFont();
    auto menu = fontpop();
    const int32_t count = fw::FontCount();
    for (int32_t i = 0; i < count; ++i) {
        menu->AddRow(fw::Font(i));
        if (fw::EqualsCI(menu->List(i), stored)) menu->ListIndex = i;
        fw::YieldToEventLoop();
    }
    // "System" (the lists' default) and a family that is not installed name no row: the
    // menu shows the family the lists are drawn in instead.
    fontRowInUse_ = -1;
    if (menu->ListIndex() >= 0) return;
    const std::string inUse = fw::FontInUse(stored);
    for (int32_t i = 0; i < menu->ListCount(); ++i)
        if (fw::EqualsCI(menu->List(i), inUse)) fontRowInUse_ = i;
    if (fontRowInUse_ >= 0) menu->ListIndex = fontRowInUse_;
}

void PrefsWND::fsize_Open()
{
    const std::string stored = PreferenceKeys::ListSize();
    auto menu = fsize();
    for (int32_t i = 0; i < menu->ListCount(); ++i) {
        if (fw::EqualsCI(menu->List(i), stored)) menu->ListIndex = i;
        fw::YieldToEventLoop();
    }
}

void PrefsWND::popShelfSize_Open()
{
    popShelfSize()->AddRows({Localization::kShelfSizeHide(), Localization::kShelfSizeSmall(),
                             Localization::kShelfSizeMedium(), Localization::kShelfSizeLarge()});
}
