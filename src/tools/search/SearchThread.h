#pragma once

// The search by name: a cooperative thread that runs the kit's catalogue search over each
// volume or folder of its scope and adds every hit as a row of its list (the filter drawer's),
// redrawing after every fifth row of a volume or folder and at its end. Failures show as
// message boxes, during which the thread waits.

#include <cstdint>
#include <memory>
#include <set>
#include <string>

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
    void SearchFolder(fw::Ref<fw::FolderItem> folder);
    // Volume(i) lists a second mount of the same tree too: it is walked once.
    bool WalkedBefore(const fw::Ref<fw::FolderItem>& volume);
    void ShowArrows(bool visible);
    // The list, or nil once it is gone; a search whose list is gone stops.
    fw::Ref<DragCanvas> List();

    std::shared_ptr<SearchKit> kit_;
    std::set<std::string> walked_;
};
