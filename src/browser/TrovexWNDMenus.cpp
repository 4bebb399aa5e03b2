// The menu bar as a browser window in front shows it: items enabled, checked and named from the
// window's state, and the recent folders, favourites and themes made afresh on every pass. A
// pass reads nothing from the disk: the folders are named by what workers last found of them.

#include "browser/TrovexWND.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "bars/ShelfLink.h"
#include "bars/Tabs.h"
#include "bars/ToolbarButton.h"
#include "core/CarbonModule.h"
#include "core/MGlobals.h"
#include "core/MenuAccessors.h"
#include "core/RuntimeExceptionPlus.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fileview/model/FileColumns.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/values/Base64.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/TransportableArray.h"
#include "prefs/TransportableString.h"
#include "prefs/TransportableThemes.h"
#include "strings/Localization.h"

namespace {

// The items are looked up by name; a bar without one (a test's, or FileFind under Aqua) is
// left alone.
void Enable(const char* name, bool enabled = true)
{
    if (auto item = fw::FindMenuItem(name)) item->Enabled = enabled;
}

void Check(const char* name, bool checked)
{
    if (auto item = fw::FindMenuItem(name)) item->Checked = checked;
}

// Closes every element of an item list but its template.
template <class List>
void CloseListElements(List list)
{
    for (int32_t k = 1; fw::Ref<fw::MenuItem> old = list(k); ++k) old->Close();
}

}   // namespace

std::string TrovexWND::MenuTag(const fw::Ref<pluginkit::MacAliasMBS>& record)
{
    if (!record || record->IsEmpty()) return {};
    return fw::EncodeBase64(record->GetRecord(), 0);
}

fw::Ref<pluginkit::MacAliasMBS> TrovexWND::MenuTagRecord(const std::string& tag)
{
    if (tag.empty()) return nullptr;
    auto record = fw::Ref<pluginkit::MacAliasMBS>(std::make_shared<pluginkit::MacAliasMBS>());
    if (!record->SetRecord(fw::DecodeBase64(tag))) return nullptr;
    return record;
}

bool TrovexWND::_FileFind_Action() { return false; }

void TrovexWND::Event_EnableMenuItems()
{
    try {
        const fw::Ref<cFileLister> pane = CanvFileList();
        const fw::Ref<cFolderLister> tree = List1();
        const fw::Ref<Tabs> tabs = TabBar();
        const bool tabBarShown = tabs && tabs->Visible();

        // A command whose tool window is not installed is disabled rather than left to beep.
        const BrowserHost::Openers& openers = BrowserHost::Installed();
        for (const char* name : {"FileNewFolder", "FileOpen", "FileMoveToTrash", "FileMakeAlias", "FileOpenIn"})
            Enable(name);
        Enable("FileGetInfo", static_cast<bool>(openers.getInfo));
        if (!CarbonModule::IsAquaPresent()) Enable("FileFind");
        for (const char* name : {"FileDuplicate", "FileRevealInFinder", "EditCut", "EditCopy"}) Enable(name);

        const bool viewFocused = (tree && tree->HasFocus) || (pane && pane->HasFocus);
        Enable("EditPaste", !viewFocused || MGlobals::ToPaste.Count() > 0);
        Enable("MGoForward", CanGoForward());
        Enable("MGoBack", CanGoBack());
        Enable("GoParentDirectory", CanGoUp());

        MakeRecentFolderItems();

        Enable("ToolsPermanentlyDelete");
        // Without Quick Look there is nothing to show a file in.
        Enable("ToolsPreviewFile", MGlobals::QL && pane && (pane->ListIndex() >= 0 || pane->SelCount() > 0));
        Enable("ToolsBatchInfoChanger", static_cast<bool>(openers.batchInfoChanger));
        Enable("ToolsSaveFileList", static_cast<bool>(openers.saveFileList));

        MakeFavoriteItems();
        // The lists were made from what workers last found; the next pass shows what they find now.
        std::vector<fw::Ref<pluginkit::MacAliasMBS>> looked = RecentEntries();
        for (int32_t i = 1; const fw::Ref<NavLink> link = FileLink(i); ++i) looked.push_back(link->TheFile);
        recordLooks_.Refresh(looked);

        const std::pair<const char*, int32_t> modes[] = {{"ViewAsList", FileColumns::kListView},
                                                         {"ViewAsicons", FileColumns::kIconView},
                                                         {"ViewDetails", FileColumns::kDetailsView},
                                                         {"ViewAsThumbnails", FileColumns::kThumbnailView},
                                                         {"ViewAsCompactList", FileColumns::kCompactListView}};
        for (const auto& [name, mode] : modes) Check(name, pane && pane->View == mode);
        Enable("FileAddToShelf", (tree && tree->SelCount() >= 1) || (pane && pane->SelCount() >= 2));
        Enable("FileShowOriginal");

        const std::pair<const char*, int32_t> sizes[] = {{"16", 16}, {"24", 24}, {"32", 32},
                                                         {"48", 48}, {"64", 64}, {"128", 128}};
        Enable("ViewIconSize");
        for (const auto& [digits, size] : sizes) {
            const std::string name = std::string("iconsize") + digits;
            Enable(name.c_str());
            Check(name.c_str(), pane && pane->IconSize == size);
        }
        // A shown column can always be closed.
        Enable("ViewShowFilterColumn", FilterWindowVisible || openers.filterDrawer);
        Check("ViewShowFilterColumn", FilterWindowVisible);
        Enable("ViewShowFolderBanks", static_cast<bool>(openers.stacksDrawer));
        Check("ViewShowFolderBanks", StacksVisible);
        Enable("ViewArrangeBy");
        for (const auto& column : FileColumns::Columns()) {
            Enable(column.arrangeByItem);
            Check(column.arrangeByItem, pane && pane->HeadingIndex == column.id);
        }
        Enable("ArrangeByReverse");
        Check("ArrangeByReverse", pane && pane->DescendingSort);
        Check("ViewShowInvisibleFiles", MGlobals::ShowInvisibles);
        const int32_t perRow = pane ? pane->GetIconColumnWidth() : -1;
        for (int32_t n : {2, 3, 4, 5, 10}) Check(("IconViewColumns" + std::to_string(n)).c_str(), perRow == n);
        Check("IconViewColumnsBestFit", perRow == 0);
        for (const auto& [digits, size] : sizes)
            Check((std::string("FolderIconSize") + digits).c_str(), tree && tree->IconSize == size);

        if (tabBarShown && tabs->ActiveTab() && tabs->TabCount() > 1) Enable("FileCloseTab");
        Enable("WindowNextTab", tabBarShown);
        Enable("WindowPreviousTab", tabBarShown);

        MakeThemeItems();
        Enable("FlavorsAddTheme", static_cast<bool>(openers.preferences));

        Check("ShelfSizeHide", LinksSize == 0);
        Check("ShelfSizeSmall", LinksSize != 0 && LinksSize < 33);
        Check("ShelfSizeMedium", LinksSize >= 33 && LinksSize <= 48);
        Check("ShelfSizeLarge", LinksSize >= 49 && LinksSize <= 63);
        Check("ViewShowTabBar", tabBarShown);
        Enable("FileNewTab", tabBarShown);
        const fw::Ref<ToolbarButton> snapBack = btnSnapBAck();
        Enable("GoGoToSnapBack", snapBack && snapBack->Enabled());
    } catch (fw::RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "TrovexWND.EnableMenuItems");
    }
}

std::vector<fw::Ref<pluginkit::MacAliasMBS>> TrovexWND::RecentEntries() const
{
    std::vector<fw::Ref<pluginkit::MacAliasMBS>> entries;
    const int32_t last = HistoryList.Ubound();
    for (int32_t i = last; i >= std::max(0, last - 9); --i) entries.push_back(HistoryList[i]);
    return entries;
}

void TrovexWND::MakeRecentFolderItems()
{
    if (!subRecentFiles(0)) return;
    CloseListElements(subRecentFiles);
    int32_t position = HistoryList.Count();
    for (const auto& entry : RecentEntries()) {
        const int32_t at = position--;
        // An entry that no worker has looked at again since it was recorded is where it was.
        const RecordLooks::Look* look = recordLooks_.Of(entry);
        if (look && !look->found) continue;
        fw::Ref<fw::MenuItem> item = fw::New<class subRecentFiles>();
        item->Text = look ? look->path : entry->RecordedPath();
        item->Tag = MenuTag(entry);
        item->Checked = at == HistoryListPos;
        item->Enabled = true;
    }
}

void TrovexWND::MakeFavoriteItems()
{
    const fw::Ref<fw::MenuItem> first = links(0);
    if (!first) return;
    CloseListElements(links);
    if (!FileLink(1)) {
        first->Text = Localization::kNoFavorites();
        first->Tag = "";
        first->CommandKey = "";
        return;
    }
    // The first button's item keeps its place (and its last text) even when its folder is gone,
    // but no longer names it.
    first->Tag = "";
    for (int32_t i = 1; fw::Ref<NavLink> link = FileLink(i); ++i) {
        // Until a worker has looked at it, a link is named as its button names it, which is
        // nothing for an item that was gone when it was shelved.
        const RecordLooks::Look* look = recordLooks_.Of(link->TheFile);
        if (look ? !look->found : link->Caption.empty()) continue;
        fw::Ref<fw::MenuItem> item = i == 1 ? first : fw::Ref<fw::MenuItem>(fw::New<class links>());
        item->Text = look ? look->name : link->Caption;
        item->Tag = MenuTag(link->TheFile);
        item->CommandKey = i < 9 ? std::to_string(i) : std::string();
        item->Enabled = true;
    }
}

void TrovexWND::MakeThemeItems()
{
    if (!MenuThemes(0)) return;
    CloseListElements(MenuThemes);
    const auto themes = PreferenceKeys::ThemeSet();
    const int32_t selected = PreferenceKeys::SelectedTheme();
    if (themes) {
        for (int32_t n = 0; n < themes->MyThemes.Count(); ++n) {
            const auto theme = themes->MyThemes[n];
            const auto name = theme ? theme->Item(0).As<TransportableString>() : nullptr;
            // A theme without a name still takes its number, which choosing it passes on.
            fw::Ref<fw::MenuItem> item = fw::New<class MenuThemes>();
            item->Text = name ? name->Value : std::string();
        }
    }
    const fw::Ref<fw::MenuItem> chosen = selected == -1 ? nullptr : MenuThemes(selected);
    Check("ThemesDefault", !chosen || selected < 1);
    if (chosen && selected >= 1) chosen->Checked = true;
}
