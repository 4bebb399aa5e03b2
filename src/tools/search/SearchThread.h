#pragma once

// The search by name: a cooperative thread that runs the kit's catalogue search over each
// volume or folder of its scope and adds every hit as a row of its list (the filter drawer's),
// redrawing the list emptied at the start, after every fifth row of a volume or folder and at
// its end when rows were added. Failures show as message boxes, during which the thread waits.
// The scope's folders (the volumes, the home folder) are looked up on a worker: a mount that
// does not answer holds only the search.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fw/runtime/Thread.h"
#include "tools/search/SearchKit.h"
#include "tools/search/SearchTask.h"

class SearchThread : public SearchTask, public fw::Thread {
public:
    explicit SearchThread(std::shared_ptr<SearchKit> kit = SearchKit::PluginKit());

    void Run() override { fw::Thread::Run(); }
    void Stop() override;
    void DoTheSearch();

protected:
    void Event_Run() override { DoTheSearch(); }

    bool stopped = false;

private:
    struct ScopeRead;
    void SearchFolder(fw::Ref<fw::FolderItem> folder);
    // The folders a volume or home scope searches, in order, read by the kit on a worker
    // while this thread waits; none once the search stopped or its list went meanwhile.
    std::vector<fw::Ref<fw::FolderItem>> ScopeFolders();
    void ShowArrows(bool visible);
    // The list, or nil once it is gone; a search whose list is gone stops.
    fw::Ref<DragCanvas> List();

    std::shared_ptr<SearchKit> kit_;
    // The scope being read, which Stop wakes.
    std::shared_ptr<ScopeRead> scope_;
};
