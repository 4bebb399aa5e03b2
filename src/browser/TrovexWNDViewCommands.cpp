// The View menu's commands, each changing one setting of this window (view mode, icon sizes,
// order, icon columns, invisible files, shelf, tab bar, drawers) or the theme of all windows.

#include "browser/TrovexWND.h"

#include "bars/Tabs.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fileview/model/FileColumns.h"
#include "prefs/PreferenceKeys.h"

namespace {

// The thumbnail mode shows its items at this size; the other modes return to their own.
constexpr int32_t kThumbnailIconSize = 128;

void ShowAs(cFileLister& pane, int32_t mode, int32_t size)
{
    pane.SetView(mode);
    pane.ChangeIconSize(size);
}

bool FileIconSize(TrovexWND& w, int32_t size)
{
    w.CanvFileList()->ChangeIconSize(size);
    PreferenceKeys::FileIconSize.Set(size);
    return false;
}

bool FolderIconSize(TrovexWND& w, int32_t size)
{
    w.List1()->ChangeIconSize(size);
    PreferenceKeys::FolderIconSize.Set(size);
    return false;
}

// Sorts by the column in ascending order, then reverses when the pane sorts descending.
bool ArrangeBy(cFileLister& pane, int32_t column)
{
    const FileColumns::SortKind kind = FileColumns::Find(column)->sort;
    pane.HeadingIndex = column;
    pane.Sort(column, kind, false, false);
    if (pane.DescendingSort) pane.Sort(column, kind, true, false);
    return false;
}

bool IconColumns(cFileLister& pane, int32_t columns)
{
    pane.SetColumnWidths(columns);
    return false;
}

}   // namespace

// Every handler answers False so the command may go on to the application.

// ---- View modes ----

bool TrovexWND::_ViewAsList_Action()
{
    ShowAs(*CanvFileList(), FileColumns::kListView, CanvFileList()->IconSize);
    return false;
}

bool TrovexWND::_ViewAsicons_Action()
{
    ShowAs(*CanvFileList(), FileColumns::kIconView, CanvFileList()->IconSize);
    return false;
}

bool TrovexWND::_ViewDetails_Action()
{
    ShowAs(*CanvFileList(), FileColumns::kDetailsView, CanvFileList()->IconSize);
    return false;
}

bool TrovexWND::_ViewAsThumbnails_Action()
{
    ShowAs(*CanvFileList(), FileColumns::kThumbnailView, kThumbnailIconSize);
    return false;
}

bool TrovexWND::_ViewAsCompactList_Action()
{
    ShowAs(*CanvFileList(), FileColumns::kCompactListView, CanvFileList()->IconSize);
    return false;
}

// ---- Icon sizes ----

bool TrovexWND::_iconsize16_Action() { return FileIconSize(*this, 16); }
bool TrovexWND::_iconsize24_Action() { return FileIconSize(*this, 24); }
bool TrovexWND::_iconsize32_Action() { return FileIconSize(*this, 32); }
bool TrovexWND::_iconsize48_Action() { return FileIconSize(*this, 48); }
bool TrovexWND::_iconsize64_Action() { return FileIconSize(*this, 64); }
bool TrovexWND::_iconsize128_Action() { return FileIconSize(*this, 128); }
bool TrovexWND::_FolderIconSize16_Action() { return FolderIconSize(*this, 16); }
bool TrovexWND::_FolderIconSize24_Action() { return FolderIconSize(*this, 24); }
bool TrovexWND::_FolderIconSize32_Action() { return FolderIconSize(*this, 32); }
bool TrovexWND::_FolderIconSize48_Action() { return FolderIconSize(*this, 48); }
bool TrovexWND::_FolderIconSize64_Action() { return FolderIconSize(*this, 64); }
bool TrovexWND::_FolderIconSize128_Action() { return FolderIconSize(*this, 128); }

// ---- Arrange By and icon columns ----

bool TrovexWND::_ArrangeByName_Action() { return ArrangeBy(*CanvFileList(), FileColumns::kName); }
bool TrovexWND::_ArrangeByDateModified_Action() { return ArrangeBy(*CanvFileList(), FileColumns::kDateModified); }
bool TrovexWND::_ArrangeByDateCreated_Action() { return ArrangeBy(*CanvFileList(), FileColumns::kDateCreated); }
bool TrovexWND::_ArrangeBySize_Action() { return ArrangeBy(*CanvFileList(), FileColumns::kSize); }
bool TrovexWND::_ArrangeByKind_Action() { return ArrangeBy(*CanvFileList(), FileColumns::kKind); }

bool TrovexWND::_ArrangeByReverse_Action()
{
    // Turned on, the present order is reversed; turned off, the column is sorted afresh.
    const fw::Ref<cFileLister> pane = CanvFileList();
    pane->DescendingSort = !pane->DescendingSort;
    pane->Sort(pane->HeadingIndex, 0, pane->DescendingSort, false);
    return false;
}

bool TrovexWND::_IconViewColumnsBestFit_Action() { return IconColumns(*CanvFileList(), 0); }
bool TrovexWND::_iconViewColumns2_Action() { return IconColumns(*CanvFileList(), 2); }
bool TrovexWND::_IconViewColumns3_Action() { return IconColumns(*CanvFileList(), 3); }
bool TrovexWND::_IconViewColumns4_Action() { return IconColumns(*CanvFileList(), 4); }
bool TrovexWND::_IconViewColumns5_Action() { return IconColumns(*CanvFileList(), 5); }
bool TrovexWND::_IconViewColumns10_Action() { return IconColumns(*CanvFileList(), 10); }

// ---- Shelf size ----

bool TrovexWND::_ShelfSizeHide_Action()
{
    ShowLinksBar(0);
    return false;
}

bool TrovexWND::_ShelfSizeSmall_Action()
{
    ShowLinksBar(1);
    return false;
}

bool TrovexWND::_ShelfSizeMedium_Action()
{
    ShowLinksBar(2);
    return false;
}

bool TrovexWND::_ShelfSizeLarge_Action()
{
    ShowLinksBar(3);
    return false;
}

// ---- Invisible files, tab bar, drawers ----

bool TrovexWND::_ViewShowInvisibleFiles_Action()
{
    // Other windows show the change when they next list a folder.
    MGlobals::ShowInvisibles = !MGlobals::ShowInvisibles;
    Reload();
    if (const auto tree = List1()) tree->FollowAllFolders();
    return false;
}

bool TrovexWND::_ViewShowTabBar_Action()
{
    ShowHideTabBar(!TabBar()->Visible());
    return false;
}

bool TrovexWND::_ViewShowFolderBanks_Action()
{
    // The one drawer may since be shown within another window: this window still counts it as
    // shown, so its next command closes it wherever it is.
    const bool show = !StacksVisible;
    if (!BrowserHost::Call(BrowserHost::Installed().stacksDrawer, *this, show)) return false;
    StacksVisible = show;
    PositionDrawers();
    return false;
}

bool TrovexWND::_ViewShowFilterColumn_Action()
{
    ToggleFilterColumn();
    return false;
}

bool TrovexWND::ShowFilterWindow()
{
    const auto& open = BrowserHost::Installed().filterDrawer;
    const fw::Ref<FilterColumn> drawer = open ? open(*this) : nullptr;
    if (!drawer) {
        BrowserHost::NotAvailable();
        return false;
    }
    // A drawer narrowed away is still on screen, with no way to close it: the new one
    // takes its place.
    if (pFilterFolder) pFilterFolder->Close();
    pFilterFolder = drawer;
    return true;
}

void TrovexWND::ToggleFilterColumn()
{
    if (FilterWindowVisible) {
        StopSearch();
        if (pFilterFolder) pFilterFolder->Close();
        pFilterFolder = nullptr;
        FilterWindowVisible = false;
    } else {
        if (!ShowFilterWindow()) return;
        FilterWindowVisible = true;
    }
    PositionDrawers();
}

// ---- Themes ----

bool TrovexWND::_ThemesDefault_Action()
{
    SetTheme(-1, true);
    return false;
}

bool TrovexWND::_MenuThemes_Action(int32_t index)
{
    SetTheme(index, true);
    return false;
}

bool TrovexWND::_FlavorsAddTheme_Action()
{
    // Themes are added on the preferences window's Appearance page, not by the command.
    ShowPreferences(BrowserHost::kAppearancePage);
    return false;
}

void TrovexWND::ShowPreferences(int32_t page) { BrowserHost::Call(BrowserHost::Installed().preferences, page); }
