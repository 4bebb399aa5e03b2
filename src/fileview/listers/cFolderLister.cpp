#include "fileview/listers/cFolderLister.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "core/MGlobals.h"
#include "core/ToolBoxRoutines.h"
#include "fs/FastFolderItem.h"
#include "fileview/model/FileSorter.h"
#include "fs/FileCommands.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/fsys/Volumes.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/PostToMainThread.h"
#include "platform/fw/runtime/SystemLog.h"
#include "platform/fw/values/Exceptions.h"

using namespace fw;

namespace {

// The row's folder as SubDirs remembers it: its whole inode number, as its record read it
// (so a folder renamed since is still named), 0 when unknown.
uint64_t FolderInode(DragPic& row) { return DragCanvas::IdentityOf(row).second; }

}   // namespace

cFolderLister::cFolderLister()
{
    CollapseRowsWhenRemoved([this](int32_t row) { OpenRowGoing(row); });
}

cFolderLister::~cFolderLister()
{
    // A tree can go without its window closing. Ending a reader that waits on the disk lets
    // events run, which may bring another reader's rows in: every reader is told first, while
    // the tree is still whole, and none of them comes in to it any more.
    closed_ = true;
    alive_.reset();
    for (auto& reader : readers_) reader->Kill();
    // Their ends let events run too, and these may still reach the tree (a redraw takes away
    // a row whose folder went, which collapses it): they end now, while every member is there.
    auto ending = std::move(readers_);
    ending.clear();
}

void cFolderLister::Closing()
{
    DragCanvas::Closing();
    watches_.clear();
    opening_.reset();
    reads_.clear();   // and with them what was to run once they came in
    relists_.clear();
    dropped_.clear();
    looks_.clear();
    roots_ = {};
    // A reader ends at its next turn, without waiting for a disk that may not answer.
    for (auto& reader : readers_) reader->Kill();
    closed_ = true;
}

template <class Answer>
void cFolderLister::ReadThen(std::function<Answer()> read, std::function<void(Answer)> then)
{
    std::weak_ptr<bool> alive = alive_;
    StartOnWorkerThread([read = std::move(read), then = std::move(then), alive]() mutable {
        auto answer = std::make_shared<Answer>();
        try {
            *answer = read();
        } catch (...) {
            *answer = Answer{};   // nothing could be read: nothing is known
        }
        PostToMainThread([then = std::move(then), alive, answer] {
            if (!alive.expired()) then(std::move(*answer));
        });
    });
}

void cFolderLister::ListSpecialFolder(std::function<void()> listed)
{
    ReadRoots(
        [] {
            // The rows are made from what the volume list read of the mount points, which already
            // are folders that exist: one whose server went away would hold up only this read.
            Items rows;
            for (const auto& volume : fsys::MountedVolumes()) rows.Append(New<DragPic>(New<FastFolderItem>(volume)));
            // The Trash is always the last root, even while its folder does not exist yet.
            rows.Append(New<DragPic>(New<FastFolderItem>(SpecialFolder::Trash())));
            return rows;
        },
        false, std::move(listed));
}

void cFolderLister::ListRootFolder(const Ref<FolderItem>& folder)
{
    ReadRoots([folder, show = MGlobals::ShowInvisibles] { return ReadFolderRows(folder, show).rows; }, true, {});
}

void cFolderLister::ReadRoots(std::function<Items()> read, bool sort, std::function<void()> listed)
{
    if (closed_) return;
    // The rows go at once: what is shown until the roots are in is no longer the tree's.
    {
        NoUpdateRaised frozen(*this);
        DeleteAllFiles();
        watches_.clear();
    }
    const uint64_t number = ++readsBegun_;
    roots_ = {number, std::move(listed)};
    ReadThen<Items>(std::move(read), [this, number, sort](Items rows) {
        if (closed_ || roots_.number != number) return;   // a newer listing shows its own
        const auto listed = std::move(roots_.listed);
        roots_ = {};
        if (sort) SortItems(rows, 0, false, false);
        {
            NoUpdateRaised frozen(*this);
            DeleteAllFiles();
            for (const auto& row : rows)
                if (const auto record = row->GetNativeFileRecord()) AddFile(record, 1);
        }
        if (listed) listed();
        // A row the listing's owner chose (Computer chooses the first) ends a path opening begun
        // before: the user moved on. One begun meanwhile, with nothing chosen, goes on.
        if (opening_ && ChoseAnother(*opening_)) opening_.reset();
        // A path being opened into the roots draws the tree once it takes its step (its levels
        // may still be on their way).
        if (!OpeningDrawsNext()) Update();
        GoOnOpeningPath();
    });
}

bool cFolderLister::OpeningDrawsNext() const
{
    return opening_ && !openingStep_ && opening_->expandFolder && roots_.number == 0;
}

void cFolderLister::ListFolder(const Ref<FolderItem>& folder, int32_t row, int32_t insert, std::function<void()> listed)
{
    auto item = Item(row);
    item->Expanded = true;
    LastClickedDp = item;
    const FolderKey key = IdentityOf(*item);
    if (insert == 0 || !folder || key == FolderKey{0, 0}) return;
    // The row's own folder is found again by its identity, as a rename leaves it.
    const auto record = item->GetNativeFileRecord();
    DragPic::Whereabouts where = DragPic::WhereaboutsOf(*record);
    if (where.path != folder->NativePath()) {
        where = {};
        where.path = folder->NativePath();
    }
    const uint64_t number = BeginRead(key, row, true, std::move(listed));
    // The watch goes in before the read: a change made after the read is reported then, and
    // one made while it runs is read again once it is in.
    Watch(row);
    if (number != 0) StartReader({{key, number, std::move(where), {}, WatchSetUp(key)}});
}

std::function<void()> cFolderLister::WatchSetUp(const FolderKey& key) const
{
    const auto watch = watches_.find(key);
    return watch != watches_.end() ? watch->second->SetUpWaiter() : nullptr;
}

std::function<void()> cFolderLister::RememberedFoldersOpener(int32_t row)
{
    const Ref<DragPic> item = Item(row);
    // Taken now: until the rows come in, another file can move into this row's cell (a row
    // above went), and the cell's memory stays with the cell.
    return [this, folder = item->GetNativeFileRecord(), remembered = item->SubDirs, device = IdentityOf(*item).first] {
        OpenRememberedFolders(folder, remembered, device);
    };
}

void cFolderLister::OpenRememberedFolders(const Ref<FastFolderItem>& folder, const std::string& remembered,
                                          uint64_t device)
{
    int32_t row = OpenRowOf(folder);
    if (row < 0) return;
    mPics[row]->SubDirs.clear();
    // An inode number names a folder only together with its volume, and only the rows below
    // this one can be the folders that were open below it.
    const int32_t depth = GetItemDepth(row);
    for (size_t start = 0, comma; (comma = remembered.find(',', start)) != std::string::npos; start = comma + 1) {
        const uint64_t inode = std::strtoull(remembered.c_str() + start, nullptr, 10);
        // Each folder opened may have let the rows move.
        row = OpenRowOf(folder);
        if (row < 0) return;
        for (int32_t i = row + 1; i <= ListCount() && mPics[i]->Depth > depth; ++i) {
            const FolderKey key = IdentityOf(*mPics[i]);
            if (key.second != inode || key.first != device) continue;
            if (!mPics[i]->Expanded) {
                // The folders after it in the list that are deeper down have no rows yet:
                // its own opening looks for them once its rows are in.
                mPics[i]->SubDirs = remembered.substr(comma + 1);
                Expanded(i, true);
            }
            break;
        }
    }
}

void cFolderLister::Watch(int32_t row)
{
    const FolderKey key = IdentityOf(*mPics[row]);
    if (key == FolderKey{0, 0} || watches_.count(key)) return;
    const auto record = mPics[row]->GetNativeFileRecord();
    auto watch = std::make_unique<pluginkit::FolderChangedNotificationMBS>();
    watch->DirectoryChanged = [this, key](int32_t, int32_t) {
        if (OpenRowOf(key) < 0) {
            watches_.erase(key);   // the row went; the watch goes with it
            return;
        }
        ReadOpenRows({key});
    };
    // The watch is set up on a worker; a folder no longer there is watched again when the rows
    // are next kept.
    watch->Subscribed = [this, key](bool there) {
        if (!there) watches_.erase(key);
    };
    // Named by the path its row was read at: finding the item again would read the disk here.
    watch->SubscribeLater(FolderItem::FromPath(record->RecordedPath()));
    watches_.emplace(key, std::move(watch));
}

bool cFolderLister::WatchesQuiet()
{
    for (const auto& [key, watch] : watches_)
        if (watch->IsLive() && !watch->Quiet()) return false;
    return true;
}

int32_t cFolderLister::OpenRowOf(const FolderKey& key) const
{
    for (int32_t i = 0; i <= ListCount(); ++i)
        if (mPics[i]->Expanded && IdentityOf(*mPics[i]) == key) return i;
    return -1;
}

int32_t cFolderLister::RowOfFolder(int32_t start, const FolderKey& key) const
{
    for (int32_t i = std::max(start, 0); i <= ListCount(); ++i)
        if (IdentityOf(*mPics[i]) == key) return i;
    return -1;
}

int32_t cFolderLister::RowShowingPath(int32_t start, const std::string& path) const
{
    for (int32_t i = std::max(start, 0); i <= ListCount(); ++i)
        if (const auto record = mPics[i]->GetNativeFileRecord(); record && record->RecordedPath() == path) return i;
    return -1;
}

int32_t cFolderLister::OpenRowOf(const Ref<FastFolderItem>& record) const
{
    const int32_t row = RowOf(record);
    return row >= 0 && mPics[row]->Expanded ? row : -1;
}

bool cFolderLister::ReadingUpTo(uint64_t number) const
{
    // A row's listing, and what a listing opens below it, are waited for whenever they began;
    // only the reads of changes reported later are not.
    if (opening_ || landing_ > 0 || !relists_.empty() || roots_.number != 0) return true;
    if (!looks_.empty() && *looks_.begin() <= number) return true;
    for (const auto& [key, read] : reads_)
        if (read.listing || read.againListing || read.number <= number || (read.again != 0 && read.again <= number))
            return true;
    return false;
}

uint64_t cFolderLister::BeginRead(const FolderKey& key, int32_t row, bool listing, std::function<void()> listed,
                                  uint64_t number)
{
    if (number == 0) number = ++readsBegun_;
    // A read under way goes first: one of the folder's rows after a rename waits for it.
    const auto under = reads_.find(key);
    const auto relist = relists_.find(key);
    ReadAfter* after = under != reads_.end()      ? static_cast<ReadAfter*>(&under->second)
                       : relist != relists_.end() ? static_cast<ReadAfter*>(&relist->second)
                                                  : nullptr;
    if (after) {
        // The first number stays: whoever waits from it on waits for the read that follows.
        if (after->again == 0) after->again = number;
        // A listing asked for meanwhile is that read: the row may have been closed while the
        // read under way began, so it is read again once its watch is in. It takes on what the
        // read under way was to show and run once listed.
        if (listing) {
            if (under != reads_.end()) under->second.listing = false;
            after->againListing = true;
            if (listed) after->listed = std::move(listed);
        }
        return 0;
    }
    Read& read = reads_[key];
    read.number = number;
    read.again = 0;   // this read sees the changes reported so far
    read.record = mPics[row]->GetNativeFileRecord();
    read.listing = read.listing || listing;
    if (listed) read.listed = std::move(listed);
    return read.number;
}

void cFolderLister::ReadOpenRows(const std::vector<FolderKey>& keys, uint64_t number)
{
    std::vector<OpenFoldersReader::Folder> folders;
    for (const auto& key : keys) {
        const int32_t row = OpenRowOf(key);
        const auto record = row >= 0 ? mPics[row]->GetNativeFileRecord() : nullptr;
        if (!record) continue;
        const uint64_t begun = BeginRead(key, row, false, {}, number);
        // The row's folder found again by its identity, as a rename leaves it.
        if (begun != 0) folders.push_back({key, begun, DragPic::WhereaboutsOf(*record), {}, {}});
    }
    StartReader(std::move(folders));
}

void cFolderLister::StartReader(std::vector<OpenFoldersReader::Folder> folders)
{
    if (folders.empty() || closed_) return;
    std::erase_if(readers_, [](const auto& reader) { return reader->State() == fw::Thread::NotRunning; });
    readers_.push_back(std::make_unique<OpenFoldersReader>(*this, std::move(folders), MGlobals::ShowInvisibles));
    readers_.back()->Run();
}

void cFolderLister::RelistRenamedRows(const std::vector<RenamedRow>& renamed)
{
    std::vector<OpenFoldersReader::Folder> folders;
    for (const auto& r : renamed) {
        const auto record = r.row->GetNativeFileRecord();
        if (!record) continue;
        const FolderKey key = IdentityOf(*r.row);
        Relist& relist = relists_[key];
        relist.record = record;
        relist.open.insert(relist.open.end(), r.open.begin(), r.open.end());
        relist.selected.insert(relist.selected.end(), r.selected.begin(), r.selected.end());
        // A folder whose read waits on its disk is not read a second time meanwhile: renamed
        // while a read of it, or of its rows after a rename, is under way, its rows come back
        // from the read that follows.
        if (reads_.count(key) || relist.number != 0) {
            relist.more = true;
            continue;
        }
        relist.more = false;
        relist.number = ++readsBegun_;
        folders.push_back({key, relist.number, DragPic::WhereaboutsOf(*record), relist.open, {}});
    }
    StartReader(std::move(folders));
}

void cFolderLister::OpenFoldersRead(const std::vector<OpenFoldersReader::Folder>& folders,
                                    std::vector<OpenFolderRows> read)
{
    if (closed_) return;
    ++landing_;
    struct Landed {
        int32_t& landing;
        ~Landed() { --landing; }
    } landed{landing_};
    // The selection changed while a path opening waited for this read: the user moved on.
    if (opening_ && (opening_->waitingOn || !opening_->former.empty()) && ChoseAnother(*opening_)) opening_.reset();
    std::vector<std::function<void()>> listed;
    // Changes reported, or listings asked for, during a read.
    struct Again {
        FolderKey key;
        uint64_t number = 0;
        bool listing = false;
        std::function<void()> listed;
    };
    std::vector<Again> again;
    const auto readAgain = [&again](const FolderKey& key, ReadAfter& done) {
        if (done.again != 0)
            again.push_back({key, done.again, done.againListing,
                             done.againListing ? std::exchange(done.listed, nullptr) : nullptr});
    };
    int32_t error = 0;
    try {
        std::vector<RenamedRow> renamed;
        {
            NoUpdateRaised frozen(*this);
            for (size_t i = 0; i < folders.size(); ++i) {
                const FolderKey& key = folders[i].key;
                if (const auto relist = relists_.find(key);
                    relist != relists_.end() && relist->second.number == folders[i].number) {
                    relist->second.number = 0;
                    const int32_t row = OpenRowOf(key);
                    // Renamed again meanwhile, or taken over under a new name by a drawing of
                    // it: its rows come from a read under the latest name.
                    if (row >= 0 &&
                        (relist->second.more || mPics[row]->GetNativeFileRecord() != relist->second.record)) {
                        renamed.push_back({mPics[row], {}, {}});
                        continue;
                    }
                    Relist done = std::move(relist->second);
                    relists_.erase(relist);
                    readAgain(key, done);
                    if (row >= 0) {
                        ListOpenFolders(row, std::move(read[i]), done.selected);
                        if (done.listed) listed.push_back(std::move(done.listed));
                    }
                    continue;
                }
                const auto latest = reads_.find(key);
                if (latest == reads_.end() || latest->second.number != folders[i].number)
                    continue;   // a newer read merges
                Read done = std::move(latest->second);
                reads_.erase(latest);
                // A folder renamed while this read was under way is read again whole now, and
                // what was asked meanwhile after that; its row's record is the new one.
                if (const auto relist = relists_.find(key); relist != relists_.end()) {
                    const int32_t row = OpenRowOf(key);
                    if (row < 0) {
                        relists_.erase(relist);
                        continue;
                    }
                    static_cast<ReadAfter&>(relist->second) = std::move(static_cast<ReadAfter&>(done));
                    renamed.push_back({mPics[row], {}, {}});
                    continue;
                }
                readAgain(key, done);
                // The open row the read began for; a folder shown twice (a bind mount) has two.
                const int32_t row = OpenRowOf(done.record);
                if (row < 0) continue;
                const auto rows = read[i].find(key);
                FolderRows fresh = rows != read[i].end() ? std::move(rows->second) : FolderRows{};
                if (done.listing && error == 0) error = fresh.error;
                std::vector<RenamedRow> gone;
                for (auto& r : MergeFolderRows(row, std::move(fresh), &gone)) renamed.push_back(std::move(r));
                for (const auto& g : gone) KeepDropped(g);
                if (done.listed) listed.push_back(std::move(done.listed));
            }
            ReopenDroppedRows(renamed);
            KeepWatchesToOpenRows();
        }
        RelistRenamedRows(renamed);
        std::vector<OpenFoldersReader::Folder> next;
        for (auto& a : again) {
            const int32_t row = OpenRowOf(a.key);
            const auto record = row >= 0 ? mPics[row]->GetNativeFileRecord() : nullptr;
            if (!record) continue;   // gone
            // A folder being read again whole after a rename is read so after that read.
            const bool listing = a.listing;
            if (const uint64_t number = BeginRead(a.key, row, listing, std::move(a.listed), a.number))
                next.push_back(
                    {a.key, number, DragPic::WhereaboutsOf(*record), {}, listing ? WatchSetUp(a.key) : nullptr});
        }
        StartReader(std::move(next));
    } catch (const ThreadEndException&) {
        throw;   // a thread that is ending must end
    } catch (const std::exception& e) {
        SystemLog(LogLevel::Warning, std::string("cFolderLister.OpenFoldersRead: ") + e.what());
    }
    Update();
    if (error != 0) FileCommands::DisplayFSError(error);
    for (const auto& then : listed) {
        if (closed_) return;
        then();
    }
    // What the rows just read opened or selected is the tree's own doing, not the user's.
    if (opening_) NoteChoice(*opening_);
    GoOnOpeningPath();
}

int32_t cFolderLister::RowAbove(int32_t row) const
{
    int32_t above = row - 1;
    while (above >= 0 && mPics[above]->Depth >= mPics[row]->Depth) --above;
    return above;
}

void cFolderLister::OpenRowGoing(int32_t row)
{
    // What was open below the row is kept, whoever takes the row out: its folder may show again
    // below an open row, moved there or pasted after a cut. The view drops a row whose folder is
    // not where the row was read, as a folder below one renamed that a drawing found before the
    // tree read the rename, or one moved away: the folder above is read again, which shows the
    // folder there again if it is still in it. A row the program takes out itself (a cut, a move
    // to the Trash) stays out.
    if (closed_ || !mPics[row]->Expanded) return;
    KeepDropped(RowAndBelow(row));
    const int32_t above = RowAbove(row);
    if (mPics[row]->LookedGone() && above >= 0 && mPics[above]->Expanded) ReadOpenRows({IdentityOf(*mPics[above])});
}

void cFolderLister::KeepDropped(const RenamedRow& going)
{
    const auto record = going.row->GetNativeFileRecord();
    const FolderKey key = IdentityOf(*going.row);
    if (!record || key == FolderKey{0, 0}) return;
    dropped_[key] = {record->Identity(), going.open, going.selected, ++droppedCount_, std::chrono::steady_clock::now()};
    if (dropped_.size() <= kDroppedKept) return;
    dropped_.erase(std::min_element(dropped_.begin(), dropped_.end(),
                                    [](const auto& a, const auto& b) { return a.second.order < b.second.order; }));
}

void cFolderLister::RowPutIn(int32_t row)
{
    if (closed_ || row < 0 || row > ListCount() || dropped_.empty()) return;
    std::vector<RenamedRow> reopened;
    ReopenDroppedRows(reopened, row, row);
    RelistRenamedRows(reopened);
}

void cFolderLister::ReopenDroppedRows(std::vector<RenamedRow>& reopened)
{
    ReopenDroppedRows(reopened, 0, ListCount());
}

void cFolderLister::ReopenDroppedRows(std::vector<RenamedRow>& reopened, int32_t first, int32_t last)
{
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(dropped_, [&](const auto& d) { return now - d.second.when > kDroppedFor; });
    if (dropped_.empty()) return;
    for (int32_t i = first; i <= last; ++i) {
        DragPic& row = *mPics[i];
        // A root has no folder above to come into.
        if (row.Expanded || row.Depth <= 1) continue;
        const auto found = dropped_.find(IdentityOf(row));
        if (found == dropped_.end()) continue;
        if (!fw::fsys::IsSameItem(found->second.identity, row.GetNativeFileRecord()->Identity(), false)) continue;
        row.Expanded = true;
        reopened.push_back({mPics[i], std::move(found->second.open), std::move(found->second.selected)});
        dropped_.erase(found);
    }
}

void cFolderLister::KeepWatchesToOpenRows()
{
    std::map<FolderKey, int32_t> open;
    for (int32_t i = 0; i <= ListCount(); ++i)
        if (mPics[i]->Expanded) open.emplace(IdentityOf(*mPics[i]), i);
    for (auto it = watches_.begin(); it != watches_.end();)
        it = open.count(it->first) ? std::next(it) : watches_.erase(it);
    // A row whose first listing is still to come keeps the watch its listing began with.
    for (const auto& [key, row] : open) Watch(row);
}

void cFolderLister::LookThen(std::function<void()> look, std::function<void()> then)
{
    if (closed_) return;
    const uint64_t number = ++readsBegun_;
    looks_.insert(number);
    ReadThen<bool>(
        [look = std::move(look)] {
            look();
            return true;
        },
        [this, number, then = std::move(then)](bool) {
            if (looks_.erase(number) == 0 || closed_) return;
            then();
        });
}

Ref<FolderItem> cFolderLister::InputFileOf(DragPic& row, bool)
{
    const auto record = row.GetNativeFileRecord();
    return record ? FolderItem::FromPath(record->RecordedPath()) : nullptr;
}

void cFolderLister::FollowFolder(const Ref<FolderItem>& folder)
{
    if (!folder || closed_) return;
    // The open rows that show the folder's path are read again; only a folder no open row
    // shows by that path is looked at on a worker for its identity.
    std::vector<FolderKey> shown;
    for (int32_t i = RowShowingPath(0, folder->NativePath()); i >= 0; i = RowShowingPath(i + 1, folder->NativePath()))
        if (mPics[i]->Expanded) shown.push_back(IdentityOf(*mPics[i]));
    if (!shown.empty()) {
        ReadOpenRows(shown);
        return;
    }
    // Numbered now, so that whoever waits for the reads asked for so far waits for this one.
    const uint64_t number = ++readsBegun_;
    looks_.insert(number);
    ReadThen<std::optional<FolderKey>>(
        [path = folder->NativePath()]() -> std::optional<FolderKey> {
            const fsys::Stat st = fsys::StatPath(path, false);
            if (!st.ok) return std::nullopt;
            return FolderKey{st.dev, st.ino};
        },
        [this, number](std::optional<FolderKey> key) {
            if (looks_.erase(number) == 0 || closed_) return;
            if (key) ReadOpenRows({*key}, number);
        });
}

void cFolderLister::FollowAllFolders()
{
    std::vector<FolderKey> open;
    for (int32_t i = 0; i <= ListCount(); ++i)
        if (mPics[i]->Expanded) open.push_back(IdentityOf(*mPics[i]));
    ReadOpenRows(open);
}

void cFolderLister::Expanded(int32_t row, bool value)
{
    if (row < 0) return;
    WaitCursorOff noWait;
    const bool wasNoUpdate = NoUpdate;
    try {
        auto item = Item(row);
        if (!item || item->Expanded == value) return;
        if (value) {
            item->Expanded = true;
            ExpandRow(row);
        } else {
            Collapse(row);
        }
    } catch (const ThreadEndException&) {
        NoUpdate = wasNoUpdate;
        throw;   // a thread that is ending must end
    } catch (const std::exception&) {
        // The rows stay as far as the change got; the view draws again.
        NoUpdate = wasNoUpdate;
        Beep();
    }
}

void cFolderLister::Collapse(int32_t row)
{
    {
        NoUpdateRaised frozen(*this);
        const int32_t depth = mPics[row]->Depth;
        std::string open;
        int32_t end = row + 1;
        for (; end <= ListCount() && mPics[end]->Depth > depth; ++end) {
            DragPic& below = *mPics[end];
            if (below.Expanded)
                if (const uint64_t inode = FolderInode(below)) open += std::to_string(inode) + ",";
            if (below.Selected) ListIndex(-1);
        }
        // A row whose rows are still to come keeps what it remembered for them.
        if (end > row + 1) mPics[row]->SubDirs = open;
        RemoveFiles(row + 1, end);
        mPics[row]->Expanded = false;
        KeepWatchesToOpenRows();
    }
    if (SelCount() == 0 && !NoUpdate) {
        ListIndex(row);
        mChange(InputFileOf(*mPics[row], false));
    }
    Update();
}

int32_t cFolderLister::OpenPathTo(const Ref<FolderItem>& folder, bool expandFolder)
{
    PathOpening opening;
    opening.number = ++openingsBegun_;
    opening.expandFolder = expandFolder;
    NoteChoice(opening);
    // A row that shows the folder already is all the path needs; else a worker looks at the
    // folders on the way down.
    if (const int32_t shown = folder ? RowShowingPath(0, folder->NativePath()) : -1; shown >= 0) {
        opening.chain.push_back({folder, IdentityOf(*mPics[shown])});
        opening.left = 1;
        opening.start = shown;
    }
    opening.resolving = opening.chain.empty() && folder;
    const uint64_t number = opening.number;
    opening_ = std::move(opening);
    if (opening_->resolving)
        ReadThen<std::vector<Level>>(
            [folder] { return LevelsOf(folder); },
            [this, number](std::vector<Level> levels) { OpenPathLevels(number, std::move(levels)); });
    return GoOnOpeningPath();
}

std::vector<cFolderLister::Level> cFolderLister::LevelsOf(const Ref<FolderItem>& folder)
{
    // As the rows were listed: a link is itself, not what it leads to.
    std::vector<Level> levels;
    for (auto f = folder; f; f = f->Parent()) {
        const fsys::Stat st = fsys::StatPath(f->NativePath(), false);
        if (!st.ok) break;
        levels.push_back({f, {st.dev, st.ino}});
    }
    return levels;
}

void cFolderLister::OpenPathLevels(uint64_t number, std::vector<Level> levels)
{
    if (closed_ || !opening_ || opening_->number != number) return;
    // The selection changed while the levels were looked at: the user moved on.
    if (ChoseAnother(*opening_)) {
        const bool drawsNext = OpeningDrawsNext();
        opening_.reset();
        // The rows that came meanwhile were left for this step to draw.
        if (drawsNext) Update();
        return;
    }
    opening_->resolving = false;
    opening_->chain = std::move(levels);
    opening_->left = opening_->chain.size();
    GoOnOpeningPath();
}

int32_t cFolderLister::GoOnOpeningPath()
{
    // Not again from a read that comes in while a step expands a row: that step goes on itself.
    if (!opening_ || openingStep_) return -1;
    // The levels, or the roots they are looked for in, are still to come: nothing to step or draw.
    if (opening_->resolving || roots_.number != 0) return -1;
    openingStep_ = true;
    const bool redraw = opening_->expandFolder;
    int32_t found = -1;
    {
        NoUpdateRaised frozen(*this);
        try {
            found = StepOpeningPath();
        } catch (...) {
            openingStep_ = false;
            throw;
        }
        openingStep_ = false;
    }
    if (redraw) Update();
    return found;
}

int32_t cFolderLister::StepOpeningPath()
{
    PathOpening& o = *opening_;
    // The levels, or the roots they are looked for in, are still to come.
    if (o.resolving || roots_.number != 0) return -1;
    if (WaitsForFormerPlace()) return -1;
    if (o.waitingOn) {
        const int32_t at = OpenRowOf(o.waitingOn);
        if (at >= 0 && ReadUnderWay(IdentityOf(*mPics[at]))) return -1;
        const Ref<FastFolderItem> read = o.waitingOn;
        o.waitingOn = nullptr;
        // Closed or gone meanwhile: the user moved on.
        if (at < 0) {
            opening_.reset();
            return -1;
        }
        o.start = at;
        o.above = read;
        if (o.left == 0) return EndOpeningPath(at);
    }
    while (o.left > 0) {
        const size_t k = o.left - 1;
        const int32_t found = RowOfFolder(o.start, o.chain[k].key);
        if (found < 0) {
            if (!o.reread && o.above) {
                o.reread = true;
                if (const int32_t at = OpenRowOf(o.above); at >= 0) {
                    const FolderKey key = IdentityOf(*mPics[at]);
                    ReadOpenRows({key});
                    if (ReadUnderWay(key)) {
                        o.waitingOn = o.above;
                        NoteChoice(o);
                        return -1;
                    }
                }
            }
            // No row for this level: none for the levels below it either, and no row to read again.
            --o.left;
            o.reread = false;
            o.above = nullptr;
            continue;
        }
        --o.left;
        o.reread = false;
        if (k == 0 && !o.expandFolder) return EndOpeningPath(found);
        const Ref<FastFolderItem> record = mPics[found]->GetNativeFileRecord();
        const FolderKey key = IdentityOf(*mPics[found]);
        const uint64_t mine = o.number;
        // A folder whose open row went a moment ago (moved here) opens as that row was.
        if (!Expanded(found)) RowPutIn(found);
        if (!Expanded(found)) Expanded(found, true);
        // The owner's handler may have begun another opening.
        if (!opening_ || opening_->number != mine) return -1;
        if (ReadUnderWay(key)) {
            o.waitingOn = record;
            NoteChoice(o);
            return -1;
        }
        // Opening a row may let the rows move: the row is looked for again.
        o.start = RowOf(record);
        if (o.start < 0) return EndOpeningPath(-1);
        o.above = record;
        if (k == 0) return EndOpeningPath(o.start);
    }
    return EndOpeningPath(-1);
}

bool cFolderLister::WaitsForFormerPlace()
{
    PathOpening& o = *opening_;
    if (!o.formerLooked) {
        o.formerLooked = true;
        // A row of a folder of the path at another path than the path's shows where the folder
        // was before a move the tree has not read yet (of the folder or of one above it). Opened
        // now, the folder's row would find that row still open, and what the user opened below
        // it would not come along once it goes: the rows above the ones left behind are read
        // first.
        std::vector<bool> former(static_cast<size_t>(ListCount() + 1), false);
        for (int32_t i = 0; i <= ListCount(); ++i) {
            const auto record = mPics[i]->GetNativeFileRecord();
            const FolderKey key = IdentityOf(*mPics[i]);
            for (const Level& level : o.chain)
                if (record && level.key == key && record->RecordedPath() != level.folder->NativePath()) {
                    former[i] = true;
                    break;
                }
        }
        std::vector<FolderKey> holding;
        for (int32_t i = 0; i <= ListCount(); ++i) {
            if (!former[i]) continue;
            const int32_t above = RowAbove(i);
            if (above < 0 || former[above]) continue;
            const FolderKey key = IdentityOf(*mPics[above]);
            if (std::find(holding.begin(), holding.end(), key) != holding.end()) continue;
            holding.push_back(key);
            o.former.push_back(mPics[above]->GetNativeFileRecord());
        }
        ReadOpenRows(holding);
    }
    if (o.former.empty()) return false;
    std::erase_if(o.former, [this](const Ref<FastFolderItem>& record) {
        const int32_t at = OpenRowOf(record);
        return at < 0 || !ReadUnderWay(IdentityOf(*mPics[at]));
    });
    if (!o.former.empty()) return true;
    // Rows came and went meanwhile: a target shown already is looked for where it shows now.
    if (o.chain.size() == 1) o.start = std::max(0, RowShowingPath(0, o.chain.front().folder->NativePath()));
    return false;
}

int32_t cFolderLister::EndOpeningPath(int32_t row)
{
    const bool expandFolder = opening_->expandFolder;
    opening_.reset();
    ListIndex(row);
    if (!expandFolder && row >= 0) mPics[row]->Expanded = true;
    return row;
}

void cFolderLister::NoteChoice(PathOpening& o) const
{
    o.selected = SelectedFolder();
    o.selectedRow = o.selected ? mPics[ListIndex()]->GetNativeFileRecord() : nullptr;
}

bool cFolderLister::ChoseAnother(const PathOpening& o) const
{
    const auto now = SelectedFolder();
    if (now == o.selected) return false;
    // The chosen row went (its folder moved, or went): nobody chose.
    return now || !o.selectedRow || RowOf(o.selectedRow) >= 0;
}

std::optional<cFolderLister::FolderKey> cFolderLister::SelectedFolder() const
{
    const int32_t at = ListIndex();
    if (at < 0 || at > ListCount()) return std::nullopt;
    return IdentityOf(*mPics[at]);
}

void cFolderLister::ExpandParents(const Ref<FolderItem>& folder)
{
    WaitCursorOff noWait;
    OpenPathTo(folder, true);
}

int32_t cFolderLister::ExpandParentsAndSelectFolder(const Ref<FolderItem>& folder)
{
    WaitCursorOff noWait;
    return OpenPathTo(folder, false);
}

int32_t cFolderLister::FindRevItem(int32_t startRow, const Ref<FolderItem>& folder)
{
    WaitCursorOff noWait;
    for (int32_t i = std::min(startRow, ListCount()); i >= 0; --i)
        if (FileCommands::EqualMBS(folder, GetFileRef(i))) return i;
    return -1;
}

int32_t cFolderLister::FindRevItem(int32_t startRow, uint64_t device, uint64_t inode) const
{
    for (int32_t i = std::min(startRow, ListCount()); i >= 0; --i)
        if (IdentityOf(*mPics[i]) == FolderKey{device, inode}) return i;
    return -1;
}
