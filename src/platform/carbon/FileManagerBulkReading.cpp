#include "platform/carbon/FileManager.h"
#include "platform/carbon/FileManagerInternal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/fw/fsys/Fsys.h"

namespace carbon {

using namespace fw::fsys;
using namespace filemanager;

// ---- bulk reading --------------------------------------------------------------------------------

struct OpaqueFSIterator {
    int fd = -1;
    std::string path;
    uint64_t dev = 0;
    int64_t folderId = 0;
    int64_t mtimeSec = 0;
    uint32_t mtimeNsec = 0;
    std::vector<std::string> rootNames;   // of the volume roots directly inside the folder
    // One directory read's entries: their names back to back (NUL after each) in `names`,
    // so a batch costs two allocations however many entries it holds.
    struct Pending {
        uint32_t nameAt = 0, nameLen = 0;
    };
    std::string names;
    std::vector<Pending> pending;
    size_t next = 0;
    bool atEnd = false;
    int readError = 0;       // errno of a directory read that failed: not the end of the folder
    std::string entryName;   // reused for each entry's name and path: no allocation per entry
    std::string entryPath;
    int16_t vRefNum = 0;        // of `dev`
    bool noAttrs = false;       // the folder's file system keeps no extended attributes
    bool foldersOnly = false;   // entries whose directory-read type is not a folder are skipped
};

OSErr FSOpenIterator(const FSRef* container, uint32_t iteratorFlags, FSIterator* iterator)
{
    if (!iterator) return paramErr;
    *iterator = nullptr;
    if (iteratorFlags != kFSIterateFlat) return errFSOperationNotSupported;
    std::string path;
    Stat st;
    OSErr err = ResolveRef(container, path, st);
    if (err) return err;
    if (!st.IsDir()) return errFSNotAFolder;
    int fd = OpenDirectory(path);
    if (fd < 0) return ErrnoToOSErr(errno);
    auto* it = new OpaqueFSIterator;
    it->fd = fd;
    it->path = path;
    it->dev = st.dev;
    it->folderId = NodeID64(st, IsMountPoint(path));
    it->mtimeSec = st.mtimeSec;
    it->mtimeNsec = st.mtimeNsec;
    // Looked up once for the folder: which of its entries are volume roots.
    for (const std::string& root : VolumeRoots())
        if (root != path && ParentPath(root) == path) it->rootNames.push_back(BaseName(root));
    it->vRefNum = VRefNumForDevice(st.dev);
    // Asked with a read, not a listing: some file systems read attributes they cannot list.
    it->noAttrs = ::fgetxattr(fd, kFinderInfoAttr, nullptr, 0) < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP);
    RememberFolder(st.dev, it->folderId, path);
    *iterator = it;
    return noErr;
}

OSErr FSCloseIterator(FSIterator iterator)
{
    if (!iterator) return errFSIteratorNotFound;
    ::close(iterator->fd);
    delete iterator;
    return noErr;
}

namespace {
// One more batch of directory entries, of at least `atLeast` names unless the folder ends
// first; False when no name was left or the read failed (`readError` tells which).
bool ReadBatch(OpaqueFSIterator* it, size_t atLeast = 1)
{
    it->pending.clear();
    it->names.clear();
    it->next = 0;
    const auto buffer = std::make_unique_for_overwrite<EntryBuffer>();   // not cleared: the read fills it
    while (it->pending.size() < atLeast) {
        long n = ReadEntryBatch(it->fd, *buffer, [&](const RawEntry& e) {
            if (it->foldersOnly && e.type != DT_DIR && e.type != DT_UNKNOWN) return;
            it->pending.push_back({static_cast<uint32_t>(it->names.size()), static_cast<uint32_t>(e.name.size())});
            it->names.append(e.name);
            it->names.push_back('\0');
        });
        if (n <= 0) {
            it->atEnd = true;
            if (n < 0) it->readError = static_cast<int>(-n);
            break;
        }
    }
    return !it->pending.empty();
}
}   // namespace

namespace {

AttrNameListing& AttrNameListingNow()
{
    static AttrNameListing listing;
    return listing;
}

bool ListHas(const char* list, size_t size, const char* name)
{
    const size_t len = std::strlen(name) + 1;   // with its NUL
    for (size_t off = 0; off < size;) {
        const char* entry = list + off;
        const size_t n = ::strnlen(entry, size - off) + 1;
        if (n == len && std::memcmp(entry, name, len) == 0) return true;
        off += n;
    }
    return false;
}

// Which Finder attributes the entry may have. Anything unexpected (a list too long for
// the buffer, a failed listing) leaves both to be read as a single-item read would.
AttrHint ProbeAttrs(const OpaqueFSIterator* it, int dirfd, const std::string& name, const std::string& path,
                    const Stat& st, FSCatalogInfoBitmap which)
{
    const bool wantFinderInfo = (which & (kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo)) && !st.IsLink();
    const bool wantRsrc = (which & kFSCatInfoRsrcSizes) && st.IsReg();
    if (!wantFinderInfo && !wantRsrc) return {};
    if (it->noAttrs && st.dev == it->dev) return {false, false};
    char list[2048];
    const AttrNameListing& listing = AttrNameListingNow();
    const ssize_t n = listing ? listing(dirfd, name.c_str(), path, list, sizeof list)
                              : fw::fsys::ListAttrNamesAt(dirfd, name.c_str(), path, list, sizeof list);
    if (n < 0) return {};
    AttrHint h;
    h.finderInfo = ListHas(list, static_cast<size_t>(n), kFinderInfoAttr);
    h.resourceFork = ListHas(list, static_cast<size_t>(n), kResourceForkAttr);
    return h;
}

// The outputs that are given for the entry `entryName` of the iterator's folder; False when
// the entry has vanished since the directory read. `path` is scratch space for the entry's
// path. Reads only what the iterator fixed when it opened, so several threads may fill
// different entries of one folder at once; `dirfd` is the folder open (the iterator's own
// or a thread's).
bool FillEntry(const OpaqueFSIterator* iterator, int dirfd, const std::string& entryName, std::string& path,
               FSCatalogInfoBitmap whichInfo, FSCatalogInfo* info, FSRef* ref, FSSpec* spec, HFSUniStr255* name,
               std::string* rawName, FSBulkEntry::Identity* identity)
{
    Stat st = StatPath(entryName, false, dirfd);
    if (!st.ok) return false;   // gone since the directory was read
    path.assign(iterator->path == "/" ? std::string_view() : std::string_view(iterator->path));
    path += '/';
    path += entryName;
    if (info) {
        const bool isRoot =
            st.IsDir() && (st.dev != iterator->dev || std::find(iterator->rootNames.begin(), iterator->rootNames.end(),
                                                                entryName) != iterator->rootNames.end());
        const AttrHint hint = ProbeAttrs(iterator, dirfd, entryName, path, st, whichInfo);
        // A subfolder is not remembered by identifier here: a listing must leave nothing
        // behind per entry, and LookupFolder finds it inside this (remembered) folder.
        FillCatalogInfo(path, st, isRoot, whichInfo, info, iterator->folderId, hint,
                        st.dev == iterator->dev ? iterator->vRefNum : int16_t(0), false);
    }
    if (ref) WriteRef(ref, path, st);
    if (spec) FillSpec(spec, st, iterator->folderId, entryName);
    if (name) NameToHFSUniStr(entryName, *name);
    if (rawName) *rawName = entryName;
    if (identity) *identity = {st.dev, st.ino};
    return true;
}

// The next entry of the iterator into whichever outputs are given. False at the end of
// the folder; entries that vanished since the directory read are passed over.
bool NextEntry(OpaqueFSIterator* iterator, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* info, FSRef* ref, FSSpec* spec,
               HFSUniStr255* name, std::string* rawName, FSBulkEntry::Identity* identity = nullptr)
{
    for (;;) {
        if (iterator->next >= iterator->pending.size()) {
            if (iterator->atEnd || !ReadBatch(iterator)) return false;
        }
        const OpaqueFSIterator::Pending& p = iterator->pending[iterator->next++];
        iterator->entryName.assign(iterator->names, p.nameAt, p.nameLen);
        if (FillEntry(iterator, iterator->fd, iterator->entryName, iterator->entryPath, whichInfo, info, ref, spec,
                      name, rawName, identity))
            return true;
    }
}

}   // namespace

OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                           bool* containerChanged, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfos,
                           FSRef* refs, FSSpec* specs, HFSUniStr255* names)
{
    if (actualObjects) *actualObjects = 0;
    if (!iterator) return errFSIteratorNotFound;
    if (!actualObjects) return paramErr;
    if (containerChanged) {
        Stat now = StatFd(iterator->fd);
        *containerChanged = now.ok && (now.mtimeSec != iterator->mtimeSec || now.mtimeNsec != iterator->mtimeNsec);
    }
    ItemCount count = 0;
    while (count < maximumObjects &&
           NextEntry(iterator, whichInfo, catalogInfos ? &catalogInfos[count] : nullptr, refs ? &refs[count] : nullptr,
                     specs ? &specs[count] : nullptr, names ? &names[count] : nullptr, nullptr))
        ++count;
    *actualObjects = count;
    if (count < maximumObjects && iterator->readError) return ErrnoToOSErr(iterator->readError);
    if (count < maximumObjects && iterator->atEnd) return errFSNoMoreItems;
    return noErr;
}

OSErr FSReadFolder(const FSRef* container, FSCatalogInfoBitmap whichInfo, std::vector<FSBulkEntry>& entries)
{
    entries.clear();
    FSIterator it = nullptr;
    OSErr err = FSOpenIterator(container, kFSIterateFlat, &it);
    if (err) return err;
    for (;;) {
        FSBulkEntry& e = entries.emplace_back();
        if (!NextEntry(it, whichInfo, &e.info, &e.ref, nullptr, nullptr, &e.name, &e.identity)) {
            entries.pop_back();
            break;
        }
    }
    err = it->readError ? ErrnoToOSErr(it->readError) : OSErr(noErr);
    FSCloseIterator(it);
    return err;
}

namespace {

// A large folder is read in batches of this many names, and each entry's status and
// attribute reads run on several threads at once: each entry waits on two or three system
// calls, and the entries do not depend on each other. The entries are still handed on in
// the order the directory read gave them, on the caller's thread.
constexpr size_t kParallelBatch = 4096;
constexpr size_t kParallelLeast = 512;   // a smaller batch is read on the caller's thread alone
constexpr size_t kSlice = 64;            // the entries one thread takes at a time
constexpr unsigned kMostReadThreads = 4;

unsigned ReadThreads()
{
    // Asked once: the answer is read from the system's files each time.
    static const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostReadThreads);
    return threads;
}

struct ReadSlot {
    FSBulkEntry entry{};
    bool ok = false;   // false: the entry vanished since the directory read
};

// The helper threads of one folder read. Started at its first large batch, they fill batch
// after batch beside the caller and end with the read: a thread started per batch costs
// more than it saves on a batch. Each opens the folder for itself, since threads reaching
// it through one open file all count that file's references.
class ReadCrew {
public:
    ReadCrew(const OpaqueFSIterator* it, FSCatalogInfoBitmap which, bool makeRefs, unsigned threads)
        : it_(it), which_(which), makeRefs_(makeRefs), threads_(threads)
    {}
    ~ReadCrew()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        for (std::thread& h : helpers_) h.join();
    }
    ReadCrew(const ReadCrew&) = delete;
    ReadCrew& operator=(const ReadCrew&) = delete;

    // `slots[i]` for each pending name i of the iterator, the caller's thread among those
    // filling them.
    void Fill(std::vector<ReadSlot>& slots)
    {
        const size_t n = it_->pending.size();
        if (slots.size() < n) slots.resize(n);
        for (; started_ + 1 < threads_; ++started_) {
            try {
                helpers_.emplace_back([this] { Serve(); });
            } catch (const std::system_error&) {
                threads_ = started_ + 1;   // no more threads to be had: fewer do the work
                break;
            }
        }
        {
            std::lock_guard<std::mutex> lock(m_);
            slots_ = &slots;
            n_ = n;
            nextSlice_ = 0;
            busy_ = static_cast<unsigned>(helpers_.size());
            ++batch_;
        }
        cv_.notify_all();
        Work(it_->fd);
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return busy_ == 0; });
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    }

private:
    void Serve()
    {
        const int fd = ::openat(it_->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        uint64_t done = 0;
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            cv_.wait(lock, [&] { return stop_ || batch_ != done; });
            if (stop_) break;
            done = batch_;
            lock.unlock();
            Work(fd >= 0 ? fd : it_->fd);
            lock.lock();
            if (--busy_ == 0) cv_.notify_all();
        }
        lock.unlock();
        if (fd >= 0) ::close(fd);
    }

    // Takes slices of the batch until none is left.
    void Work(int fd)
    {
        std::string name, path;
        try {
            for (size_t from; (from = nextSlice_.fetch_add(kSlice)) < n_;) {
                for (size_t i = from; i < std::min(n_, from + kSlice); ++i) {
                    const OpaqueFSIterator::Pending& p = it_->pending[i];
                    name.assign(it_->names, p.nameAt, p.nameLen);
                    ReadSlot& s = (*slots_)[i];
                    s.ok = FillEntry(it_, fd, name, path, which_, &s.entry.info, makeRefs_ ? &s.entry.ref : nullptr,
                                     nullptr, nullptr, &s.entry.name, &s.entry.identity);
                }
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(m_);
            if (!failure_) failure_ = std::current_exception();
            nextSlice_ = n_;
        }
    }

    const OpaqueFSIterator* it_;
    const FSCatalogInfoBitmap which_;
    const bool makeRefs_;
    unsigned threads_;
    unsigned started_ = 0;
    std::vector<std::thread> helpers_;
    std::mutex m_;
    std::condition_variable cv_;
    bool stop_ = false;
    uint64_t batch_ = 0;   // the batch being filled, counted from 1
    unsigned busy_ = 0;    // helpers still filling it
    // The batch, set while no helper is filling.
    std::vector<ReadSlot>* slots_ = nullptr;
    size_t n_ = 0;
    std::atomic<size_t> nextSlice_{0};
    std::exception_ptr failure_;
};

// The iterator's pending entries handed to `each` in their order, read on several threads
// when there are enough of them.
void HandOnPending(OpaqueFSIterator* it, FSCatalogInfoBitmap whichInfo, const std::function<void(FSBulkEntry&)>& each,
                   bool makeRefs, std::optional<ReadCrew>& crew, std::vector<ReadSlot>& slots, FSBulkEntry& e)
{
    if (ReadThreads() > 1 && it->pending.size() >= kParallelLeast) {
        if (!crew) crew.emplace(it, whichInfo, makeRefs, ReadThreads());
        crew->Fill(slots);
        for (size_t i = 0; i < it->pending.size(); ++i)
            if (slots[i].ok) each(slots[i].entry);
        return;
    }
    for (const OpaqueFSIterator::Pending& p : it->pending) {
        it->entryName.assign(it->names, p.nameAt, p.nameLen);
        if (FillEntry(it, it->fd, it->entryName, it->entryPath, whichInfo, &e.info, makeRefs ? &e.ref : nullptr,
                      nullptr, nullptr, &e.name, &e.identity))
            each(e);
    }
}

// The next at most kParallelBatch of `names` from `from` as the iterator's pending entries;
// False when none is left.
bool TakeNames(OpaqueFSIterator* it, const std::vector<std::string>& names, size_t& from)
{
    it->pending.clear();
    it->names.clear();
    it->next = 0;
    for (; from < names.size() && it->pending.size() < kParallelBatch; ++from) {
        const std::string& n = names[from];
        if (!IsValidName(n)) continue;   // names only, never a path into another folder
        it->pending.push_back({static_cast<uint32_t>(it->names.size()), static_cast<uint32_t>(n.size())});
        it->names.append(n);
        it->names.push_back('\0');
    }
    return !it->pending.empty();
}

// Opens the folder, runs `read` on the open iterator and closes it again, whatever happens.
OSErr WithIterator(const FSRef* container, const std::function<void(OpaqueFSIterator*)>& read)
{
    FSIterator it = nullptr;
    OSErr err = FSOpenIterator(container, kFSIterateFlat, &it);
    if (err) return err;
    try {
        read(it);
    } catch (...) {
        FSCloseIterator(it);
        throw;
    }
    err = it->readError ? ErrnoToOSErr(it->readError) : OSErr(noErr);
    FSCloseIterator(it);
    return err;
}

}   // namespace

OSErr FSReadFolderEach(const FSRef* container, FSCatalogInfoBitmap whichInfo,
                       const std::function<void(FSBulkEntry&)>& each, bool makeRefs, bool foldersOnly)
{
    return WithIterator(container, [&](OpaqueFSIterator* it) {
        it->foldersOnly = foldersOnly;
        FSBulkEntry e{};
        std::vector<ReadSlot> slots;
        std::optional<ReadCrew> crew;   // ends before the folder closes
        while (ReadBatch(it, kParallelBatch)) HandOnPending(it, whichInfo, each, makeRefs, crew, slots, e);
    });
}

OSErr FSReadFolderEntries(const FSRef* container, FSCatalogInfoBitmap whichInfo, const std::vector<std::string>& names,
                          const std::function<void(FSBulkEntry&)>& each, bool makeRefs)
{
    return WithIterator(container, [&](OpaqueFSIterator* it) {
        FSBulkEntry e{};
        std::vector<ReadSlot> slots;
        std::optional<ReadCrew> crew;
        for (size_t from = 0; TakeNames(it, names, from);) HandOnPending(it, whichInfo, each, makeRefs, crew, slots, e);
    });
}

void SetAttrNameListingForTesting(AttrNameListing listing) { AttrNameListingNow() = std::move(listing); }

}   // namespace carbon
