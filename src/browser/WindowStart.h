#pragma once

// What a browser window is made on (TrovexWNDStart.cpp): the look of its start folder and saved
// tabs, read on a worker, and what the window knows of them until that look comes in.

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
    bool restored = false;          // a restored window: its tabs are the saved ones still there
    fw::Ref<fw::FolderItem> root;   // the Desktop: the tree's special top level
    HomeLook home;                  // the tree opened down to the folder the window shows
    std::vector<FoundTab> tabs;     // the saved tabs still there, in order
    // Beside each tab: the folder it shows, and whether it is the folder the window shows.
    std::vector<fw::Ref<fw::FolderItem>> tabFolders;
    std::vector<bool> tabShown;
    fw::Ref<fw::FolderItem> firstTab;   // a tab on the folder the window shows
};

struct TrovexWND::StartRead {
    // Shared with the worker.
    std::mutex m;
    std::condition_variable came;
    std::optional<StartLook> look;
    bool late = false;   // the window stopped waiting: the look comes through the event loop

    // The window's thread only.
    TrovexWND* window = nullptr;   // nil once the window is gone
    bool tabbed = false;           // the start gives the window its tabs (a new or a restored one)
    std::string path;              // the folder shown while it is looked for, as the window last knew it
    // A restored window's tabs as they were saved, and the selected one's place among them: a
    // save writes them back until they are found.
    std::vector<std::string> savedTabs;
    std::optional<int32_t> savedActive;
};
