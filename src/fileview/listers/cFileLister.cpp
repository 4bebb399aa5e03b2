#include "fileview/listers/cFileLister.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/MGlobals.h"
#include "fileview/model/DragPic.h"
#include "fileview/model/FileColumns.h"
#include "fileview/model/FileSorter.h"
#include "fs/BlockMaker.h"
#include "fs/FastFolderItem.h"
#include "fs/FileCommands.h"
#include "fs/FileList.h"
#include "fs/FolderLook.h"
#include "platform/carbon/FileManager.h"
#include "platform/fw/fsys/ItemRecords.h"
#include "platform/fw/fsys/KnownMoves.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/Timer.h"
#include "platform/fw/values/Exceptions.h"
#include "prefs/mPreferences.h"

using namespace fw;

namespace {

struct ReadCancelled {};

// The busy wheel drawn in the middle of a pane whose folder is being read.
constexpr int32_t kBusyWheelSize = 28;
constexpr int32_t kBusyDot = 5;
constexpr int32_t kBusySpokes = 12;
constexpr int32_t kBusyWheelStepMs = 80;

// The whole folder as file records, read on a worker thread: the records belong to no view
// yet, and nothing of the view or of Qt is touched.
carbon::OSErr ReadFolder(const carbon::FSRef& ref, const Ref<FolderItem>& folder, const std::atomic<bool>& cancel,
                         std::vector<Ref<FastFolderItem>>& out)
{
    const ListingRecords listing(folder);
    try {
        return carbon::FSReadFolderEach(
            &ref, ListingRecords::Request(),
            [&](carbon::FSBulkEntry& e) {
                if (cancel.load(std::memory_order_relaxed)) throw ReadCancelled{};
                out.push_back(listing.Make(e));
                WorkerCheckpoint();
            },
            false);
    } catch (const ReadCancelled&) {
        out.clear();
        return carbon::noErr;
    }
}

// The rows' records of items at or below `from` take their places below `to`, where the same
// folder is now; nothing is read.
void RowsMoved(DragCanvas& view, const std::string& from, const std::string& to)
{
    Ref<FolderItem> folder;   // the rows of one folder share its object, as a listing's do
    for (int32_t i = 0; i <= view.ListCount(); ++i) {
        const Ref<DragPic> row = view.Item(i);
        const Ref<FastFolderItem> record = row ? row->GetNativeFileRecord() : nullptr;
        if (!record) continue;
        const std::string now = fsys::PathAfterMove(record->RecordedPath(), from, to);
        if (now.empty()) continue;
        const std::string parent = fsys::ParentPath(now);
        if (!folder || folder->NativePath() != parent) folder = FolderItem::FromPath(parent);
        row->FileRecord(record->InFolder(folder));
    }
}

}   // namespace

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

void cFileLister::ForgetFolder()
{
    // An abandoned listing leaves the view held from drawing: nothing else lowers it.
    if (reading_) NoUpdate = false;
    AbandonRead();
    busyTimer_ = nullptr;
    if (DirChanged) DirChanged->SetList(nullptr);
    DirChanged = nullptr;
    changedWhileReading_ = false;
    changeHeld_ = false;
    Folder = nullptr;
}

void cFileLister::FolderRenamed(const Ref<FolderItem>& folder, const Ref<pluginkit::MacAliasMBS>& record)
{
    if (!Folder || !record || !folder) return;
    uint64_t dev = 0, ino = 0, listedDev = 0, listedIno = 0;
    if (!record->RecordedIdentity(dev, ino) || !Folder->RecordedIdentity(listedDev, listedIno) || dev != listedDev ||
        ino != listedIno)
        return;
    const std::string was = Folder->RecordedPath();
    // A copy: the owner's record is the owner's to update.
    Folder = New<pluginkit::MacAliasMBS>(*record);
    // A spring-loaded view watches the folder it passes through, not its own.
    if (DirChanged && !SpringLoaded) DirChanged->Relocate(folder);
    const std::string now = folder->NativePath();
    if (was.empty() || was == now) return;
    // The rows' records name the old path, where a drawing's look of each file would find
    // nothing and drop its row: they take the new one, and what the looks and the background
    // threads were doing for the old paths is let go. Until the owner found the folder,
    // drawings may have dropped rows, and a change the watch told by the old path was not
    // merged: the folder is merged once more.
    RowsMoved(*this, was, now);
    if (FolderCalc) StartFolderSizes();
    if (Thumbnails) StartThumbnailThread();
    FileCommands::NotifyFolderChange(folder);
}

void cFileLister::Closing()
{
    DragCanvas::Closing();
    AbandonRead();
    busyTimer_ = nullptr;
    KillThumbnailThread();
    if (DirChanged) DirChanged->SetList(nullptr);
    DirChanged = nullptr;
}

void cFileLister::FolderChanged(const Ref<FolderItem>& folder)
{
    // The entries the watch heard of, when it is the watch telling: those the view shows are
    // read again whenever the change is merged.
    if (DirChanged) rereadHeld_.Add(DirChanged->Changed());
    if (reading_) {
        changedWhileReading_ = true;
        return;
    }
    // A caller holding the view makes many changes in a row (a batch of renames): one merge
    // afterwards instead of one per burst of notices.
    if (NoUpdate) {
        changeHeld_ = true;
        return;
    }
    DragCanvas::FolderChanged(folder, std::exchange(rereadHeld_, {}));
}

void cFileLister::TakeUpHeldChange()
{
    if (DirChanged && !reading_) MergeNow(false);
}

void cFileLister::MergeNow(bool rereadShown)
{
    // Rows drawn before the merge would each look their renamed or gone file up again and
    // take its new name where they stand, out of order; what the watch gathered for this
    // view so far is part of this merge.
    rereadHeld_.Add(DirChanged->Forget());
    // FolderChanged takes it up.
    if (rereadShown) rereadHeld_.Add(pluginkit::ChangedEntries{{}, true});
    FolderChanged(nullptr);
}

void cFileLister::StartThreads(bool sizes)
{
    if (sizes && View == FileColumns::kDetailsView && mPreferences::CalculateFolderSize) StartFolderSizes();
    if (View == FileColumns::kThumbnailView && !SpringLoaded) StartThumbnailThread();
}

void cFileLister::ListFolderContents(const Ref<FolderItem>& folder)
{
    // A handler run during the read may close the window and let go of the view.
    const std::shared_ptr<RectControl> keep = weak_from_this().lock();
    WaitCursorOff noWait;

    BeginListing();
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
            view.busyTimer_ = nullptr;
        }
    } thaw{*this, stale};

    // Changes from now on are taken up after the read.
    // The watch is set up on a worker; the read waits for it there, so every change after the
    // read is told.
    auto watch = New<FolderNotification>(this);
    watch->SubscribeLater(folder);
    const std::function<void()> watched = watch->SetUpWaiter();
    DirChanged = watch;
    changedWhileReading_ = false;
    changeHeld_ = false;
    rereadHeld_ = {};

    int32_t status = carbon::noErr;
    int32_t entriesRead = 0;
    // The folder is looked at on a worker before it is read: the disk may not answer, and the
    // window goes on meanwhile, showing the emptied view with its wheel.
    struct Head {
        bool usable = false, refMade = false;
        carbon::FSRef ref{};
        Ref<pluginkit::MacAliasMBS> record;
        std::string hiddenNames;
    };
    reading_ = true;
    ShowReading();
    const Head head = ReadOnWorker<Head>([folder] {
        Head answer;
        // The folder's one status read answers whether it is there, its identity and whether
        // it is a volume's root: a disk that answers slowly makes every read count.
        const fsys::Stat st = folder ? fsys::StatPath(folder->NativePath(), false) : fsys::Stat{};
        answer.usable = st.ok;
        if (!answer.usable) return answer;
        answer.refMade = carbon::FSMakeRefForEntry(fsys::CleanPath(folder->NativePath()), fsys::IdentityOf(st),
                                                   &answer.ref) == carbon::noErr;
        answer.record = FileCommands::CreateAliasRecord(folder);
        answer.hiddenNames = ListingHiddenNames(folder, FileCommands::IsVolume(folder, st));
        return answer;
    });
    if (listing_ != mine) {
        stale = true;
        return;
    }
    const bool usable = head.usable;
    if (usable) {
        if (!head.refMade) throw NilObjectException();
        const carbon::FSRef folderRef = head.ref;
        const std::string path = folder->NativePath();
        // The shown entries are picked and put in the view's order on the worker too, as the
        // view's own sort would; a kind sort asks the type database, so the view does that
        // one, and any sort whose column or order changed during the read.
        const std::string& hiddenNames = head.hiddenNames;
        const bool showInvisibles = MGlobals::ShowInvisibles;
        const int32_t column = HeadingIndex;
        const bool descending = DescendingSort;
        auto sorter = std::make_shared<FileSorter>();   // made here: it reads the settings
        sorter->toCompare = column;
        const FileColumns::Column* sortColumn = FileColumns::Find(column);
        const bool sortThere = !(sortColumn && sortColumn->keyOnMainThread);
        // Shared with the worker: a waiting cooperative thread can be killed before it ends.
        struct Read {
            std::atomic<bool> cancel{false};
            std::vector<Ref<FastFolderItem>> records;
            FileSorter::Items shown;
            carbon::OSErr status = carbon::noErr;
        };
        auto read = std::make_shared<Read>();
        readCancel_ = std::shared_ptr<std::atomic<bool>>(read, &read->cancel);
        // From here the pane is the new folder's: commands that ask which folder it lists
        // get that one.
        if (!SpringLoaded) Folder = head.record;
        RunOnWorkerThread(
            [read, folderRef, folder, path, hiddenNames, showInvisibles, sorter, sortThere, descending, watched] {
                watched();
                const carbon::OSErr err = ReadFolder(folderRef, folder, read->cancel, read->records);
                if (read->cancel.load()) return;
                read->status = err;
                if (err != carbon::noErr) return;
                BlockMaker<DragPic> items(read->records.size());
                read->shown.vec().reserve(read->records.size());
                for (const auto& rec : read->records)
                    if (IsShown(rec, hiddenNames, showInvisibles)) read->shown.Append(items.Make(rec));
                if (sortThere && read->shown.Ubound() >= 1) {
                    sorter->IntroSort(read->shown);
                    if (descending) sorter->Reverse(read->shown);
                }
            },
            WorkerWait::TakeInput);
        if (listing_ != mine) {
            stale = true;
            return;
        }
        // The read waited for the watch: it is live before the rows go in, so the rows' first
        // looks are kept until the folder changes.
        watch->TakeSetUp();
        reading_ = false;

        // Everything below runs without a yield: no handler sees the items half made.
        status = read->status;
        if (status == carbon::noErr) {
            entriesRead = static_cast<int32_t>(read->records.size());
            // The worker's items become the rows: making them again here would cost the
            // window's thread as much as the worker's whole sort.
            AddItems(read->shown, 0);
            read->records.clear();
            read->shown = {};
            if (sortThere && HeadingIndex == column && DescendingSort == descending &&
                sorter->FoldersFirst == mPreferences::SortFoldersFirst)
                HeadingIndex = column;
            else Sort(HeadingIndex, 0, DescendingSort, true);
        }
    }

    NoUpdate = false;
    Update();
    StartThreads(ListCount() >= 0);
    TotalFiles(entriesRead - 1);
    UpdateLastReloadDate();

    if (changedWhileReading_ && !SpringLoaded && usable) {
        changedWhileReading_ = false;
        DragCanvas::FolderChanged(folder, std::exchange(rereadHeld_, {}));
    }
    // A folder that went away meanwhile is simply empty; anything else is told.
    if (status != carbon::noErr && status != carbon::fnfErr && status != carbon::dirNFErr)
        FileCommands::DisplayFSError(status);
}

void cFileLister::ShowReading()
{
    if (!Visible) return;
    AdjustBars();
    Redraw(ScrollPositionX, ScrollPositionY, Width, Height);
    busyStep_ = 0;
    DrawBusyWheel();
    busyTimer_ = std::make_unique<Timer>(Timer::ModeMultiple, kBusyWheelStepMs);
    busyTimer_->Action = [this] {
        ++busyStep_;
        DrawBusyWheel();
    };
}

void cFileLister::DrawBusyWheel()
{
    if (!reading_ || !Visible || DrawnWhenShown()) return;
    int32_t left = 0, top = 0, side = 0;
    BusyWheelArea(left, top, side);
    // The background under the wheel first, so its soft dots are not drawn over themselves.
    Redraw(ScrollPositionX + left, ScrollPositionY + top, side, side);
    auto g = Graphics();
    const double radius = (side - kBusyDot) / 2.0;
    const double cx = left + side / 2.0, cy = top + side / 2.0;
    for (int32_t i = 0; i < kBusySpokes; ++i) {
        // The dot the wheel is at is darkest; those behind it fade.
        const int32_t age = ((busyStep_ - i) % kBusySpokes + kBusySpokes) % kBusySpokes;
        const int32_t grey = 70 + age * 14;
        g->ForeColor = Color(grey, grey, grey);
        const double angle = i * 2 * M_PI / kBusySpokes;
        g->FillOval(static_cast<int32_t>(std::lround(cx + radius * std::sin(angle) - kBusyDot / 2.0)),
                    static_cast<int32_t>(std::lround(cy - radius * std::cos(angle) - kBusyDot / 2.0)), kBusyDot,
                    kBusyDot);
    }
}

void cFileLister::BusyWheelArea(int32_t& left, int32_t& top, int32_t& side) const
{
    side = kBusyWheelSize;
    left = Width / 2 - side / 2;
    top = Height / 2 - side / 2;
}

bool cFileLister::ShowsBusyWheel() const { return reading_ && busyTimer_ != nullptr; }

void cFileLister::ListFolder(const Array<Ref<FolderItem>>&)
{
    NoUpdate = true;
    KillFolderSizeCounter();
    KillThumbnailThread();
    HeadingIndex = FileColumns::kNoColumn;
    StartThreads(true);
}

std::vector<BrowserHost::PaneItem> cFileLister::PaneItems()
{
    std::vector<BrowserHost::PaneItem> items;
    items.reserve(static_cast<size_t>(ListCount() + 1));
    const bool current = DirChanged && !reading_ && !changeHeld_ && !changedWhileReading_ && DirChanged->Quiet();
    for (int32_t i = 0; i <= ListCount(); ++i) {
        BrowserHost::PaneItem item;
        const Ref<DragPic> row = Item(i);
        Ref<FastFolderItem> record = row ? row->GetNativeFileRecord() : nullptr;
        if (record && current && row->Depth == 0) {
            const std::string path = record->RecordedPath();
            if (!path.empty()) item.file = FolderItem::FromPath(path);
        } else if (record) {
            // A tree row's folder has no watch of this pane's; any other row whose file may
            // have gone since is checked, and looked up again when it went.
            record = row->FileRecord();
            item.file = record->TransientFile();
        }
        if (record) {
            const auto key = record->NodeKey();
            item.device = key.dev;
            item.inode = key.ino;
        }
        item.selected = IsSelected(i);
        items.push_back(std::move(item));
    }
    return items;
}

void cFileLister::NotifyOfChange(bool entriesChanged)
{
    if (!DirChanged) throw NilObjectException();
    // The notice covers a change this view held.
    changeHeld_ = false;
    DirChanged->Notify(FileCommands::ResolveAlias(Folder));
    if (!NoUpdate && !reading_) {
        MergeNow(entriesChanged);
        return;
    }
    // The listing in progress reads every entry anyway.
    if (entriesChanged && !reading_) rereadHeld_.Add(pluginkit::ChangedEntries{{}, true});
}
