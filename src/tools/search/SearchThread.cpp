#include "tools/search/SearchThread.h"

#include <atomic>
#include <exception>
#include <set>

#include "fileview/DragCanvas.h"
#include "fileview/listers/cFileLister.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/controls/ProgressWheel.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Text.h"

namespace {
constexpr int32_t kEnd = -39;
constexpr int32_t kNoCatSearch = -50;
constexpr int32_t kSystemDisk = -32768;
constexpr int32_t kRowsPerRedraw = 5;
}   // namespace

// Written by the scope's worker until `ready`, then read by the search thread.
struct SearchThread::ScopeRead {
    std::atomic<bool> ready{false};
    std::vector<fw::Ref<fw::FolderItem>> folders;
    std::exception_ptr error;
    fw::WorkerNotice notice;
};

SearchThread::SearchThread(std::shared_ptr<SearchKit> kit) : kit_(std::move(kit)) {}

void SearchThread::Stop()
{
    stopped = true;
    ShowArrows(false);
    if (scope_) scope_->notice.Post();
}

void SearchThread::ShowArrows(bool visible)
{
    if (auto wheel = Arrows.Get()) wheel->Visible = visible;
}

fw::Ref<DragCanvas> SearchThread::List()
{
    auto list = theList.Get();
    if (!list && !stopped) Stop();
    return list;
}

std::vector<fw::Ref<fw::FolderItem>> SearchThread::ScopeFolders()
{
    auto scope = std::make_shared<ScopeRead>();
    scope_ = scope;
    fw::StartOnWorkerThread([scope, kit = kit_, mode = searchMode] {
        try {
            if (mode == kHome) {
                scope->folders.push_back(kit->UsersFolderMBS(kSystemDisk));
            } else {
                // The volume list names a second mount of the same tree too: it is walked once.
                std::set<std::string> walked;
                const int32_t volumes = kit->VolumeCount();
                for (int32_t i = 0; i < volumes; ++i) {
                    auto volume = kit->Volume(i);
                    if (mode == kLocalDisks && kit->IsOnRemoteVolumeMBS(volume)) continue;
                    if (volume && !walked.insert(kit->VolumeTree(volume)).second) continue;
                    scope->folders.push_back(std::move(volume));
                }
            }
        } catch (...) {
            scope->error = std::current_exception();
        }
        scope->ready.store(true);
        scope->notice.Post();
    });
    // Stop wakes the wait; a list that goes away is seen within a second.
    while (!scope->ready.load()) {
        if (stopped || !List()) return {};
        scope->notice.Wait(1000);
    }
    scope_ = nullptr;
    if (stopped || !List()) return {};
    if (scope->error) std::rethrow_exception(scope->error);
    return std::move(scope->folders);
}

void SearchThread::DoTheSearch()
{
    if (auto list = List()) {
        // The hits take the place of the folder the list showed: its listing still being read
        // and its later changes would mix with them.
        if (auto lister = list.As<cFileLister>()) lister->ForgetFolder();
        list->DeleteAllFiles();
        // The view keeps what it drew: until the first redraw of hits, and after a search
        // that finds nothing, the earlier search's rows would stand for this one's.
        list->Update();
    }
    std::vector<fw::Ref<fw::FolderItem>> folders;
    switch (searchMode) {
    case kLocalDisks:
    case kEverywhere:
    case kHome:
        folders = ScopeFolders();
        break;
    case kSelection:
        for (int64_t i = 0; i <= searchFolders.Ubound(); ++i) folders.push_back(searchFolders[i]);
        break;
    default:
        break;
    }
    for (const auto& folder : folders) {
        if (stopped) break;
        SearchFolder(folder);
        if (stopped) break;
        fw::YieldToEventLoop();
    }
    // A search that ends, however, shows no wheel; a stopped one leaves it to the next search,
    // which may have shown it meanwhile.
    if (!stopped) ShowArrows(false);
}

void SearchThread::SearchFolder(fw::Ref<fw::FolderItem> folder)
{
    if (stopped) return;
    // The search looks at the folder on its worker and follows a link there: a folder on a
    // network volume that does not answer keeps nothing here waiting.
    auto search = folder ? kit_->NewCatSearch() : nullptr;
    if (search) search->ResponseTimeout(1000);
    const bool started = search && search->Search(folder, true);
    if (!started && (!search || search->NotFound())) {
        fw::Beep();
        fw::MsgBox("Destination Folder Does Not Exist");
        return;
    }
    if (!started) fw::MsgBox("Failed to Search Volume");
    search->Name(FileName);
    search->PartialName(true);

    ShowArrows(true);
    int32_t counter = 0;
    bool added = false;
    for (;;) {
        // A list that went away (its drawer closed) ends the search even while no hit comes.
        if (stopped || !List()) return;
        const int32_t code = search->SearchNext();
        if (code == 0) {
            // Read where the walk found it: a record only for an item that was still there.
            if (auto record = search->Result()) {
                auto list = List();
                if (!list) return;
                list->AddFile(record, 0);
                added = true;
                if (++counter == kRowsPerRedraw) {
                    list->Update();
                    counter = 0;
                }
            }
        }
        if (code > 0) {
            // Nothing yet: the main loop gets its turn before the kit is asked again.
            fw::Thread::YieldToNextThread();
            continue;
        }
        fw::YieldToEventLoop();
        if (code == 0) continue;
        if (!stopped) ShowArrows(false);
        if (code == kNoCatSearch) {
            fw::MsgBox("This volume does not support the CatSearch function");
        } else if (code == kEnd) {
            if (added)
                if (auto list = List()) list->Update();
        } else {
            fw::MsgBox("Oops - CatSearchNext error: " + fw::Str(code));
        }
        return;
    }
}
