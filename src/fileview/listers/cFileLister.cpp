#include "fileview/listers/cFileLister.h"

#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fs/FastFolderItem.h"
#include "fs/FileCommands.h"
#include "platform/carbon/FileManager.h"
#include "platform/fw/fsys/HiddenNames.h"
#include "platform/fw/runtime/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Exceptions.h"
#include "prefs/mPreferences.h"

using namespace fw;

namespace {

// One entry as the worker read it; the file record is made from it afterwards.
struct ReadEntry {
    carbon::FSCatalogInfo info;
    carbon::FSBulkEntry::Identity identity;
    std::string name;
    uint32_t flags = 0;
};

struct ReadCancelled {};

// The whole folder, read on a worker thread: nothing of the view or of Qt is touched.
carbon::OSErr ReadFolder(const carbon::FSRef& ref, const std::string& folderPath, const std::atomic<bool>& cancel,
                         std::vector<ReadEntry>& out)
{
    const std::vector<std::string> lines = fsys::ReadHiddenList(folderPath);
    const std::unordered_set<std::string> hidden(lines.begin(), lines.end());
    const uint32_t request = static_cast<uint32_t>(FastFolderItem::kCatalogBitmap) | carbon::kFSCatInfoPermissions |
                             carbon::kFSCatInfoFinderInfo | carbon::kFSCatInfoNodeFlags;
    try {
        return carbon::FSReadFolderEach(
            &ref, request,
            [&](carbon::FSBulkEntry& e) {
                if (cancel.load(std::memory_order_relaxed)) throw ReadCancelled{};
                const uint32_t flags = FastFolderItem::ListingFlags(e, folderPath, hidden);
                out.push_back({e.info, e.identity, std::move(e.name), flags});
                WorkerCheckpoint();
            },
            false);
    } catch (const ReadCancelled&) {
        out.clear();
        return carbon::noErr;
    }
}

// The automatic wait cursor is off for a listing and on again however it ends.
struct WaitCursorOffScope {
    WaitCursorOffScope() { DisableAutoWaitCursor(); }
    ~WaitCursorOffScope() { EnableAutoWaitCursor(); }
    WaitCursorOffScope(const WaitCursorOffScope&) = delete;
    WaitCursorOffScope& operator=(const WaitCursorOffScope&) = delete;
};

}  // namespace

cFileLister::~cFileLister()
{
    AbandonRead();
    if (DirChanged) DirChanged->SetList(nullptr);
    KillThumbnailThread();
}

void cFileLister::AbandonRead()
{
    ++listing_;
    if (readCancel_) readCancel_->store(true);
    readCancel_ = nullptr;
    reading_ = false;
}

void cFileLister::Closing()
{
    DragCanvas::Closing();
    AbandonRead();
    KillThumbnailThread();
    if (DirChanged) DirChanged->SetList(nullptr);
    DirChanged = nullptr;
}

void cFileLister::FolderChanged(const Ref<FolderItem>& folder)
{
    if (reading_) {
        changedWhileReading_ = true;
        return;
    }
    DragCanvas::FolderChanged(folder);
}

void cFileLister::StartThreads(bool sizes)
{
    if (sizes && View == 2 && mPreferences::CalculateFolderSize) StartFolderSizes();
    if (View == 3 && !SpringLoaded) StartThumbnailThread();
}

void cFileLister::ListFolderContents(const Ref<FolderItem>& folder)
{
    // A handler run during the read may close the window and let go of the view.
    const std::shared_ptr<RectControl> keep = weak_from_this().lock();
    WaitCursorOffScope noWait;

    AbandonRead();
    const uint64_t mine = listing_;
    // The threads let go of the items before the items go.
    KillFolderSizeCounter();
    KillThumbnailThread();
    if (DirChanged) DirChanged->SetList(nullptr);
    DirChanged = nullptr;
    NoUpdate = true;
    DeleteAllFiles();
    if (ScrollBarV) ScrollBarV->Value = 0;
    if (ScrollBarH) ScrollBarH->Value = 0;

    // However the listing ends, the view draws again, unless a newer listing owns it now.
    bool stale = false;
    struct Thaw {
        cFileLister& view;
        bool& stale;
        ~Thaw()
        {
            if (stale) return;
            view.NoUpdate = false;
            view.reading_ = false;
            view.readCancel_ = nullptr;
        }
    } thaw{*this, stale};

    // Changes from now on are taken up after the read.
    auto watch = New<FolderNotification>(this);
    watch->Subscribe(folder);
    DirChanged = watch;
    changedWhileReading_ = false;

    int32_t status = carbon::noErr;
    int32_t entriesRead = 0;
    const bool usable = FileCommands::FileIsOK(folder);
    if (usable) {
        const Ref<MemoryBlock> ref = FileCommands::FSMakeFSRef(folder);
        if (!ref || ref->Size() < static_cast<int64_t>(sizeof(carbon::FSRef))) throw NilObjectException();
        carbon::FSRef folderRef;
        std::memcpy(&folderRef, ref->Data(), sizeof folderRef);
        const std::string path = folder->NativePath();
        auto cancel = std::make_shared<std::atomic<bool>>(false);
        readCancel_ = cancel;
        auto entries = std::make_shared<std::vector<ReadEntry>>();
        reading_ = true;
        RunOnWorkerThread([folderRef, path, cancel, entries, &status] {
            const carbon::OSErr err = ReadFolder(folderRef, path, *cancel, *entries);
            if (!cancel->load()) status = err;
        }, WorkerWait::TakeInput);
        if (listing_ != mine) {
            stale = true;
            return;
        }
        reading_ = false;

        // Everything below runs without a yield: no handler sees the items half made.
        if (status == carbon::noErr) {
            const std::string hiddenNames = ListingHiddenNames(folder);
            entriesRead = static_cast<int32_t>(entries->size());
            for (auto& e : *entries) {
                auto rec = New<FastFolderItem>(e.info, e.identity, std::move(e.name), folder, e.flags);
                if (IsShown(rec, hiddenNames)) AddFile(rec, 0);
            }
            entries->clear();
            Sort(HeadingIndex, 0, DescendingSort, true);
        }
        if (!SpringLoaded) Folder = FileCommands::CreateAliasRecord(folder);
    }

    NoUpdate = false;
    Update();
    StartThreads(ListCount() >= 0);
    TotalFiles(entriesRead - 1);
    UpdateLastReloadDate();

    if (changedWhileReading_ && !SpringLoaded && usable) {
        changedWhileReading_ = false;
        DragCanvas::FolderChanged(folder);
    }
    // A folder that went away meanwhile is simply empty; anything else is told.
    if (status != carbon::noErr && status != carbon::fnfErr && status != carbon::dirNFErr)
        FileCommands::DisplayFSError(status);
}

void cFileLister::ListFolder(const Array<Ref<FolderItem>>&)
{
    NoUpdate = true;
    KillFolderSizeCounter();
    KillThumbnailThread();
    HeadingIndex = -1;
    StartThreads(true);
}

void cFileLister::NotifyOfChange()
{
    if (!DirChanged) throw NilObjectException();
    DirChanged->Notify(FileCommands::ResolveAlias(Folder));
}
