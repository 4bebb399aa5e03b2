/*
 * Looks up items of the application's menu bar and lets new elements of the item arrays add
 * themselves to that bar. Reads go through fw::FindMenuItem by literal name, with an index for
 * array elements, and nothing is kept between calls, so a caller gets what the bar holds at that
 * moment. Writes go the other way: a Constructed override hands its own object and its template's
 * settings to InstallElement, which fills the object in and passes it to the bar. The bar must
 * therefore exist before an array element is made.
 */
#include "core/MenuAccessors.h"

#include <string>

#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Exceptions.h"

namespace {

// An element takes its template's settings, then joins the application's bar after the
// array's last element with the next index.
void InstallElement(fw::MenuItem& element, const char* name, bool autoEnable, const char* text, bool clearShortcut)
{
    // The settings go on before the bar receives the element, so that it arrives complete. The
    // name has to be the same literal that the indexed accessor of the array searches for.
    element.Name = name;
    element.AutoEnable = autoEnable;
    // Zero is the template's index and only a starting value here; the element gets its own when
    // it joins the bar.
    element.Index = 0;
    element.Text = text;
    if (clearShortcut) element.KeyboardShortcut = "";
    fw::Ref<fw::MenuBar> bar = fw::App().MenuBar.Stored();
    // Without a bar there is nothing to join, so creation fails with an exception and does not
    // leave an element that no lookup could find.
    if (!bar) throw fw::NilObjectException("No menu bar");
    // shared_from_this needs an object that a shared reference already owns, so this has to run
    // from the Constructed hook and not from a constructor.
    bar->InstallClone(fw::Ref<fw::MenuItem>(element.shared_from_this()));
}

}   // namespace

// The class and the indexed accessor share the name WinList. Before `::` only types and namespaces
// are looked up, so this definition finds the class; where both are visible, the plain name means
// the function and the class has to be written `class WinList`. The same holds for links,
// subRecentFiles and MenuThemes.
void WinList::Constructed() { InstallElement(*this, "WinList", false, "", true); }
void links::Constructed() { InstallElement(*this, "links", false, "", true); }
// The one array whose elements have AutoEnable on. Like MenuThemes, it leaves the shortcut as it
// was.
void subRecentFiles::Constructed() { InstallElement(*this, "subRecentFiles", true, "-", false); }
void MenuThemes::Constructed() { InstallElement(*this, "MenuThemes", false, "-", false); }

// These accessors search the bar anew and can answer nil, so test the result before using it. The
// string is matched at run time: if an item is renamed in the bar and not here, the program still
// builds and the accessor starts answering nil.
fw::Ref<fw::MenuItem> FileNewBrowser() { return fw::FindMenuItem("FileNewBrowser"); }
fw::Ref<fw::MenuItem> FileNewTab() { return fw::FindMenuItem("FileNewTab"); }
fw::Ref<fw::MenuItem> FileNewFolder() { return fw::FindMenuItem("FileNewFolder"); }
fw::Ref<fw::MenuItem> FileOpen() { return fw::FindMenuItem("FileOpen"); }
fw::Ref<fw::MenuItem> FileOpenIn() { return fw::FindMenuItem("FileOpenIn"); }
fw::Ref<fw::MenuItem> FileCloseTab() { return fw::FindMenuItem("FileCloseTab"); }
fw::Ref<fw::MenuItem> FileCloseWindow() { return fw::FindMenuItem("FileCloseWindow"); }
fw::Ref<fw::MenuItem> FileGetInfo() { return fw::FindMenuItem("FileGetInfo"); }
fw::Ref<fw::MenuItem> FileDuplicate() { return fw::FindMenuItem("FileDuplicate"); }
fw::Ref<fw::MenuItem> FileMakeAlias() { return fw::FindMenuItem("FileMakeAlias"); }
fw::Ref<fw::MenuItem> FileShowOriginal() { return fw::FindMenuItem("FileShowOriginal"); }
fw::Ref<fw::MenuItem> FileAddToShelf() { return fw::FindMenuItem("FileAddToShelf"); }
fw::Ref<fw::MenuItem> FileRevealInFinder() { return fw::FindMenuItem("FileRevealInFinder"); }
fw::Ref<fw::MenuItem> FileMoveToTrash() { return fw::FindMenuItem("FileMoveToTrash"); }
fw::Ref<fw::MenuItem> SpecialEmptyTrash() { return fw::FindMenuItem("SpecialEmptyTrash"); }
fw::Ref<fw::MenuItem> FileFind() { return fw::FindMenuItem("FileFind"); }
fw::Ref<fw::MenuItem> EditCut() { return fw::FindMenuItem("EditCut"); }
fw::Ref<fw::MenuItem> EditCopy() { return fw::FindMenuItem("EditCopy"); }
fw::Ref<fw::MenuItem> EditPaste() { return fw::FindMenuItem("EditPaste"); }
fw::Ref<fw::MenuItem> EditSelectAll() { return fw::FindMenuItem("EditSelectAll"); }
fw::Ref<fw::MenuItem> ViewAsicons() { return fw::FindMenuItem("ViewAsicons"); }
fw::Ref<fw::MenuItem> ViewDetails() { return fw::FindMenuItem("ViewDetails"); }
fw::Ref<fw::MenuItem> ViewAsList() { return fw::FindMenuItem("ViewAsList"); }
fw::Ref<fw::MenuItem> ViewAsCompactList() { return fw::FindMenuItem("ViewAsCompactList"); }
fw::Ref<fw::MenuItem> ViewAsThumbnails() { return fw::FindMenuItem("ViewAsThumbnails"); }
fw::Ref<fw::MenuItem> ViewShowInvisibleFiles() { return fw::FindMenuItem("ViewShowInvisibleFiles"); }
fw::Ref<fw::MenuItem> ViewIconSize() { return fw::FindMenuItem("ViewIconSize"); }
fw::Ref<fw::MenuItem> ViewArrangeBy() { return fw::FindMenuItem("ViewArrangeBy"); }
fw::Ref<fw::MenuItem> ViewShowTabBar() { return fw::FindMenuItem("ViewShowTabBar"); }
fw::Ref<fw::MenuItem> ViewShowFolderBanks() { return fw::FindMenuItem("ViewShowFolderBanks"); }
fw::Ref<fw::MenuItem> ViewShowFilterColumn() { return fw::FindMenuItem("ViewShowFilterColumn"); }
fw::Ref<fw::MenuItem> FolderIconSize16() { return fw::FindMenuItem("FolderIconSize16"); }
fw::Ref<fw::MenuItem> FolderIconSize24() { return fw::FindMenuItem("FolderIconSize24"); }
fw::Ref<fw::MenuItem> FolderIconSize32() { return fw::FindMenuItem("FolderIconSize32"); }
fw::Ref<fw::MenuItem> FolderIconSize48() { return fw::FindMenuItem("FolderIconSize48"); }
fw::Ref<fw::MenuItem> FolderIconSize64() { return fw::FindMenuItem("FolderIconSize64"); }
fw::Ref<fw::MenuItem> FolderIconSize128() { return fw::FindMenuItem("FolderIconSize128"); }
fw::Ref<fw::MenuItem> iconsize16() { return fw::FindMenuItem("iconsize16"); }
fw::Ref<fw::MenuItem> iconsize24() { return fw::FindMenuItem("iconsize24"); }
fw::Ref<fw::MenuItem> iconsize32() { return fw::FindMenuItem("iconsize32"); }
fw::Ref<fw::MenuItem> iconsize48() { return fw::FindMenuItem("iconsize48"); }
fw::Ref<fw::MenuItem> iconsize64() { return fw::FindMenuItem("iconsize64"); }
fw::Ref<fw::MenuItem> iconsize128() { return fw::FindMenuItem("iconsize128"); }
fw::Ref<fw::MenuItem> ArrangeByName() { return fw::FindMenuItem("ArrangeByName"); }
fw::Ref<fw::MenuItem> ArrangeByDateModified() { return fw::FindMenuItem("ArrangeByDateModified"); }
fw::Ref<fw::MenuItem> ArrangeByDateCreated() { return fw::FindMenuItem("ArrangeByDateCreated"); }
fw::Ref<fw::MenuItem> ArrangeBySize() { return fw::FindMenuItem("ArrangeBySize"); }
fw::Ref<fw::MenuItem> ArrangeByKind() { return fw::FindMenuItem("ArrangeByKind"); }
fw::Ref<fw::MenuItem> ArrangeByReverse() { return fw::FindMenuItem("ArrangeByReverse"); }
fw::Ref<fw::MenuItem> IconViewColumns2() { return fw::FindMenuItem("IconViewColumns2"); }
fw::Ref<fw::MenuItem> IconViewColumns3() { return fw::FindMenuItem("IconViewColumns3"); }
fw::Ref<fw::MenuItem> IconViewColumns4() { return fw::FindMenuItem("IconViewColumns4"); }
fw::Ref<fw::MenuItem> IconViewColumns5() { return fw::FindMenuItem("IconViewColumns5"); }
fw::Ref<fw::MenuItem> IconViewColumns10() { return fw::FindMenuItem("IconViewColumns10"); }
fw::Ref<fw::MenuItem> IconViewColumnsBestFit() { return fw::FindMenuItem("IconViewColumnsBestFit"); }
fw::Ref<fw::MenuItem> ShelfSizeHide() { return fw::FindMenuItem("ShelfSizeHide"); }
fw::Ref<fw::MenuItem> ShelfSizeSmall() { return fw::FindMenuItem("ShelfSizeSmall"); }
fw::Ref<fw::MenuItem> ShelfSizeMedium() { return fw::FindMenuItem("ShelfSizeMedium"); }
fw::Ref<fw::MenuItem> ShelfSizeLarge() { return fw::FindMenuItem("ShelfSizeLarge"); }
fw::Ref<fw::MenuItem> ThemesDefault() { return fw::FindMenuItem("ThemesDefault"); }
fw::Ref<fw::MenuItem> MGoBack() { return fw::FindMenuItem("MGoBack"); }
fw::Ref<fw::MenuItem> GoParentDirectory() { return fw::FindMenuItem("GoParentDirectory"); }
fw::Ref<fw::MenuItem> MGoForward() { return fw::FindMenuItem("MGoForward"); }
fw::Ref<fw::MenuItem> GoGoToSnapBack() { return fw::FindMenuItem("GoGoToSnapBack"); }
fw::Ref<fw::MenuItem> ToolsPreviewFile() { return fw::FindMenuItem("ToolsPreviewFile"); }
fw::Ref<fw::MenuItem> ToolsPermanentlyDelete() { return fw::FindMenuItem("ToolsPermanentlyDelete"); }
fw::Ref<fw::MenuItem> ToolsBatchInfoChanger() { return fw::FindMenuItem("ToolsBatchInfoChanger"); }
fw::Ref<fw::MenuItem> ToolsSaveFileList() { return fw::FindMenuItem("ToolsSaveFileList"); }
fw::Ref<fw::MenuItem> WindowShowNext() { return fw::FindMenuItem("WindowShowNext"); }
fw::Ref<fw::MenuItem> WindowCollapseWindow() { return fw::FindMenuItem("WindowCollapseWindow"); }
fw::Ref<fw::MenuItem> WindowBringAlltoFront() { return fw::FindMenuItem("WindowBringAlltoFront"); }
fw::Ref<fw::MenuItem> WindowNextTab() { return fw::FindMenuItem("WindowNextTab"); }
fw::Ref<fw::MenuItem> WindowPreviousTab() { return fw::FindMenuItem("WindowPreviousTab"); }
fw::Ref<fw::MenuItem> HelpAboutTrovex() { return fw::FindMenuItem("HelpAboutTrovex"); }

// As narrows the plain MenuItem that the lookup returns, so callers need no cast of their own; a
// nil answer does not tell a missing item from one of another class.
fw::Ref<fw::PrefsMenuItem> EditPreferences() { return fw::FindMenuItem("EditPreferences").As<fw::PrefsMenuItem>(); }
fw::Ref<fw::AppleMenuItem> AppleAboutTrovex() { return fw::FindMenuItem("AppleAboutTrovex").As<fw::AppleMenuItem>(); }

// The index picks one element among those that share the name. With a template and two added
// elements, 0, 1 and 2 answer an item and 3 answers nil, so a caller can walk the array from 0
// until nil comes back, as long as the indexes have no gaps.
fw::Ref<fw::MenuItem> WinList(int32_t index) { return fw::FindMenuItem("WinList", index); }
fw::Ref<fw::MenuItem> links(int32_t index) { return fw::FindMenuItem("links", index); }
fw::Ref<fw::MenuItem> subRecentFiles(int32_t index) { return fw::FindMenuItem("subRecentFiles", index); }
fw::Ref<fw::MenuItem> MenuThemes(int32_t index) { return fw::FindMenuItem("MenuThemes", index); }
