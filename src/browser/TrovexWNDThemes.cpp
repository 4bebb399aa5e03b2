// Colour themes: the built-in colours and the user's themes of "ThemeSet", applied to the
// application-wide colour globals and refreshed in one browser window or in all of them.

#include "browser/TrovexWND.h"

#include "bars/PathField.h"
#include "core/Appearance.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/runtime/EventLoop.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/ThemeRecord.h"
#include "prefs/TransportableArray.h"
#include "prefs/TransportableBinary.h"
#include "prefs/TransportableString.h"
#include "prefs/TransportableThemes.h"

#include <vector>

namespace {

void ApplyColours(const ThemeRecord::Colours& c)
{
    Appearance::cTextColor = c[0];
    Appearance::EvenRowsColor = c[1];
    Appearance::OddRowsColor = c[2];
    Appearance::cHighlightColor = c[3];
    Appearance::cTextColorSelected = c[4];
}

// The record of theme `index` (from 1), or false when there is no usable one: no set, no
// theme there, an empty name, a record too short to hold five colours.
bool StoredTheme(int32_t index, ThemeRecord::Colours& colours)
{
    auto themes = PreferenceKeys::ThemeSet();
    if (!themes || index < 1 || index > themes->MyThemes.Count()) return false;
    auto theme = themes->MyThemes[index - 1];
    if (!theme) return false;
    auto name = theme->Item(0).As<TransportableString>();
    auto record = theme->Item(1).As<TransportableBinary>();
    if (!name || !record || name->Value.empty()) return false;
    return ThemeRecord::Decode(record->Value, colours);
}

}   // namespace

void TrovexWND::ApplyBuiltInTheme()
{
    ApplyColours({fw::Color::FromValue(0x000000), fw::Color::FromValue(0xEDF3FE), fw::Color::FromValue(0xFFFFFF),
                  Appearance::GetHighlightColor(), fw::Color::FromValue(0xFFFFFF)});
}

void TrovexWND::SetTheme(int32_t theme, bool allWindows)
{
    PreferenceKeys::SelectedTheme.Set(theme);
    cFlavor = theme;
    if (theme == -1) {
        ApplyBuiltInTheme();
    } else {
        ThemeRecord::Colours colours;
        if (StoredTheme(theme, colours)) ApplyColours(colours);
        else SetTheme(-1, false);
    }

    if (!allWindows) {
        RefreshThemeColours(false);
        return;
    }
    // Gathered first: a window may close while the loop yields.
    std::vector<fw::Ref<TrovexWND>> windows;
    for (int32_t i = 0; i < fw::WindowCount(); ++i)
        if (auto w = fw::WindowAt(i).As<TrovexWND>()) windows.push_back(w);
    for (const auto& w : windows) {
        if (w->IsOpen()) w->RefreshThemeColours(true);
        fw::YieldToEventLoop();
    }
}

void TrovexWND::RefreshThemeColours(bool evenRowsBackground)
{
    if (auto field = PathField()) {
        field->TextColor = Appearance::cTextColor;
        field->BackColor = evenRowsBackground ? Appearance::EvenRowsColor : Appearance::OddRowsColor;
    }
    // A view already drawn whole in these colours (the theme chosen at start-up is usually
    // the one the windows were made with) is not drawn again.
    if (auto tree = List1(); tree && !tree->ShowsCurrentColours()) tree->Update();
    if (auto pane = CanvFileList(); pane && !pane->ShowsCurrentColours()) pane->Update();
}
