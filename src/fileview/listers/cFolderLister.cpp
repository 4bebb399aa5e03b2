#include "fileview/listers/cFolderLister.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "core/MGlobals.h"
#include "core/ToolBoxRoutines.h"
#include "fs/FastFolderItem.h"
#include "fs/FileCommands.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/SystemLog.h"
#include "platform/fw/values/Exceptions.h"

using namespace fw;

namespace {

// The row's folder as SubDirs remembers it: its whole inode number, as its record read it
// (so a folder renamed since is still named), 0 when unknown.
uint64_t FolderInode(DragPic& row) { return DragCanvas::IdentityOf(row).second; }

}   // namespace

cFolderLister::cFolderLister() { CollapseRowsWhenRemoved(); }

void cFolderLister::Closing()
{
    DragCanvas::Closing();
    watches_.clear();
    // A reader ends at its next turn, without waiting for a disk that may not answer.
    for (auto& reader : readers_) reader->Kill();
    closed_ = true;
}

void cFolderLister::ListSpecialFolder()
{
    WaitCursorOff noWait;
    {
        NoUpdateRaised frozen(*this);
        DeleteAllFiles();
        // The rows are made from what the volume list read of the mount points, which already
        // are folders that exist: one whose server went away would hold up the window.
        for (const auto& volume : fsys::MountedVolumes()) AddFile(New<FastFolderItem>(volume), 1);
        // The Trash is always the last root, even while its folder does not exist yet.
        AddFile(New<FastFolderItem>(SpecialFolder::Trash()), 1);
        watches_.clear();
        ToolBoxRoutines::TBFlushEvents();
    }
    Update();
}

void cFolderLister::ListFolder(const Ref<FolderItem>& folder, int32_t row, int32_t insert)
{
    WaitCursorOff noWait;
    auto item = Item(row);
    item->Expanded = true;
    LastClickedDp = item;
    InsertFolderContents(row, item->Depth + 1, folder, insert);
    // The read may have let the rows move.
    if (const int32_t at = RowOf(item); at >= 0) Watch(at);
    ToolBoxRoutines::TBFlushEvents();
}

void cFolderLister::Watch(int32_t row)
{
    const FolderKey key = IdentityOf(*mPics[row]);
    if (key == FolderKey{0, 0} || watches_.count(key)) return;
    const auto record = mPics[row]->GetNativeFileRecord();
    auto watch = std::make_unique<pluginkit::FolderChangedNotificationMBS>();
    if (!watch->Subscribe(record->myFile())) return;
    watch->DirectoryChanged = [this, key](int32_t, int32_t) {
        if (OpenRowOf(key) < 0) {
            watches_.erase(key);   // the row went; the watch goes with it
            return;
        }
        Follow(key);
    };
    watches_.emplace(key, std::move(watch));
}

int32_t cFolderLister::OpenRowOf(const FolderKey& key) const
{
    for (int32_t i = 0; i <= ListCount(); ++i)
        if (mPics[i]->Expanded && IdentityOf(*mPics[i]) == key) return i;
    return -1;
}

void cFolderLister::Follow(const FolderKey& key)
{
    // A change reported while a caller holds the tree is merged all the same: the caller
    // draws when it is done.
    try {
        if (!MergeOpenRows({key})) return;
        KeepWatchesToOpenRows();
    } catch (const ThreadEndException&) {
        throw;   // a thread that is ending must end
    } catch (const std::exception& e) {
        SystemLog(LogLevel::Warning, std::string("cFolderLister.Follow: ") + e.what());
    }
    if (!closed_) Update();
}

bool cFolderLister::MergeOpenRows(const std::vector<FolderKey>& keys)
{
    struct Read {
        FolderKey key;
        uint64_t number = 0;
        Ref<FastFolderItem> record;   // the row's when the read began
    };
    std::vector<Read> reads;
    auto where = std::make_shared<std::vector<DragPic::Whereabouts>>();
    for (const auto& key : keys) {
        const int32_t row = OpenRowOf(key);
        const auto record = row >= 0 ? mPics[row]->GetNativeFileRecord() : nullptr;
        if (!record) continue;
        reads.push_back({key, reads_[key] = ++readsBegun_, record});
        // The row's folder found again by its identity, as a rename leaves it.
        where->push_back(DragPic::WhereaboutsOf(*record));
    }
    if (reads.empty()) return true;

    // The worker gets only copies: the rows and their records stay the tree's.
    auto read = std::make_shared<std::vector<FolderRows>>(reads.size());
    const bool showInvisibles = MGlobals::ShowInvisibles;
    const std::shared_ptr<RectControl> keep = weak_from_this().lock();
    RunOnWorkerThread([where, read, showInvisibles] {
        for (size_t i = 0; i < where->size(); ++i) {
            try {
                (*read)[i] = ReadFolderRows(DragPic::Locate((*where)[i]), showInvisibles);
            } catch (...) {
                (*read)[i] = FolderRows{};   // not read: that row stays as it is
            }
        }
    });
    if (closed_) return false;

    // Events ran meanwhile: rows may have moved, closed or been read again.
    std::vector<RenamedRow> renamed;
    {
        NoUpdateRaised frozen(*this);
        for (size_t i = 0; i < reads.size(); ++i) {
            const auto latest = reads_.find(reads[i].key);
            if (latest == reads_.end() || latest->second != reads[i].number) continue;   // a newer read merges
            reads_.erase(latest);
            const int32_t row = OpenRowOf(reads[i].key);
            if (row < 0 || mPics[row]->GetNativeFileRecord() != reads[i].record) continue;
            // A folder whose rows are still to come back after a rename is read again whole.
            if (relists_.count(reads[i].key)) {
                renamed.push_back({mPics[row], {}, {}});
                continue;
            }
            for (auto& r : MergeFolderRows(row, std::move((*read)[i]))) renamed.push_back(std::move(r));
        }
    }
    RelistRenamedRows(renamed);
    return true;
}

void cFolderLister::RelistRenamedRows(const std::vector<RenamedRow>& renamed)
{
    std::vector<OpenFoldersReader::Folder> folders;
    for (const auto& r : renamed) {
        const auto record = r.row->GetNativeFileRecord();
        if (!record) continue;
        const FolderKey key = IdentityOf(*r.row);
        // A folder renamed again before its rows came back brings them back from this read.
        Relist& relist = relists_[key];
        relist.number = ++readsBegun_;
        relist.record = record;
        relist.open.insert(relist.open.end(), r.open.begin(), r.open.end());
        relist.selected.insert(relist.selected.end(), r.selected.begin(), r.selected.end());
        folders.push_back({key, relist.number, DragPic::WhereaboutsOf(*record), relist.open});
    }
    if (folders.empty()) return;
    std::erase_if(readers_, [](const auto& reader) { return reader->State() == fw::Thread::NotRunning; });
    readers_.push_back(std::make_unique<OpenFoldersReader>(*this, std::move(folders), MGlobals::ShowInvisibles));
    readers_.back()->Run();
}

void cFolderLister::OpenFoldersRead(const std::vector<OpenFoldersReader::Folder>& folders,
                                    std::vector<OpenFolderRows> read)
{
    if (closed_) return;
    try {
        NoUpdateRaised frozen(*this);
        for (size_t i = 0; i < folders.size(); ++i) {
            const auto latest = relists_.find(folders[i].key);
            if (latest == relists_.end() || latest->second.number != folders[i].number)
                continue;   // a newer read lists it
            const Relist relist = std::move(latest->second);
            relists_.erase(latest);
            const int32_t row = OpenRowOf(folders[i].key);
            if (row < 0 || mPics[row]->GetNativeFileRecord() != relist.record) continue;
            ListOpenFolders(row, std::move(read[i]), relist.selected);
        }
        KeepWatchesToOpenRows();
    } catch (const ThreadEndException&) {
        throw;   // a thread that is ending must end
    } catch (const std::exception& e) {
        SystemLog(LogLevel::Warning, std::string("cFolderLister.OpenFoldersRead: ") + e.what());
    }
    Update();
}

void cFolderLister::KeepWatchesToOpenRows()
{
    std::map<FolderKey, int32_t> open;
    for (int32_t i = 0; i <= ListCount(); ++i)
        if (mPics[i]->Expanded) open.emplace(IdentityOf(*mPics[i]), i);
    for (auto it = watches_.begin(); it != watches_.end();)
        it = open.count(it->first) ? std::next(it) : watches_.erase(it);
    for (const auto& [key, row] : open) Watch(row);
}

void cFolderLister::FollowFolder(const Ref<FolderItem>& folder)
{
    if (!FileCommands::FileIsOK(folder)) return;
    const FolderKey key{folder->DeviceNumber(), folder->InodeNumber()};
    if (OpenRowOf(key) >= 0) Follow(key);
}

void cFolderLister::FollowAllFolders()
{
    {
        NoUpdateRaised frozen(*this);
        std::vector<FolderKey> open;
        for (int32_t i = 0; i <= ListCount(); ++i)
            if (mPics[i]->Expanded) open.push_back(IdentityOf(*mPics[i]));
        if (!MergeOpenRows(open)) return;
        KeepWatchesToOpenRows();
    }
    Update();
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
        mPics[row]->SubDirs = open;
        RemoveFiles(row + 1, end);
        mPics[row]->Expanded = false;
        KeepWatchesToOpenRows();
    }
    if (SelCount() == 0 && !NoUpdate) {
        ListIndex(row);
        mChange(GetFileRef(row));
    }
    Update();
}

int32_t cFolderLister::OpenPathTo(const Ref<FolderItem>& folder, bool expandFolder)
{
    if (!FileCommands::FileIsOK(folder)) return -1;
    std::vector<Ref<FolderItem>> chain;   // the folder first, its volume's root last
    for (auto f = folder; f && f->Exists(); f = f->Parent()) chain.push_back(f);

    int32_t start = 0;
    for (size_t k = chain.size(); k-- > 0;) {
        const int32_t found = FindFileInList(start, chain[k]);
        if (found < 0) continue;
        if (k == 0 && !expandFolder) return found;
        const Ref<DragPic> row = mPics[found];
        if (!Expanded(found)) Expanded(found, true);
        // Opening a row lets events through: a change merged meanwhile for a folder above
        // may have moved the rows, so the row is looked for again.
        start = RowOf(row);
        if (start < 0) return -1;
        if (k == 0) return start;
    }
    return -1;
}

void cFolderLister::ExpandParents(const Ref<FolderItem>& folder)
{
    WaitCursorOff noWait;
    {
        NoUpdateRaised frozen(*this);
        ListIndex(OpenPathTo(folder, true));
    }
    Update();
}

int32_t cFolderLister::ExpandParentsAndSelectFolder(const Ref<FolderItem>& folder)
{
    WaitCursorOff noWait;
    NoUpdateRaised frozen(*this);
    const int32_t found = OpenPathTo(folder, false);
    ListIndex(found);
    if (found >= 0) mPics[found]->Expanded = true;
    return found;
}

int32_t cFolderLister::FindRevItem(int32_t startRow, const Ref<FolderItem>& folder)
{
    WaitCursorOff noWait;
    for (int32_t i = std::min(startRow, ListCount()); i >= 0; --i)
        if (FileCommands::EqualMBS(folder, GetFileRef(i))) return i;
    return -1;
}
