#pragma once

// The browser tests' ways into a window's private parts; TrovexWND names each one a friend.

#include <string>
#include <vector>

#include "bars/LinksMenuTimer.h"
#include "browser/ShownFolderWatch.h"
#include "browser/TrovexWND.h"
#include "fs/FileCommands.h"
#include "platform/fw/files/FolderItem.h"

// The history and the private steps of going places and of the tabs.
struct TrovexWNDTestAccess {
    static int32_t Position(const TrovexWND& w) { return w.HistoryListPos; }
    static int64_t Entries(const TrovexWND& w) { return w.HistoryList.Count(); }
    static std::string EntryPath(const TrovexWND& w, int32_t i)
    {
        auto item = FileCommands::ResolveAlias(w.HistoryList[i]);
        return item ? item->NativePath() : std::string("<gone>");
    }
    static void SetCurrFolder(TrovexWND& w, const fw::Ref<fw::FolderItem>& f, bool ui, bool history)
    {
        w.SetCurrFolder(f, ui, history);
    }
    static void GoBack(TrovexWND& w) { w.GoBack(0); }
    static void GetSelectedFiles(TrovexWND& w) { w.GetSelectedFiles(); }
    static void GoForward(TrovexWND& w) { w.GoForward(0); }
    static void GoUp(TrovexWND& w) { w.GoUp(); }
    static void OpenItem(TrovexWND& w) { w.OpenItem(nullptr, false); }
    static void ShowFolder(TrovexWND& w, const fw::Ref<fw::FolderItem>& f) { w.ShowFolder(f, true); }
    // Whether the folders above the shown one are all watched, so a move between them is seen.
    static bool WatchesAboveShown(const TrovexWND& w) { return w.followed_ && w.followed_->WatchesAbove(); }
    static void NextTab(TrovexWND& w) { w.GoToNextTab(); }
    static void PreviousTab(TrovexWND& w) { w.GoToPreviousTab(); }
    static void ShowHideTabBar(TrovexWND& w, bool show) { w.ShowHideTabBar(show); }
    static void ShowLinksBar(TrovexWND& w, int32_t size) { w.ShowLinksBar(size); }
};

// Get Info of the selection, as the commands ask for it.
struct TrovexWNDClipboardTestAccess {
    static void Info(TrovexWND& w) { w.GetSelectedInfo(); }
};

// The shelf's and the toolbar's steps: removing a link, the press-and-hold timer, the right
// edge of the last button, and the toolbar's first set of items.
struct TrovexWNDShelfTestAccess {
    static void DeleteMe(TrovexWND& w, int32_t index, bool allWindows) { w.DeleteMe(index, allWindows); }
    static fw::Ref<LinksMenuTimer> MenuTimer(const TrovexWND& w) { return w.MenuTimer; }
    static int32_t OldLW(const TrovexWND& w) { return w.OldLW; }
    // As a restored window has its saved links looked for.
    static void ShelveSavedLinks(TrovexWND& w, const std::vector<fw::Ref<pluginkit::MacAliasMBS>>& records)
    {
        w.ShelveSavedLinks(records);
    }
    static std::vector<std::string> FirstToolbarItems()
    {
        fw::Array<std::string> items = TrovexWND::FirstToolbarItems();
        return std::vector<std::string>(items.begin(), items.end());
    }
};

// The drawers' shown state and a history with nothing recorded yet.
struct TrovexWNDMenusTestAccess {
    static void ShowStacks(TrovexWND& w, bool shown) { w.StacksVisible = shown; }
    // A window that has recorded nothing yet.
    static void ForgetHistory(TrovexWND& w)
    {
        w.HistoryList.Clear();
        w.HistoryListPos = 0;
        w.history_.Clear();
    }
};
