#pragma once

// What a browser window is made on (TrovexWNDStart.cpp): the look of its start folder and saved
// tabs, read on workers, and what the window knows of them until those looks come in.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "browser/SavedWindow.h"
#include "browser/TrovexWND.h"

struct TrovexWND::StartLook {
    bool newWindow = false;         // a new window: its first tab is on the folder it shows
    bool restored = false;          // a restored window
    fw::Ref<fw::FolderItem> root;   // the Desktop: the tree's special top level
    HomeLook home;                  // the tree opened down to the folder the window shows
    // A restored window's selected tab, looked for with the folder the window shows: the folder
    // the tab shows (nil when it is gone), and whether the window shows that folder.
    fw::Ref<fw::FolderItem> selectedFolder;
    bool selectedShown = false;
    fw::Ref<fw::FolderItem> firstTab;   // a tab on the folder the window shows
};

struct TrovexWND::StartRead {
    // Shared with the workers.
    std::mutex m;
    std::condition_variable came;
    std::optional<StartLook> look;
    // The look of each saved tab a restored window shows, in the saved order: the folder the tab
    // shows, nil when it is gone. The selected one's comes with `look`; each other's is read by a
    // worker of its own.
    std::vector<std::optional<fw::Ref<fw::FolderItem>>> tabs;
    bool late = false;   // the window stopped waiting: the looks come through the event loop

    // The window's thread only.
    TrovexWND* window = nullptr;   // nil once the window is gone
    bool tabbed = false;           // the start gives the window its tabs (a new or a restored one)
    // A restored window shows its saved tabs while they are looked for (tabs on); the one at
    // `selectedTab` is looked for with the start folder.
    bool tabsShown = false;
    size_t selectedTab = 0;
    std::string path;   // the folder shown while it is looked for, as the window last knew it
    // A restored window's tabs as they were saved, and the selected one's place among them: a
    // window that does not show them (tabs off) writes them back until they are found.
    std::vector<std::string> savedTabs;
    std::optional<int32_t> savedActive;
};
