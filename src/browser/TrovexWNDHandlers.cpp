// The browser window's handlers of its controls' events and of its menu items, as far as they
// are built: the rest record that they were reached (BrowserStandIns) and give the answer the
// framework expects of them.

#include "browser/TrovexWND.h"

#include "bars/HIToolbar.h"
#include "bars/PathField.h"
#include "bars/ShelfLink.h"
#include "bars/Tabs.h"
#include "bars/ToolbarButton.h"
#include "browser/BrowserStandIns.h"
#include "controls/NotifyingEditField.h"
#include "controls/RenameCell.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
#include "platform/fw/controls/ScrollBar.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/Graphics.h"
#include "prefs/PreferenceKeys.h"

using BrowserStandIns::Note;

namespace {
constexpr bool kUser = true;     // a command the user gave: the stand-in beeps
constexpr bool kQuiet = false;   // a notification: the stand-in stays silent

// A menu command whose work is not built yet: the user hears it, and the command goes on.
bool CommandNotBuilt(const char* handler)
{
    Note(handler, kUser);
    return false;
}

}  // namespace

// ---- Toolbar and preview ----

void TrovexWND::HIToolbar1_Error(int32_t) { Note("HIToolbar1_Error", kUser); }
void TrovexWND::HIToolbar1_ItemClicked(const std::string&) { Note("HIToolbar1_ItemClicked", kUser); }

// ---- Folder tree ----

void TrovexWND::List1_GoUpDir(fw::Ref<fw::FolderItem> folder)
{
    if (FileCommands::FileIsOK(folder)) GoUp();
}

void TrovexWND::List1_OpenTab(fw::Ref<fw::FolderItem> folder) { CreateNewTab(folder, true); }


void TrovexWND::List1_Open()
{
    const fw::Ref<cFolderLister> tree = List1();
    tree->ScrollBarV = FolderListvScroll();
    tree->IconSize = PreferenceKeys::FolderIconSize();
    tree->SetView(0);
}

// ---- Shelf buttons ----

namespace {
// The member that raised the event, for the record.
std::string Member(const char* handler, int32_t index) { return std::string(handler) + "(" + std::to_string(index) + ")"; }
}  // namespace

void TrovexWND::FileLink_MouseExit(int32_t index) { Note(Member("FileLink_MouseExit", index), kQuiet); }
void TrovexWND::FileLink_MouseDown(int32_t index) { Note(Member("FileLink_MouseDown", index), kQuiet); }
void TrovexWND::FileLink_MouseMove(int32_t index, int32_t, int32_t) { Note(Member("FileLink_MouseMove", index), kQuiet); }
void TrovexWND::FileLink_Open(int32_t index) { Note(Member("FileLink_Open", index), kQuiet); }
void TrovexWND::FileLink_DropObject(int32_t index, fw::Ref<fw::DragItem>, int32_t)
{
    Note(Member("FileLink_DropObject", index), kUser);
}
void TrovexWND::FileLink_MouseUp(int32_t index, int32_t, int32_t) { Note(Member("FileLink_MouseUp", index), kQuiet); }
void TrovexWND::FileLink_Action(int32_t index) { Note(Member("FileLink_Action", index), kUser); }

// ---- Menu handlers: File and Tools ----
// Every menu handler answers False so the command may go on to the application.

bool TrovexWND::_FileNewFolder_Action()
{
    CreateNewFolder();
    return false;
}

bool TrovexWND::_FileOpen_Action() { return CommandNotBuilt("_FileOpen_Action"); }

bool TrovexWND::_FileMoveToTrash_Action() { return CommandNotBuilt("_FileMoveToTrash_Action"); }

bool TrovexWND::_FileGetInfo_Action()
{
    GetSelectedInfo();
    return false;
}

bool TrovexWND::_FileDuplicate_Action() { return CommandNotBuilt("_FileDuplicate_Action"); }

bool TrovexWND::_FileMakeAlias_Action() { return CommandNotBuilt("_FileMakeAlias_Action"); }

bool TrovexWND::_ToolsBatchInfoChanger_Action() { return CommandNotBuilt("_ToolsBatchInfoChanger_Action"); }

bool TrovexWND::_ToolsPermanentlyDelete_Action()
{
    DeleteSelectedFiles();
    return false;
}

bool TrovexWND::_FileOpenIn_Action() { return CommandNotBuilt("_FileOpenIn_Action"); }

bool TrovexWND::_links_Action(int32_t index)
{
    if (const fw::Ref<NavLink> link = FileLink(index + 1); link && link->Visible()) link->doAction();
    return false;
}

bool TrovexWND::_FileRevealInFinder_Action() { return CommandNotBuilt("_FileRevealInFinder_Action"); }

bool TrovexWND::_ToolsSaveFileList_Action() { return CommandNotBuilt("_ToolsSaveFileList_Action"); }

bool TrovexWND::_ToolsPreviewFile_Action() { return CommandNotBuilt("_ToolsPreviewFile_Action"); }

bool TrovexWND::_FileAddToShelf_Action() { return CommandNotBuilt("_FileAddToShelf_Action"); }

bool TrovexWND::_FileShowOriginal_Action() { return CommandNotBuilt("_FileShowOriginal_Action"); }

bool TrovexWND::_FindFindFile_Action()
{
    // Aqua always: the focus goes to the search text.
    if (const auto field = EdiRoundField()) field->SetFocus();
    return false;
}

// ---- Menu handlers: Go, Favorites, Window ----

bool TrovexWND::_GoParentDirectory_Action()
{
    GoUp();
    return false;
}

bool TrovexWND::_MGoBack_Action()
{
    GoBack(0);
    return false;
}

bool TrovexWND::_MGoForward_Action()
{
    GoForward(0);
    return false;
}

bool TrovexWND::_subRecentFiles_Action(int32_t) { return CommandNotBuilt("_subRecentFiles_Action"); }

bool TrovexWND::_GoRefreshList_Action()
{
    Reload();
    return false;
}

bool TrovexWND::_GoHome_Action()
{
    const fw::Ref<fw::FolderItem> desktop = fw::SpecialFolder::Desktop();
    GoHome(desktop, desktop);
    return false;
}

bool TrovexWND::_GoGoToSnapBack_Action()
{
    if (const auto button = btnSnapBAck()) button->doAction();
    return false;
}

bool TrovexWND::_GoMarkFolderAsSnapBack_Action()
{
    const fw::Ref<cPathField> field = PathField();
    field->SetSnapBack(fw::GetTrueFolderItem(field->Text(), fw::PathTypeNative));
    btnSnapBAck()->Enabled = true;
    return false;
}

bool TrovexWND::_GoApplications_Action() { return CommandNotBuilt("_GoApplications_Action"); }

bool TrovexWND::_GoComputer_Action() { return CommandNotBuilt("_GoComputer_Action"); }

bool TrovexWND::_GoDocuments_Action() { return CommandNotBuilt("_GoDocuments_Action"); }

bool TrovexWND::_FileNewTab_Action()
{
    TabBar()->mCreateNewTab();
    return false;
}

bool TrovexWND::_FileCLoseTab_Action()
{
    const fw::Ref<Tabs> tabs = TabBar();
    if (tabs->ActiveTab()) tabs->RemoveTab(tabs->ActiveTabIndex());
    return false;
}

bool TrovexWND::_WindowNextTab_Action()
{
    GoToNextTab();
    return false;
}

bool TrovexWND::_WIndowPreviousTab_Action()
{
    GoToPreviousTab();
    return false;
}

// ---- Menu handlers: View ----

namespace {
void ShowAs(cFileLister& pane, int32_t mode, int32_t size)
{
    pane.SetView(mode);
    pane.ChangeIconSize(size);
}
}  // namespace

bool TrovexWND::_ViewAsList_Action()
{
    ShowAs(*CanvFileList(), 0, CanvFileList()->IconSize);
    return false;
}

bool TrovexWND::_ViewAsicons_Action()
{
    ShowAs(*CanvFileList(), 1, CanvFileList()->IconSize);
    return false;
}

bool TrovexWND::_ViewDetails_Action()
{
    ShowAs(*CanvFileList(), 2, CanvFileList()->IconSize);
    return false;
}

bool TrovexWND::_ViewAsThumbnails_Action()
{
    ShowAs(*CanvFileList(), 3, 128);
    return false;
}

bool TrovexWND::_ViewAsCompactList_Action()
{
    ShowAs(*CanvFileList(), 4, CanvFileList()->IconSize);
    return false;
}

namespace {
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
}  // namespace

bool TrovexWND::_iconsize16_Action() { return FileIconSize(*this, 16); }
bool TrovexWND::_iconsize24_Action() { return FileIconSize(*this, 24); }
bool TrovexWND::_iconsize32_Action() { return FileIconSize(*this, 32); }
bool TrovexWND::_iconsize48_Action() { return FileIconSize(*this, 48); }
bool TrovexWND::_iconsize64_Action() { return FileIconSize(*this, 64); }
bool TrovexWND::_iconsize128_Action() { return FileIconSize(*this, 128); }
bool TrovexWND::_FolderIconSize16_Action() { return FolderIconSize(*this, 16); }
bool TrovexWND::_FolderIconSize24_Action() { return FolderIconSize(*this, 24); }
bool TrovexWND::_FolderIconSize48_Action() { return FolderIconSize(*this, 48); }
bool TrovexWND::_FolderIconSize64_Action() { return FolderIconSize(*this, 64); }
bool TrovexWND::_FolderIconSize128_Action() { return FolderIconSize(*this, 128); }
bool TrovexWND::_FolderIconSize32_Action() { return FolderIconSize(*this, 32); }

namespace {
// Sorts by the column in ascending order, then reverses when the pane sorts descending.
bool ArrangeBy(cFileLister& pane, int32_t column, int32_t kind)
{
    pane.HeadingIndex = column;
    pane.Sort(column, kind, false, false);
    if (pane.DescendingSort) pane.Sort(column, kind, true, false);
    return false;
}
}  // namespace

bool TrovexWND::_ArrangeByName_Action() { return ArrangeBy(*CanvFileList(), 0, 0); }
bool TrovexWND::_ArrangeByDateModified_Action() { return ArrangeBy(*CanvFileList(), 1, 2); }
bool TrovexWND::_ArrangeByDateCreated_Action() { return ArrangeBy(*CanvFileList(), 2, 2); }
bool TrovexWND::_ArrangeBySize_Action() { return ArrangeBy(*CanvFileList(), 3, 1); }
bool TrovexWND::_ArrangeByKind_Action() { return ArrangeBy(*CanvFileList(), 4, 0); }

bool TrovexWND::_ArrangeByReverse_Action()
{
    const fw::Ref<cFileLister> pane = CanvFileList();
    pane->DescendingSort = !pane->DescendingSort;
    pane->Sort(pane->HeadingIndex, 0, pane->DescendingSort, false);
    return false;
}

namespace {
bool IconColumns(cFileLister& pane, int32_t columns)
{
    pane.SetColumnWidths(columns);
    return false;
}
}  // namespace

bool TrovexWND::_IconViewColumnsBestFit_Action() { return IconColumns(*CanvFileList(), 0); }
bool TrovexWND::_IconViewColumns10_Action() { return IconColumns(*CanvFileList(), 10); }
bool TrovexWND::_iconViewColumns2_Action() { return IconColumns(*CanvFileList(), 2); }
bool TrovexWND::_IconViewColumns3_Action() { return IconColumns(*CanvFileList(), 3); }
bool TrovexWND::_IconViewColumns4_Action() { return IconColumns(*CanvFileList(), 4); }
bool TrovexWND::_IconViewColumns5_Action() { return IconColumns(*CanvFileList(), 5); }

bool TrovexWND::_ViewShowFolderBanks_Action() { return CommandNotBuilt("_ViewShowFolderBanks_Action"); }

bool TrovexWND::_ViewShowFilterColumn_Action() { return CommandNotBuilt("_ViewShowFilterColumn_Action"); }

bool TrovexWND::_ViewShowInvisibleFiles_Action()
{
    MGlobals::ShowInvisibles = !MGlobals::ShowInvisibles;
    Reload();
    return false;
}

bool TrovexWND::_ViewShowTabBar_Action()
{
    ShowHideTabBar(!TabBar()->Visible());
    return false;
}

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

bool TrovexWND::_FlavorsAddTheme_Action() { return CommandNotBuilt("_FlavorsAddTheme_Action"); }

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

// ---- Methods of the later command work ----

void TrovexWND::AddLink(fw::Ref<fw::FolderItem>, bool, int32_t) { Note("AddLink", kUser); }
void TrovexWND::CreateNewTextFile() { Note("CreateNewTextFile", kUser); }
void TrovexWND::DeleteMe(int32_t, bool) { Note("DeleteMe", kUser); }
void TrovexWND::CreateNewFolder() { Note("CreateNewFolder", kUser); }
