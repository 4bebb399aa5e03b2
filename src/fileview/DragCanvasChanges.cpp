// The file view following changes of the folder it lists, and its hooks around the listing
// and the background threads.
#include <algorithm>
#include <cerrno>
#include <exception>
#include <functional>
#include <string_view>
#include <utility>
#include <unordered_map>
#include <vector>

#include "core/MGlobals.h"
#include "fileview/DragCanvas.h"
#include "fs/FileCommands.h"
#include "fs/FileList.h"
#include "fs/FolderLook.h"
#include "platform/fw/fsys/Directory.h"
#include "platform/fw/fsys/ItemRecords.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/pluginkit/FolderChangedNotificationMBS.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/SystemLog.h"
#include "platform/fw/values/Date.h"
#include "platform/fw/values/Exceptions.h"

using namespace fw;

namespace {

using NodeKey = carbon::FSBulkEntry::Identity;

struct NodeKeyHash {
    size_t operator()(const NodeKey& k) const
    {
        const uint64_t h = (k.ino ^ (k.dev << 32 | k.dev >> 32)) * 0x9E3779B97F4A7C15ULL;
        return static_cast<size_t>(h ^ (h >> 29));
    }
};
struct NodeKeyEqual {
    bool operator()(const NodeKey& a, const NodeKey& b) const { return a.dev == b.dev && a.ino == b.ino; }
};

bool IsZero(const NodeKey& k) { return k.dev == 0 && k.ino == 0; }

// The folder's list of hidden names, whose lines hide entries.
const std::string kHiddenList = ".hidden";

// Whether a row showing `shown` would show `read` the same: dates, size and flags.
bool SameInformation(const FastFolderItem& shown, const FastFolderItem& read)
{
    return shown.ModificationSeconds == read.ModificationSeconds && shown.CreationSeconds == read.CreationSeconds &&
           shown.FileSize == read.FileSize && shown.Directory == read.Directory && shown.Package == read.Package &&
           shown.Visible == read.Visible && shown.Alias == read.Alias;
}

}   // namespace

std::string DragCanvas::ListingHiddenNames(const Ref<FolderItem>& folder)
{
    // Entries named in a folder's ".hidden" already carry the invisible flag from the read;
    // the volume root's list is asked for as the listing always did.
    return ListingHiddenNames(folder, FileCommands::IsVolume(folder));
}

std::string DragCanvas::ListingHiddenNames(const Ref<FolderItem>& folder, bool volume)
{
    return volume ? FileCommands::GetInvisibleFileNames(folder) : std::string();
}

bool DragCanvas::IsShown(const Ref<FastFolderItem>& record, const std::string& hiddenNames, bool showInvisibles)
{
    return showInvisibles || !FileCommands::IsInvisibleFile(record, hiddenNames);
}

std::function<bool(const std::string&, const DragCanvas::Identity&)> DragCanvas::KeptOutByCut()
{
    std::unordered_map<std::string, Identity> cut;
    for (int64_t i = 0; i <= MGlobals::CutOutOfView.Ubound(); ++i) {
        const auto& record = MGlobals::CutOutOfView[i];
        Identity identity;
        if (record && record->RecordedIdentity(identity.first, identity.second))
            cut.emplace(record->RecordedPath(), identity);
    }
    if (cut.empty()) return [](const std::string&, const Identity&) { return false; };
    return [cut = std::move(cut)](const std::string& path, const Identity& identity) {
        const auto found = cut.find(path);
        return found != cut.end() && found->second == identity;
    };
}

void DragCanvas::FolderChanged(const Ref<FolderItem>& folder) { FolderChanged(folder, {}); }

void DragCanvas::FolderChanged(const Ref<FolderItem>& folder, pluginkit::ChangedEntries reread)
{
    if (merge_.running) {
        merge_.again = true;
        merge_.reread.Add(reread);
        return;
    }
    // A handler run during a read may close the window and let go of the view.
    const std::shared_ptr<RectControl> keep = weak_from_this().lock();
    struct Running {
        MergeState& m;
        ~Running() { m.running = false; }
    } running{merge_};
    merge_.running = true;
    // Another program's change must not interrupt the user: a failure is only logged.
    try {
        Ref<FolderItem> told = folder;
        const uint64_t listing = ListingNumber();
        // The entries read by the merges so far: a change told meanwhile that they saw already
        // (a burst told to this view while it merged at a caller's notice) is not read again.
        std::unordered_map<std::string, uint64_t> read;
        for (;;) {
            merge_.again = false;
            merge_.reread = {};
            std::erase_if(reread.names, [&read](const auto& heard) {
                const auto seen = read.find(heard.first);
                return heard.second != 0 && seen != read.end() && seen->second >= heard.second;
            });
            // A merge that has to begin again still owes the entries it was to read.
            if (!MergeFolder(told, reread, read)) {
                merge_.again = true;
                merge_.reread.Add(reread);
            }
            // A listing begun meanwhile reads the folder whole, and takes up its changes itself.
            if (!merge_.again || closed_ || ListingNumber() != listing) break;
            // What was told meanwhile is the view's own folder.
            told = nullptr;
            reread = std::exchange(merge_.reread, {});
        }
    } catch (const std::exception& e) {
        SystemLog(LogLevel::Warning, std::string("DragCanvas.FolderChanged: ") + e.what());
    }
}

bool DragCanvas::MergeFolder(const Ref<FolderItem>& told, const pluginkit::ChangedEntries& reread,
                             std::unordered_map<std::string, uint64_t>& read)
{
    // The folder is looked at and read on workers while the window takes input; nothing of
    // the view changes until the reads are in. A newer listing or a closed window makes them
    // add nothing.
    const uint64_t listing = ListingNumber();
    const auto stale = [this, listing] { return closed_ || ListingNumber() != listing; };
    struct Head {
        bool ours = false, other = false;
        Ref<FolderItem> folder;
        std::vector<fsys::DirEntry> entries;
        fsys::Stat self;
        int err = 0;
    };
    const Head head = ReadOnWorker<Head>(
        [told = told ? FolderItem::FromPath(told->NativePath()) : nullptr, own = RecordCopy(Folder)] {
            Head h;
            const Ref<FolderItem> folder = FileCommands::ResolveAlias(own);
            if (!FileCommands::FileIsOK(folder) || (told && !FileCommands::FileIsOK(told))) return h;
            if (told && !FileCommands::EqualMBS(told, folder)) {
                h.other = true;
                return h;
            }
            h.ours = true;
            h.folder = folder;
            // Names and inodes only: the entries the view already shows need no status read.
            if (!fsys::ReadDirectory(folder->NativePath(), h.entries)) {
                h.err = errno;
                return h;
            }
            h.self = fsys::StatPath(folder->NativePath(), true);
            if (!h.self.ok) h.err = h.self.err;
            return h;
        });
    if (stale()) return true;
    if (head.other) Beep();
    if (!head.ours) return true;
    const Ref<FolderItem>& folder = head.folder;
    const std::string path = folder->NativePath();
    if (head.err != 0) throw RuntimeException("cannot read " + path + ": " + std::to_string(head.err), head.err);
    const std::vector<fsys::DirEntry>& entries = head.entries;
    const fsys::Stat& self = head.self;
    // The rows as the reads began: a view changed meanwhile is merged again.
    std::vector<Ref<FastFolderItem>> rowsRead;
    rowsRead.reserve(static_cast<size_t>(ListCount() + 1));
    for (int32_t i = 0; i <= ListCount(); ++i) rowsRead.push_back(mPics[i]->GetNativeFileRecord());

    // The items by identity; the names of one file (hard links) chain through nextSame.
    const int32_t count = ListCount() + 1;
    std::unordered_map<NodeKey, int32_t, NodeKeyHash, NodeKeyEqual> firstWith;
    firstWith.reserve(static_cast<size_t>(count));
    std::vector<int32_t> nextSame(static_cast<size_t>(count), -1);
    std::vector<char> present(static_cast<size_t>(count), 0);
    for (int32_t i = 0; i < count; ++i) {
        auto rec = mPics[i]->GetNativeFileRecord();
        const NodeKey key = rec ? rec->NodeKey() : NodeKey{};
        if (IsZero(key)) {
            present[i] = 1;   // nothing to match it by: left as it is
            continue;
        }
        auto [at, added] = firstWith.emplace(key, i);
        if (!added) {
            nextSame[i] = at->second;
            at->second = i;
        }
    }
    // The first item of that identity not matched yet, with that name when `name` is given.
    auto unmatched = [&](const NodeKey& key, const std::string* name) {
        auto at = firstWith.find(key);
        for (int32_t i = at == firstWith.end() ? -1 : at->second; i >= 0; i = nextSame[i])
            if (!present[i] && (!name || mPics[i]->GetNativeFileRecord()->Name == *name)) return i;
        return -1;
    };
    auto known = [&](const NodeKey& key) { return firstWith.count(key) != 0; };

    // First every entry the view shows under its own name; then the rest, looked at closer:
    // a mount point's directory entry carries the inode below the mount, and some file
    // systems give directory entries inodes of their own. An item whose identity is found
    // under another name was renamed (or its inode reused): the new name takes its place
    // and what stood with it. A shown entry the change named is read again: it may have been
    // written to, or deleted and made again under its name with the inode it freed.
    // A change of ".hidden" may show or hide any entry.
    const bool rereadAll = reread.all || reread.Names(kHiddenList);
    std::vector<const fsys::DirEntry*> rest;
    std::unordered_map<std::string_view, int32_t> shownRow;   // entries shown and read again
    for (const auto& e : entries) {
        const int32_t i = unmatched({self.dev, e.ino}, &e.name);
        if (i >= 0) {
            present[i] = 1;
            if (!rereadAll && !reread.Names(e.name)) continue;
            shownRow.emplace(e.name, i);
        }
        rest.push_back(&e);
    }
    // The entries left are read as a listing reads them: one read of the folder for all of
    // them, the entries' own reads on several threads.
    std::vector<std::string> restNames;
    restNames.reserve(rest.size());
    for (const fsys::DirEntry* e : rest) restNames.push_back(e->name);
    // What the watch has heard of the folder up to the reads below, which see all of it.
    const uint64_t mark = restNames.empty() ? 0 : pluginkit::FolderChangedNotificationMBS::ChangeMark(path);
    struct Body {
        std::vector<Ref<FastFolderItem>> records;
        int32_t err = 0;
        std::string hiddenNames;
    };
    const Body body = ReadOnWorker<Body>([folder, restNames = std::move(restNames)] {
        Body b;
        if (!restNames.empty()) b.err = FileList::ReadEntries(folder, restNames, b.records);
        if (b.err == 0) b.hiddenNames = ListingHiddenNames(folder);
        return b;
    });
    if (stale()) return true;
    if (body.err != 0) throw RuntimeException("cannot read " + path + ": " + std::to_string(body.err), body.err);
    if (ListCount() + 1 != static_cast<int32_t>(rowsRead.size())) return false;
    for (int32_t i = 0; i <= ListCount(); ++i)
        if (mPics[i]->GetNativeFileRecord() != rowsRead[static_cast<size_t>(i)]) return false;
    if (mark != 0)
        for (const Ref<FastFolderItem>& rec : body.records) read[rec->Name] = mark;
    const std::vector<Ref<FastFolderItem>>& records = body.records;
    std::unordered_map<std::string_view, uint64_t> listedIno;
    listedIno.reserve(rest.size());
    for (const fsys::DirEntry* e : rest) listedIno.emplace(e->name, e->ino);

    const std::string& hiddenNames = body.hiddenNames;
    const auto keptOut = KeptOutByCut();
    std::vector<Ref<DragPic>> added;
    std::vector<char> newFolder;   // per added item: a folder the view did not show before
    std::vector<int32_t> outdated;
    // The new item takes what travelled with the old one (selection, size so far, thumbnail).
    auto carryOver = [&](DragPic& item, int32_t from, const Ref<FastFolderItem>& rec) {
        const DragPic& old = *mPics[from];
        item.AssignContents(old);
        item.FileRecord(rec);
        item.FileSize = rec->Directory ? old.FileSize : rec->FileSize;
        item.NotHasFocus = old.NotHasFocus;
    };
    std::vector<char> foundElsewhere(static_cast<size_t>(count), 0);   // rows whose item another name has now
    for (const Ref<FastFolderItem>& rec : records) {
        if (const auto at = shownRow.find(rec->Name); at != shownRow.end()) {
            const int32_t i = at->second;
            const auto shown = mPics[i]->GetNativeFileRecord();
            if (SameInformation(*shown, *rec) && NodeKeyEqual{}(shown->NodeKey(), rec->NodeKey())) continue;
            // Dropped and merged in again: a changed date or size may move it in the order.
            outdated.push_back(i);
            if (!IsShown(rec, hiddenNames, MGlobals::ShowInvisibles)) continue;
            auto item = New<DragPic>(rec);
            // Another item given the inode the shown one freed takes only what the name carries.
            if (fsys::IsSameItem(shown->Identity(), rec->Identity(), false)) carryOver(*item, i, rec);
            added.push_back(item);
            newFolder.push_back(0);
            continue;
        }
        NodeKey key{self.dev, listedIno.at(rec->Name)};
        if (!known(key)) {
            key = rec->NodeKey();
            const int32_t same = unmatched(key, &rec->Name);
            if (same >= 0) {
                present[same] = 1;
                continue;
            }
        }
        if (IsZero(rec->NodeKey())) continue;
        int32_t renamed = unmatched(key, nullptr);
        // A new item given the inode of one that went is not that one renamed: its selection
        // stays behind.
        if (renamed >= 0 && !fsys::IsSameItem(mPics[renamed]->GetNativeFileRecord()->Identity(), rec->Identity(), true))
            renamed = -1;
        if (renamed >= 0) foundElsewhere[static_cast<size_t>(renamed)] = 1;
        if (!IsShown(rec, hiddenNames, MGlobals::ShowInvisibles)) continue;
        if (renamed < 0 && keptOut(rec->RecordedPath(), {rec->NodeKey().dev, rec->NodeKey().ino})) continue;
        auto item = New<DragPic>(rec);
        if (renamed >= 0) carryOver(*item, renamed, rec);
        added.push_back(item);
        newFolder.push_back(renamed < 0 && rec->Directory);
    }
    for (const int32_t i : outdated) present[i] = 0;
    // A chosen item that went, its identity found under no other name (a file saved by renaming
    // a new one over its name, or deleted and made again), passes its choice to the item that
    // has its name now: identity first, then the name.
    std::unordered_map<std::string_view, int32_t> chosenGone;
    for (int32_t i = 0; i < count; ++i) {
        if (present[i] || foundElsewhere[static_cast<size_t>(i)] || !mPics[i]->Selected) continue;
        // Another name of the same file (a hard link) still shown has it too.
        const NodeKey key = mPics[i]->GetNativeFileRecord()->NodeKey();
        bool linked = false;
        for (int32_t j = firstWith.at(key); j >= 0 && !linked; j = nextSame[j]) linked = present[j] != 0;
        if (!linked) chosenGone.emplace(mPics[i]->GetNativeFileRecord()->Name, i);
    }
    if (!chosenGone.empty())
        for (const Ref<DragPic>& item : added) {
            const auto at = chosenGone.find(item->GetNativeFileRecord()->Name);
            if (at == chosenGone.end() || !TakesChoiceOf(*item, *mPics[at->second])) continue;
            item->Selected = true;
            item->NotHasFocus = mPics[at->second]->NotHasFocus;
        }

    {
        NoUpdateRaised frozen(*this);
        SyncLayout();
        DropAbsent(present);
        MergeSorted(added);
        TotalFiles(static_cast<int32_t>(entries.size()) - 1);
    }
    Update();
    // The view is whole again before its owner hears of the new folders.
    for (size_t k = 0; k < added.size(); ++k)
        if (newFolder[k])
            NewDirectoryAdded(folder, FolderItem::FromPath(added[k]->GetNativeFileRecord()->RecordedPath()));
    return true;
}

bool DragCanvas::TakesChoiceOf(DragPic& now, DragPic& gone)
{
    return gone.Selected && now.GetNativeFileRecord()->Identity().kind == gone.GetNativeFileRecord()->Identity().kind;
}

void DragCanvas::MoveCell(int32_t to, int32_t from)
{
    DragPic& dest = *mPics[to];
    const DragPic& src = *mPics[from];
    dest.AssignContents(src);
    dest.FileSize = src.FileSize;   // a folder's size computed so far goes with it
    dest.Depth = src.Depth;
    dest.Expanded = src.Expanded;
    mItems.mDragging.MoveTo(mPics[from], mPics[to]);
}

void DragCanvas::DropAbsent(const std::vector<char>& present)
{
    const int32_t last = ListCount();
    int32_t kept = 0;
    for (int32_t i = 0; i <= last; ++i) {
        if (!present[i]) {
            mItems.mDragging.SelectFile(mPics[i], false, false);
            continue;
        }
        if (kept != i) MoveCell(kept, i);
        ++kept;
    }
    if (kept <= last) mItems.RemoveFiles(kept, last + 1);
}

void DragCanvas::MergeSorted(std::vector<Ref<DragPic>> fresh)
{
    if (fresh.empty()) return;
    const auto compare = ItemOrder();
    std::stable_sort(fresh.begin(), fresh.end(),
                     [&](const Ref<DragPic>& a, const Ref<DragPic>& b) { return compare(a, b) < 0; });

    // Where each new file goes: after every shown item that does not sort after it.
    const int32_t oldLast = ListCount();
    std::vector<int32_t> before(fresh.size());
    for (size_t j = 0; j < fresh.size(); ++j) {
        int32_t lo = j == 0 ? 0 : before[j - 1], hi = oldLast + 1;
        while (lo < hi) {
            const int32_t mid = lo + (hi - lo) / 2;
            if (compare(fresh[j], mPics[mid]) < 0) hi = mid;
            else lo = mid + 1;
        }
        before[j] = lo;
    }

    for (const auto& f : fresh) mItems.AddFile(f->GetNativeFileRecord(), 0);
    // From the last cell back, each cell takes the file that ends there: the shown files
    // move down past the new ones with their selection, the new ones fill the gaps.
    int32_t i = oldLast;
    for (int32_t j = static_cast<int32_t>(fresh.size()) - 1, k = ListCount(); j >= 0; --k) {
        if (i >= before[j]) {
            MoveCell(k, i--);
            continue;
        }
        const DragPic& src = *fresh[j--];
        DragPic& cell = *mPics[k];
        cell.AssignContents(src);
        cell.FileSize = src.FileSize;
        cell.Depth = 0;
        cell.Expanded = false;
        mItems.mDragging.SelectFile(mPics[k], src.Selected, false);
        cell.NotHasFocus = src.Selected && src.NotHasFocus;
    }
}

void DragCanvas::UpdateLastReloadDate() { LastReloadDate = Date().TotalSeconds(); }
