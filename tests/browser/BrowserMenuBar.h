#pragma once

// The menu bar a browser window meets, item by item as the application's bar has them, for tests
// that run the menu enabling or press a menu's shortcut.

#include <map>
#include <sstream>
#include <string>

#include "platform/fw/gui/Menu.h"

// The menus by item name: "*" marks an auto-enabled item, "[Name" opens a submenu (its items
// follow up to "]"); links, subRecentFiles, MenuThemes and WinList are the templates (index 0)
// of the item lists.
inline const char* const kBrowserMenus[][2] = {
    {"FileMenu",
     "FileNewBrowser FileNewTab* FileNewFolder FileOpen FileOpenIn FileCloseTab FileCloseWindow "
     "FileGetInfo FileDuplicate FileMakeAlias FileShowOriginal* FileAddToShelf* FileRevealInFinder "
     "FileMoveToTrash SpecialEmptyTrash FileFind"},
    {"EditMenu",
     "EditUndo EditCut EditCopy EditPaste EditClear EditSelectAll [EditFind FindFindFile* ] "
     "EditPreferences"},
    {"ViewMenu",
     "ViewAsicons* ViewDetails* ViewAsList* ViewAsCompactList* ViewAsThumbnails* "
     "ViewShowInvisibleFiles* [ViewFolderListIconsSize FolderIconSize16* FolderIconSize24* "
     "FolderIconSize32* FolderIconSize48* FolderIconSize64* FolderIconSize128* ] [ViewIconSize* "
     "iconsize16* iconsize24* iconsize32* iconsize48* iconsize64* iconsize128* ] [ViewArrangeBy* "
     "ArrangeByName ArrangeByDateModified ArrangeByDateCreated ArrangeBySize ArrangeByKind* "
     "ArrangeByReverse ] [ViewIcon* IconViewColumns2* IconViewColumns3* IconViewColumns4* "
     "IconViewColumns5* IconViewColumns10* IconViewColumnsBestFit* ] [ViewShelfSize* ShelfSizeHide* "
     "ShelfSizeSmall* ShelfSizeMedium* ShelfSizeLarge* ] ViewShowTabBar* ViewShowFolderBanks* "
     "ViewShowFilterColumn* [ViewThemes* ThemesDefault* MenuThemes FlavorsAddTheme* ]"},
    {"MGoMenu",
     "MGoBack GoParentDirectory MGoForward GoRefreshList* GoComputer* GoHome* GoApplications* "
     "GoDocuments* GoMarkFolderAsSnapBack* GoGoToSnapBack* subRecentFiles*"},
    {"FavoritesMenu", "links"},
    {"ToolsMenu", "ToolsPreviewFile ToolsPermanentlyDelete ToolsBatchInfoChanger ToolsSaveFileList"},
    {"WindowMenu",
     "WindowShowNext WindowCollapseWindow WindowBringAlltoFront WindowNextTab* WindowPreviousTab* "
     "WinList"},
};

// The bar, with the shortcuts given by item name ("Cmd+C").
inline fw::Ref<fw::MenuBar> BrowserMenuBar(const std::map<std::string, std::string>& shortcuts = {})
{
    auto bar = fw::New<fw::MenuBar>();
    for (const auto& [title, items] : kBrowserMenus) {
        auto menu = fw::New<fw::MenuItem>(title);
        menu->Name = title;
        bar->Append(menu);
        fw::Ref<fw::MenuItem> parent = menu;
        std::istringstream words(items);
        for (std::string word; words >> word;) {
            if (word == "]") {
                parent = menu;
                continue;
            }
            const bool opens = word.front() == '[';
            const bool autoEnable = word.back() == '*';
            const std::string name = word.substr(opens ? 1 : 0, word.size() - (opens ? 1 : 0) - (autoEnable ? 1 : 0));
            auto item = fw::New<fw::MenuItem>(name);
            item->Name = name;
            item->AutoEnable = autoEnable;
            if (name == "links" || name == "subRecentFiles" || name == "MenuThemes" || name == "WinList") {
                item->Index = 0;
                item->Text = name == "links" || name == "WinList" ? "" : "-";
            }
            if (const auto shortcut = shortcuts.find(name); shortcut != shortcuts.end())
                item->KeyboardShortcut = shortcut->second;
            parent->Append(item);
            if (opens) parent = item;
        }
    }
    return bar;
}
