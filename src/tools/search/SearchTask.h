#pragma once

// What the browser window's search field needs of a search by name: the window fills in what
// to look for and where, then runs it. The engine (SearchThread, a thread that fills the
// filter column's list) makes its tasks through the BrowserHost's searchTask opener; without
// one no search can be made and the window says so with a beep.

#include <cstdint>
#include <string>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Array.h"
#include "platform/fw/values/Ref.h"

namespace fw {
class ProgressWheel;
}
class DragCanvas;

class SearchTask {
public:
    virtual ~SearchTask() = default;

    // Search modes, as the scope menu numbers them.
    static constexpr int32_t kLocalDisks = 1;   // every volume not on a remote server
    static constexpr int32_t kHome = 2;         // the home folder
    static constexpr int32_t kSelection = 3;    // the folders in searchFolders
    static constexpr int32_t kEverywhere = 4;   // every volume

    std::string FileName;   // the text to find in names
    // Receives the hits; emptied when the search starts. Held without keeping it: once the
    // list is gone the search ends and nothing more is added.
    fw::WeakRef<DragCanvas> theList;
    int32_t searchMode = 0;
    fw::Array<fw::Ref<fw::FolderItem>> searchFolders;   // for kSelection
    fw::WeakRef<fw::ProgressWheel> Arrows;              // shown while a volume or folder is searched

    // Starts the search thread.
    virtual void Run() = 0;
    // Asks the thread to stop and hides Arrows; harmless on a search that has ended. No row is
    // added after it.
    virtual void Stop() = 0;
};
