// Page 0, General: the file browser's behaviour, tabbed browsing, where new browser windows
// open (with its folder dialog), the spring-loading delay and the update check.

#include "core/MGlobals.h"
#include "platform/fw/gui/Dialogs.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/mPreferences.h"
#include "controls/Kit.h"
#include "prefswindow/PrefsWND.h"
#include "strings/Localization.h"

namespace {

// The rows of a localized list: one per line, each line ended by a carriage return.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> rows;
    std::string row;
    for (char ch : text) {
        // Either character ends a row and empty rows are dropped, so a carriage return followed by
        // a line feed adds no blank row: "A\r\nB\r" gives A and B.
        if (ch == '\r' || ch == '\n') {
            if (!row.empty()) rows.push_back(row);
            row.clear();
        } else {
            row += ch;
        }
    }
    // Keeps a last line that has no terminator.
    if (!row.empty()) rows.push_back(row);
    return rows;
}

// These are row numbers in the localized list of PopStartAt. Each translation must keep the same
// order, or the folder dialog would open for the wrong row.
constexpr int32_t kStartAtOther = 2;
constexpr int32_t kStartAtHome = 1;

}   // namespace

// Builds the page in its starting state. Most boxes load their value in their own Open handler;
// chkSingleClick, chkSortFoldersFirst, chkCheckUpdate, the slider and PopStartAt's row are loaded
// by Event_Open instead.
void PrefsWND::MakeGeneralPage(std::vector<fw::Ref<fw::RectControl>>& out)
{
    // The page's controls write in the font's own size.
    const kit::Style p{.size = 0, .page = kGeneralPage};
    out.push_back(kit::Label("StaticText6", {.left = 30, .top = 92, .width = 147, .height = 20, .tab = 37},
                             Localization::kFileBrowserBehavior(), p));

    auto expanded =
        kit::Box("c4", {.left = 52, .top = 115, .width = 215, .height = 20, .tab = 5}, "Select Expanded Folders", p);
    expanded->Open = [this] { c4_Open(); };
    out.push_back(expanded);

    auto singleClick = kit::Box("chkSingleClick", {.left = 52, .top = 141, .width = 234, .height = 20, .tab = 33},
                                Localization::kPrefsExpandOneClick(), p);
    // Only a starting state: Event_Open replaces the value with mPreferences::SingleClickBrowsing.
    singleClick->State = fw::CheckBox::kChecked;
    singleClick->Value = true;
    out.push_back(singleClick);

    out.push_back(kit::Box("chkSortFoldersFirst", {.left = 52, .top = 167, .width = 223, .height = 20, .tab = 35},
                           Localization::kPrefsSortFolderFirst(), p));

    auto folderSize = kit::Box("ChkFolderSize", {.left = 52, .top = 194, .width = 223, .height = 20, .tab = 27},
                               "Calculate Folder Size", p);
    folderSize->Open = [this] { ChkFolderSize_Open(); };
    out.push_back(folderSize);

    auto invisibles =
        kit::Box("c2", {.left = 52, .top = 220, .width = 215, .height = 20, .tab = 4}, "Show Invisible Files", p);
    invisibles->Open = [this] { c2_Open(); };
    out.push_back(invisibles);

    auto tabs = kit::Box("chkUseTabs", {.left = 52, .top = 248, .width = 196, .height = 20, .tab = 24},
                         Localization::kEnabledTabbedBrowsing(), p);
    tabs->Open = [this] { chkUseTabs_Open(); };
    tabs->Action = [this] { chkUseTabs_Action(); };
    out.push_back(tabs);

    auto collapse = kit::Box("chkCollapseAll", {.left = 70, .top = 272, .width = 247, .height = 20, .tab = 26},
                             Localization::kCollapseAllFolders(), p);
    collapse->Enabled = false;
    collapse->HelpTag = std::string("Collapses all opened folders in the folder list when switching between tabs");
    collapse->Open = [this] { chkCollapseAll_Open(); };
    out.push_back(collapse);

    auto connections = kit::Box("chkShowConnections", {.left = 52, .top = 296, .width = 241, .height = 20, .tab = 55},
                                Localization::kShowChildFolderConnections(), p);
    connections->Open = [this] { chkShowConnections_Open(); };
    out.push_back(connections);

    out.push_back(kit::Label("StaticText7", {.left = 27, .top = 318, .width = 200, .height = 20, .tab = 38},
                             Localization::kNewTrovexwindowsOpen(), p));

    auto startAt = kit::Popup("PopStartAt", {.left = 49, .top = 345, .width = 231, .height = 18, .tab = 20}, p);
    // The rows are added here, ahead of Event_Open, because SelectStoredRow shows no row at all
    // when the stored number is not below the row count.
    startAt->AddRows(Lines(Localization::kPrefsOpenAtOptions()));
    // A localized text without any lines gives no rows, and then there is nothing to select.
    if (startAt->ListCount() > 0) startAt->ListIndex = 0;
    startAt->MouseDown = [this](int32_t x, int32_t y) { return PopStartAt_MouseDown(x, y); };
    startAt->MouseUp = [this](int32_t x, int32_t y) { PopStartAt_MouseUp(x, y); };
    startAt->Change = [this] { PopStartAt_Change(); };
    out.push_back(startAt);

    out.push_back(kit::Label("SpringLoadlBl", {.left = 30, .top = 371, .width = 215, .height = 20, .tab = 12},
                             Localization::kSpringLoadingFoldersDelay(), p));
    // The delay runs from 5 to 25. The 15 holds only until Event_Open sets the stored
    // SpringLoading, and StoreSettings writes the position back unconverted.
    out.push_back(kit::Slider("SprngLdSld", {.left = 46, .top = 396, .width = 234, .height = 16, .tab = 11},
                              {.minimum = 5, .maximum = 25, .value = 15, .pageStep = 8, .page = p.page}));
    out.push_back(kit::Label("ShortLbl", {.left = 46, .top = 417, .width = 44, .height = 20, .tab = 13},
                             kCommonStrings::kShort(), p));
    out.push_back(kit::Label("LongLbl", {.left = 187, .top = 417, .width = 93, .height = 19, .tab = 14},
                             kCommonStrings::kLong(), p, {.align = fw::StaticText::kAlignRight}));
    out.push_back(kit::Box("chkCheckUpdate", {.left = 30, .top = 442, .width = 282, .height = 20, .tab = 28},
                           Localization::kPrefsCheckForUpdate(), p));
}

// Read from the global, not from the store; StoreSettings writes both, so they must be kept equal
// there. chkUseTabs_Open works the same way.
void PrefsWND::c2_Open() { c2()->Value = MGlobals::ShowInvisibles; }
void PrefsWND::c4_Open() { c4()->Value = PreferenceKeys::SelectExpanded(); }
void PrefsWND::chkUseTabs_Open() { chkUseTabs()->Value = MGlobals::pUseTabs; }
// Turning tabs off only disables the collapse box. Its tick remains, and StoreSettings saves it
// whether the box is enabled or not.
void PrefsWND::chkUseTabs_Action() { chkCollapseAll()->Enabled = chkUseTabs()->Value(); }
void PrefsWND::chkCollapseAll_Open() { chkCollapseAll()->Value = PreferenceKeys::CollapseAll(); }
void PrefsWND::ChkFolderSize_Open() { ChkFolderSize()->Value = PreferenceKeys::FolderSize(); }
void PrefsWND::chkShowConnections_Open() { chkShowConnections()->Value = PreferenceKeys::ShowFileConnections(); }

bool PrefsWND::PopStartAt_MouseDown(int32_t, int32_t)
{
    // DoChange marks the time between mouse down and mouse up. PopStartAt_Change uses it to tell a
    // choice made with the mouse from a row set by code, such as the stored one that Event_Open
    // selects.
    DoChange = true;
    return false;
}

bool PrefsWND::PopStartAt_MouseUp(int32_t, int32_t)
{
    DoChange = false;
    return false;
}

void PrefsWND::PopStartAt_Change()
{
    // Both conditions are needed: without DoChange, opening the window with row 2 stored could
    // bring up the folder dialog by itself.
    if (!DoChange || PopStartAt()->ListIndex() != kStartAtOther) return;
    fw::SelectFolderDialog dialog;
    dialog.PromptText = Localization::kSelectFolderToStart();
    // The folder is only remembered in FilePath; p4_Action writes it to the store, so leaving with
    // Cancel keeps the old one. A dialog closed without a folder gives null: FilePath stays as it
    // was and the menu moves from row 2 to row 1.
    if (fw::Ref<fw::FolderItem> folder = dialog.ShowModalWithin(*this)) {
        FilePath = folder;
        return;
    }
    // The selection's own Change finds DoChange still set but a row that asks for nothing.
    PopStartAt()->ListIndex = kStartAtHome;
}
