// Page 2, Appearance: the file lists' font and text size and the default shelf size. The
// colour theme editor on the same page is ThemeEditor.cpp.

#include "platform/fw/gui/Graphics.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Text.h"
#include "prefs/PreferenceKeys.h"
#include "controls/Kit.h"
#include "prefswindow/PrefsWND.h"
#include "strings/Localization.h"

// Builds the controls for the list font, text size and shelf size, and fills or positions their
// menus from the stored settings. MakeAppearancePage only creates the controls and ties on the
// Open handlers, which do the rest. Event_Open selects the shelf size by row number, so
// popShelfSize_Open must have added the rows by then. fontpop_Open leaves fontRowInUse_ behind for
// StoreSettings, which uses it to tell a substitute font from a real choice.
void PrefsWND::MakeAppearancePage(std::vector<fw::Ref<fw::RectControl>>& out)
{
    // The page's controls write in the font's own size.
    const kit::Style p{.size = 0, .page = kAppearancePage};
    out.push_back(kit::Label("s2", {.left = 22, .top = 96, .width = 115, .height = 20, .tab = 47},
                             Localization::kPrefsFileViewFont(), p));

    auto font = kit::Popup("fontpop", {.left = 162, .top = 96, .width = 153, .height = 20, .tab = 2}, p);
    font->Open = [this] { fontpop_Open(); };
    out.push_back(font);

    out.push_back(kit::Label("s1", {.left = 22, .top = 125, .width = 136, .height = 20, .tab = 46},
                             Localization::kPrefsFileViewSize(), p));

    auto size = kit::Popup("fsize", {.left = 162, .top = 125, .width = 153, .height = 20, .tab = 3}, p);
    size->AddRows({"9", "10", "11", "12", "13", "14", "15", "16"});
    // Row 0 stays selected if fsize_Open finds no row matching the stored size.
    size->ListIndex = 0;
    size->Open = [this] { fsize_Open(); };
    out.push_back(size);

    auto shelf = kit::Popup("popShelfSize", {.left = 162, .top = 156, .width = 155, .height = 20, .tab = 17}, p);
    shelf->Open = [this] { popShelfSize_Open(); };
    out.push_back(shelf);

    auto shelfLabel = kit::Label("s3", {.left = 22, .top = 157, .width = 115, .height = 20, .tab = 48},
                                 Localization::kDefaultShelfSize(), p);
    // Completes the pair of name and index that the s3 accessor asks for: s3(2) means this label.
    shelfLabel->Index = 2;
    out.push_back(shelfLabel);

    out.push_back(
        kit::Made<fw::Separator>("Separator1", {.left = 22, .top = 188, .width = 293, .height = 4, .tab = 45}, p.page));

    auto description = kit::Label("StaticText8", {.left = 22, .top = 202, .width = 295, .height = 33, .tab = 39},
                                  Localization::kPrefsFalvorsDesc(), p);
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
        // Row i is font i only because the menu starts empty. The loop goes on after a match,
        // since the remaining fonts still have to be added.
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
    // StoreSettings leaves ListFont alone while this row is selected. If "System" is stored and
    // drawn in the family at row 12, saving with row 12 keeps "System", and picking row 5 stores
    // that family.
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
    // The row number itself is stored as LinksSize, from 0 for hide to 3 for large, so reordering
    // the rows would change what stored values mean.
    popShelfSize()->AddRows({Localization::kShelfSizeHide(), Localization::kShelfSizeSmall(),
                             Localization::kShelfSizeMedium(), Localization::kShelfSizeLarge()});
}
