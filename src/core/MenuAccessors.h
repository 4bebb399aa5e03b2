#pragma once

// The menu bar's items by name in the application's menu bar (nil when the bar has no such
// item or element), and the four item arrays whose further elements are made at run time.
// A new element of an array class takes its template's settings and installs itself after
// the array's last element: `fw::New<class WinList>()`.

#include <cstdint>

#include "platform/fw/gui/Menu.h"
#include "platform/fw/values/Ref.h"

class WinList : public fw::MenuItem {
public:
    void Constructed() override;
};
class links : public fw::MenuItem {
public:
    void Constructed() override;
};
class subRecentFiles : public fw::MenuItem {
public:
    void Constructed() override;
};
class MenuThemes : public fw::MenuItem {
public:
    void Constructed() override;
};

fw::Ref<fw::MenuItem> FileNewBrowser();
fw::Ref<fw::MenuItem> FileNewTab();
fw::Ref<fw::MenuItem> FileNewFolder();
fw::Ref<fw::MenuItem> FileOpen();
fw::Ref<fw::MenuItem> FileOpenIn();
fw::Ref<fw::MenuItem> FileCloseTab();
fw::Ref<fw::MenuItem> FileCloseWindow();
fw::Ref<fw::MenuItem> FileGetInfo();
fw::Ref<fw::MenuItem> FileDuplicate();
fw::Ref<fw::MenuItem> FileMakeAlias();
fw::Ref<fw::MenuItem> FileShowOriginal();
fw::Ref<fw::MenuItem> FileAddToShelf();
fw::Ref<fw::MenuItem> FileRevealInFinder();
fw::Ref<fw::MenuItem> FileMoveToTrash();
fw::Ref<fw::MenuItem> SpecialEmptyTrash();
fw::Ref<fw::MenuItem> FileFind();
fw::Ref<fw::MenuItem> EditCut();
fw::Ref<fw::MenuItem> EditCopy();
fw::Ref<fw::MenuItem> EditPaste();
fw::Ref<fw::MenuItem> EditSelectAll();
fw::Ref<fw::MenuItem> ViewAsicons();
fw::Ref<fw::MenuItem> ViewDetails();
fw::Ref<fw::MenuItem> ViewAsList();
fw::Ref<fw::MenuItem> ViewAsCompactList();
fw::Ref<fw::MenuItem> ViewAsThumbnails();
fw::Ref<fw::MenuItem> ViewShowInvisibleFiles();
fw::Ref<fw::MenuItem> ViewIconSize();
fw::Ref<fw::MenuItem> ViewArrangeBy();
fw::Ref<fw::MenuItem> ViewShowTabBar();
fw::Ref<fw::MenuItem> ViewShowFolderBanks();
fw::Ref<fw::MenuItem> ViewShowFilterColumn();
fw::Ref<fw::MenuItem> FolderIconSize16();
fw::Ref<fw::MenuItem> FolderIconSize24();
fw::Ref<fw::MenuItem> FolderIconSize32();
fw::Ref<fw::MenuItem> FolderIconSize48();
fw::Ref<fw::MenuItem> FolderIconSize64();
fw::Ref<fw::MenuItem> FolderIconSize128();
fw::Ref<fw::MenuItem> iconsize16();
fw::Ref<fw::MenuItem> iconsize24();
fw::Ref<fw::MenuItem> iconsize32();
fw::Ref<fw::MenuItem> iconsize48();
fw::Ref<fw::MenuItem> iconsize64();
fw::Ref<fw::MenuItem> iconsize128();
fw::Ref<fw::MenuItem> ArrangeByName();
fw::Ref<fw::MenuItem> ArrangeByDateModified();
fw::Ref<fw::MenuItem> ArrangeByDateCreated();
fw::Ref<fw::MenuItem> ArrangeBySize();
fw::Ref<fw::MenuItem> ArrangeByKind();
fw::Ref<fw::MenuItem> ArrangeByReverse();
fw::Ref<fw::MenuItem> IconViewColumns2();
fw::Ref<fw::MenuItem> IconViewColumns3();
fw::Ref<fw::MenuItem> IconViewColumns4();
fw::Ref<fw::MenuItem> IconViewColumns5();
fw::Ref<fw::MenuItem> IconViewColumns10();
fw::Ref<fw::MenuItem> IconViewColumnsBestFit();
fw::Ref<fw::MenuItem> ShelfSizeHide();
fw::Ref<fw::MenuItem> ShelfSizeSmall();
fw::Ref<fw::MenuItem> ShelfSizeMedium();
fw::Ref<fw::MenuItem> ShelfSizeLarge();
fw::Ref<fw::MenuItem> ThemesDefault();
fw::Ref<fw::MenuItem> MGoBack();
fw::Ref<fw::MenuItem> GoParentDirectory();
fw::Ref<fw::MenuItem> MGoForward();
fw::Ref<fw::MenuItem> GoGoToSnapBack();
fw::Ref<fw::MenuItem> ToolsPreviewFile();
fw::Ref<fw::MenuItem> ToolsPermanentlyDelete();
fw::Ref<fw::MenuItem> ToolsBatchInfoChanger();
fw::Ref<fw::MenuItem> ToolsSaveFileList();
fw::Ref<fw::MenuItem> WindowShowNext();
fw::Ref<fw::MenuItem> WindowCollapseWindow();
fw::Ref<fw::MenuItem> WindowBringAlltoFront();
fw::Ref<fw::MenuItem> WindowNextTab();
fw::Ref<fw::MenuItem> WindowPreviousTab();
fw::Ref<fw::MenuItem> HelpAboutTrovex();
// Edit menu: the preferences item; nil as well when the item of that name is not a
// preferences item.
fw::Ref<fw::PrefsMenuItem> EditPreferences();
fw::Ref<fw::AppleMenuItem> AppleAboutTrovex();

// The array elements by index (0 is the template).
fw::Ref<fw::MenuItem> WinList(int32_t index);
fw::Ref<fw::MenuItem> links(int32_t index);
fw::Ref<fw::MenuItem> subRecentFiles(int32_t index);
fw::Ref<fw::MenuItem> MenuThemes(int32_t index);
