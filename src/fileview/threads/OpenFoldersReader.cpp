#include "fileview/threads/OpenFoldersReader.h"

#include <atomic>
#include <utility>

#include "fileview/listers/cFolderLister.h"
#include "platform/fw/runtime/EventLoop.h"

namespace {
// How long a kill waits at most for the waiting reader to notice it (the tree went, the
// program quits), while the worker may be held by a file system that does not answer.
constexpr int32_t kWaitMs = 200;
}   // namespace

OpenFoldersReader::OpenFoldersReader(cFolderLister& tree, std::vector<Folder> folders, bool showInvisibles)
    : tree_(tree),
      folders_(std::make_shared<const std::vector<Folder>>(std::move(folders))),
      showInvisibles_(showInvisibles)
{}

void OpenFoldersReader::Event_Run()
{
    // Shared with the worker, which outlives a reader that is killed while it waits.
    struct Read {
        std::vector<DragCanvas::OpenFolderRows> rows;
        std::atomic<bool> ready{false};
        fw::WorkerNotice notice;
    };
    auto read = std::make_shared<Read>();
    read->rows.resize(folders_->size());
    fw::StartOnWorkerThread([folders = folders_, read, show = showInvisibles_] {
        for (size_t i = 0; i < folders->size(); ++i) {
            const Folder& f = (*folders)[i];
            try {
                if (f.watched) f.watched();
                auto folder = DragPic::Locate(f.where);
                // A link stands for the folder it leads to.
                if (folder && folder->Alias())
                    if (const auto parent = folder->Parent()) folder = parent->Child(folder->Name());
                read->rows[i] = DragCanvas::ReadOpenFolders(folder, f.key, f.open, show);
            } catch (...) {
                read->rows[i].clear();   // not read: the row stays without rows below
            }
        }
        read->ready.store(true);
        read->notice.Post();
    });
    while (!read->ready.load()) read->notice.Wait(kWaitMs);
    tree_.OpenFoldersRead(*folders_, std::move(read->rows));
}
