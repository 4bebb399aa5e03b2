#include "platform/carbon/FileManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <exception>

#include "platform/fw/fsys/Fsys.h"

namespace carbon {

using namespace fw::fsys;

// ---- names ----------------------------------------------------------------------------------

std::u16string NameToUniChars(const std::string& rawName) { return NameToUTF16(rawName); }

std::string UniCharsToName(const UniChar* units, UniCharCount count)
{
    if (!units) return {};
    return UTF16ToName(std::u16string(units, count));
}

std::string HFSUniStrToName(const HFSUniStr255& s)
{
    return UniCharsToName(s.unicode, std::min<uint16_t>(s.length, 255));
}

void NameToHFSUniStr(const std::string& rawName, HFSUniStr255& out)
{
    std::memset(&out, 0, sizeof out);
    std::u16string u = NameToUTF16(rawName);
    out.length = static_cast<uint16_t>(std::min<size_t>(u.size(), 255));
    std::memcpy(out.unicode, u.data(), out.length * sizeof(UniChar));
}

// ---- reference blocks ---------------------------------------------------------------------------
//
// Block layout: "TVFR" at 0, flags at 4, the item's kind at 5, st_dev at 8, st_ino at 16,
// the path table's token at 24, the birth and modification stamps at 32 and 40; the rest
// stays zero. The path table keeps the last path each identity was seen at; a reference
// whose path no longer holds its item is looked for in the same folder (renamed in place)
// before it is given up. Linux hands a freed inode to the next new item at once, so an
// item counts as the referenced one only by the item-record rule (IsSameItem): same kind
// and birth time, and found elsewhere the same modification time where there is no birth
// time. A reference without a kind (made from a listing's device and inode alone) compares
// device and inode.

namespace {

constexpr char kRefMagic[4] = {'T', 'V', 'F', 'R'};

struct RefTable {
    std::mutex mu;
    // By token. A deque grows without moving the paths it already keeps.
    std::deque<std::string> paths;

    // (dev, ino) -> token in an open-addressed table: listings make a reference for
    // every entry, and one probe touches one slot instead of a chain of nodes. The table
    // doubles when half full and its entries move to the larger one a few slots per call,
    // not all at once: with a quarter of a million references one move held the caller
    // (a search adding rows on the main thread) for a quarter of a second. Until the last
    // has moved, a key missing from the new table is looked for in the old one.
    struct Slot {
        uint64_t dev, ino;
        uint64_t token;   // the token + 1; 0 for an empty slot, so zeroed memory is an empty table
    };
    // Slots from zeroed memory, which the system supplies page by page as it is first
    // written: a large new table costs nothing until its slots are filled.
    class Slots {
    public:
        Slots() = default;
        explicit Slots(size_t n) : p_(static_cast<Slot*>(std::calloc(n, sizeof(Slot)))), n_(n)
        {
            if (!p_) throw std::bad_alloc();
        }
        Slots(Slots&& o) noexcept : p_(std::move(o.p_)), n_(std::exchange(o.n_, 0)) {}
        Slots& operator=(Slots&& o) noexcept
        {
            p_ = std::move(o.p_);
            n_ = std::exchange(o.n_, 0);
            return *this;
        }
        size_t size() const { return n_; }
        Slot& operator[](size_t i) { return p_[i]; }

    private:
        struct Free {
            void operator()(Slot* p) const { std::free(p); }
        };
        std::unique_ptr<Slot[], Free> p_;
        size_t n_ = 0;
    };
    // Each call moves this many old slots: the old table (half the size of the new one) is
    // empty long before the new one is half full.
    static constexpr size_t kMovedPerCall = 8;

    Slots slots{1024};
    Slots old;          // the table being moved into `slots`; empty when none
    size_t moved = 0;   // the old slots before this index have moved
    size_t used = 0;

    static size_t Hash(uint64_t dev, uint64_t ino)
    {
        uint64_t h = (ino ^ (dev << 32 | dev >> 32)) * 0x9E3779B97F4A7C15ULL;
        return static_cast<size_t>(h ^ (h >> 29));
    }
    // The slot of (dev, ino) in `table`: its own, or the empty one where it belongs.
    static Slot& Find(Slots& table, uint64_t dev, uint64_t ino)
    {
        const size_t mask = table.size() - 1;
        for (size_t i = Hash(dev, ino) & mask;; i = (i + 1) & mask) {
            Slot& s = table[i];
            if (s.token == 0 || (s.dev == dev && s.ino == ino)) return s;
        }
    }
    // Moves up to `n` old slots into the new table; the old one goes once all have.
    void MoveOld(size_t n)
    {
        if (old.size() == 0) return;
        for (const size_t stop = std::min(old.size(), moved + n); moved < stop; ++moved)
            if (const Slot& s = old[moved]; s.token != 0) Find(slots, s.dev, s.ino) = s;
        if (moved == old.size()) old = Slots();
    }
    // The token of (dev, ino), added with `path` when new; `added` tells which.
    uint64_t Token(uint64_t dev, uint64_t ino, const std::string& path, bool& added)
    {
        MoveOld(kMovedPerCall);
        added = false;
        if (const Slot& s = Find(slots, dev, ino); s.token != 0) return s.token - 1;
        if (old.size() != 0)
            if (const Slot& s = Find(old, dev, ino); s.token != 0) return s.token - 1;
        if ((used + 1) * 2 > slots.size()) {
            MoveOld(old.size());
            old = Slots(slots.size() * 2);
            std::swap(old, slots);
            moved = 0;
        }
        added = true;
        const uint64_t token = paths.size();
        paths.push_back(path);
        Find(slots, dev, ino) = Slot{dev, ino, token + 1};
        ++used;
        return token;
    }
};
RefTable& Refs()
{
    static RefTable t;
    return t;
}

struct RefData {
    ItemIdentity id;
    uint64_t token = 0;
};

void WriteRef(FSRef* ref, const std::string& path, const ItemIdentity& id)
{
    RefTable& t = Refs();
    uint64_t token = 0;
    {
        std::lock_guard<std::mutex> lock(t.mu);
        bool added = false;
        token = t.Token(id.dev, id.ino, path, added);
        if (!added && t.paths[token] != path) t.paths[token] = path;
    }
    std::memset(ref->hidden, 0, sizeof ref->hidden);
    std::memcpy(ref->hidden, kRefMagic, 4);
    ref->hidden[5] = static_cast<uint8_t>(id.kind);
    std::memcpy(ref->hidden + 8, &id.dev, 8);
    std::memcpy(ref->hidden + 16, &id.ino, 8);
    std::memcpy(ref->hidden + 24, &token, 8);
    std::memcpy(ref->hidden + 32, &id.birth, 8);
    std::memcpy(ref->hidden + 40, &id.modified, 8);
}

void WriteRef(FSRef* ref, const std::string& path, const Stat& st) { WriteRef(ref, path, IdentityOf(st)); }

bool ReadRefData(const FSRef* ref, RefData& d)
{
    if (!ref || std::memcmp(ref->hidden, kRefMagic, 4) != 0) return false;
    const uint8_t kind = ref->hidden[5];
    d.id.kind = kind <= static_cast<uint8_t>(ItemKind::Link) ? static_cast<ItemKind>(kind) : ItemKind::Unknown;
    std::memcpy(&d.id.dev, ref->hidden + 8, 8);
    std::memcpy(&d.id.ino, ref->hidden + 16, 8);
    std::memcpy(&d.token, ref->hidden + 24, 8);
    std::memcpy(&d.id.birth, ref->hidden + 32, 8);
    std::memcpy(&d.id.modified, ref->hidden + 40, 8);
    return true;
}

// The current path of a reference, with its status; fnfErr when the object is gone.
OSErr ResolveRef(const FSRef* ref, std::string& path, Stat& st)
{
    RefData d;
    if (!ReadRefData(ref, d)) return errFSBadFSRef;
    std::string recorded;
    {
        RefTable& t = Refs();
        std::lock_guard<std::mutex> lock(t.mu);
        if (d.token >= t.paths.size()) return errFSBadFSRef;
        recorded = t.paths[d.token];
    }
    st = StatPath(recorded, false);
    if (IsSameItem(d.id, st, false)) {
        path = recorded;
        return noErr;
    }
    if (recorded != "/") {
        const std::string folder = ParentPath(recorded);
        std::vector<DirEntry> entries;
        if (ReadDirectory(folder, entries)) {
            for (const auto& e : entries) {
                if (e.ino != d.id.ino) continue;
                std::string candidate = JoinPath(folder, e.name);
                Stat cs = StatPath(candidate, false);
                if (IsSameItem(d.id, cs, true)) {
                    RefTable& t = Refs();
                    std::lock_guard<std::mutex> lock(t.mu);
                    t.paths[d.token] = candidate;
                    path = candidate;
                    st = cs;
                    return noErr;
                }
            }
        }
    }
    return fnfErr;
}

OSErr MakeRefForPath(const std::string& path, FSRef* ref, Stat* out = nullptr)
{
    Stat st = StatPath(path, false);
    if (!st.ok) return ErrnoToOSErr(st.err);
    if (ref) WriteRef(ref, path, st);
    if (out) *out = st;
    return noErr;
}

void PutUTC(UTCDateTime& d, int64_t unixSec, uint32_t nsec, bool known)
{
    std::memset(&d, 0, sizeof d);
    if (!known) return;
    int64_t s = unixSec + kUnixTo1904;
    if (s < 0) return;
    d.highSeconds = static_cast<uint16_t>(static_cast<uint64_t>(s) >> 32);
    d.lowSeconds = static_cast<uint32_t>(static_cast<uint64_t>(s) & 0xFFFFFFFFULL);
    d.fraction = static_cast<uint16_t>((static_cast<uint64_t>(nsec) * 65536ULL) / 1000000000ULL);
}

bool IsLockedMode(const Stat& st) { return st.ok && !st.IsLink() && (st.mode & S_IWUSR) == 0; }

// Which of the two Finder attributes an item may have. A bulk read finds out with one
// attribute listing per entry, so the common item without any is not asked twice.
struct AttrHint {
    bool finderInfo = true;
    bool resourceFork = true;
};

// Fills the record of the item at `path` (status `st`). `isRoot`, `parentId`, the
// attribute hint and the volume number (0: look it up) are given by the caller, which
// knows them cheaply in a bulk read.
void FillCatalogInfo(const std::string& path, const Stat& st, bool isRoot, FSCatalogInfoBitmap which,
                     FSCatalogInfo* info, int64_t parentId, const AttrHint& hint = {}, int16_t vRefNum = 0,
                     bool rememberFolder = true)
{
    std::memset(info, 0, sizeof *info);
    if (which & kFSCatInfoNodeFlags) {
        if (st.IsDir()) info->nodeFlags |= kFSNodeIsDirectoryMask;
        if (IsLockedMode(st)) info->nodeFlags |= kFSNodeLockedMask;
    }
    if (which & kFSCatInfoVolume) info->volume = vRefNum != 0 ? vRefNum : VRefNumForDevice(st.dev);
    if (which & kFSCatInfoParentDirID) info->parentDirID = isRoot ? fsRtParID : FoldID(parentId);
    int64_t id = NodeID64(st, isRoot);
    if (st.IsDir() && rememberFolder) RememberFolder(st.dev, id, path);
    if (which & kFSCatInfoNodeID) info->nodeID = FoldID(id);
    if (which & kFSCatInfoCreateDate)
        PutUTC(info->createDate, st.birthSec, st.birthNsec, st.hasBirth && (st.birthSec || st.birthNsec));
    if (which & kFSCatInfoContentMod) PutUTC(info->contentModDate, st.mtimeSec, st.mtimeNsec, true);
    if (which & kFSCatInfoAttrMod) PutUTC(info->attributeModDate, st.ctimeSec, st.ctimeNsec, true);
    if (which & kFSCatInfoPermissions) {
        info->permissions.userID = st.uid;
        info->permissions.groupID = st.gid;
        info->permissions.mode = static_cast<uint16_t>(st.mode);
        uint8_t access = 0;
        if (st.mode & S_IRUSR) access |= 0x02;   // read
        if (st.mode & S_IWUSR) access |= 0x04;   // write
        if (st.mode & S_IXUSR) access |= 0x01;   // search / execute
        info->permissions.userAccess = access;
    }
    // Links have no Finder information; the record stays zero.
    if ((which & (kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo)) && !st.IsLink() && hint.finderInfo) {
        std::string fi = ReadFinderInfo(path);
        if (which & kFSCatInfoFinderInfo) std::memcpy(info->finderInfo, fi.data(), 16);
        if (which & kFSCatInfoFinderXInfo) std::memcpy(info->extFinderInfo, fi.data() + 16, 16);
    }
    if ((which & kFSCatInfoDataSizes) && !st.IsDir()) {
        info->dataLogicalSize = st.size;
        info->dataPhysicalSize = st.blocks * 512;
    }
    if ((which & kFSCatInfoRsrcSizes) && st.IsReg() && hint.resourceFork) {
        ssize_t n = ::lgetxattr(path.c_str(), kResourceForkAttr, nullptr, 0);
        if (n > 0) info->rsrcLogicalSize = info->rsrcPhysicalSize = static_cast<uint64_t>(n);
    }
    if ((which & kFSCatInfoValence) && st.IsDir()) {
        std::vector<DirEntry> entries;
        ReadDirectory(path, entries);
        info->valence = static_cast<uint32_t>(entries.size());
    }
    if (which & kFSCatInfoUserPrivs) info->userPrivileges = ::access(path.c_str(), W_OK) == 0 ? 0 : 0x04;
}

void FillSpec(FSSpec* spec, const Stat& st, int64_t parentId, const std::string& name)
{
    std::memset(spec, 0, sizeof *spec);
    spec->vRefNum = VRefNumForDevice(st.dev);
    spec->parID = static_cast<int32_t>(FoldID(parentId));
    std::string n = name.substr(0, 255);
    spec->name[0] = static_cast<uint8_t>(n.size());
    std::memcpy(spec->name + 1, n.data(), n.size());
}

// The identifier of the folder holding `path`, and whether `path` is a volume root.
void ParentInfo(const std::string& path, bool& isRoot, int64_t& parentId, Stat& parentStat)
{
    isRoot = path == "/" || IsMountPoint(path);
    parentId = fsRtParID;
    if (isRoot) return;
    const std::string parent = ParentPath(path);
    parentStat = StatPath(parent, false);
    parentId = NodeID64(parentStat, IsMountPoint(parent));
    if (parentStat.ok) RememberFolder(parentStat.dev, parentId, parent);
}

}   // namespace

// ---- references --------------------------------------------------------------------------------

OSErr FSPathMakeRef(const std::string& posixPath, FSRef* ref, bool* isDirectory)
{
    if (posixPath.empty() || posixPath[0] != '/' || posixPath.find('\0') != std::string::npos) return paramErr;
    Stat st;
    OSErr err = MakeRefForPath(CleanPath(posixPath), ref, &st);
    if (err == noErr && isDirectory) *isDirectory = st.IsDir();
    return err;
}

OSErr FSMakeRefForEntry(const std::string& posixPath, const fw::fsys::ItemIdentity& seen, FSRef* ref)
{
    if (!ref || posixPath.empty() || posixPath[0] != '/' || posixPath.find('\0') != std::string::npos) return paramErr;
    WriteRef(ref, posixPath, seen);
    return noErr;
}

OSErr FSRefMakePath(const FSRef* ref, std::string& posixPath)
{
    Stat st;
    return ResolveRef(ref, posixPath, st);
}

OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, uint32_t, FSRef* newRef)
{
    if (!newRef || (nameLength > 0 && !name)) return paramErr;
    std::string folder;
    Stat fst;
    OSErr err = ResolveRef(parentRef, folder, fst);
    if (err) return err;
    if (!fst.IsDir()) return errFSNotAFolder;
    std::string n = UniCharsToName(name, nameLength);
    if (!IsValidName(n)) return bdNamErr;
    return MakeRefForPath(JoinPath(folder, n), newRef);
}

namespace {
// The path of a volume root for a volume reference number, "" when none is mounted.
std::string VolumeRootFor(FSVolumeRefNum vRefNum)
{
    for (const auto& root : VolumeRoots()) {
        Stat st = StatPath(root, false);
        if (st.ok && VRefNumForDevice(st.dev) == vRefNum) return root;
    }
    return {};
}

OSErr FolderPathFor(FSVolumeRefNum vRefNum, int64_t dirID, std::string& path)
{
    uint64_t dev = 0;
    if (dirID == fsRtDirID) {
        path = VolumeRootFor(vRefNum);
        return path.empty() ? nsvErr : noErr;
    }
    if (!DeviceForVRefNum(vRefNum, dev)) return nsvErr;
    if (dirID == fsRtParID) return dirNFErr;
    return LookupFolder(dev, dirID, path) ? noErr : dirNFErr;
}
}   // namespace

OSErr FSMakeFSRefFromDirID(FSVolumeRefNum vRefNum, int64_t dirID, FSRef* newRef)
{
    if (!newRef) return paramErr;
    std::string path;
    OSErr err = FolderPathFor(vRefNum, dirID, path);
    if (err) return err;
    return MakeRefForPath(path, newRef);
}

OSErr FSMakeFSSpec(FSVolumeRefNum vRefNum, int64_t dirID, const std::string& name, FSSpec* spec)
{
    if (!spec) return paramErr;
    std::memset(spec, 0, sizeof *spec);
    std::string folder;
    OSErr err = FolderPathFor(vRefNum, dirID, folder);
    if (err) return err;
    if (name.empty()) {
        // The folder itself: its identifier in parID and no name.
        Stat st = StatPath(folder, false);
        spec->vRefNum = VRefNumForDevice(st.dev);
        spec->parID = static_cast<int32_t>(FoldID(NodeID64(st, IsMountPoint(folder))));
        return noErr;
    }
    if (!IsValidName(name)) return bdNamErr;
    Stat fst = StatPath(folder, false);
    FillSpec(spec, fst, NodeID64(fst, IsMountPoint(folder)), name);
    return StatPath(JoinPath(folder, name), false).ok ? noErr : fnfErr;
}

OSErr FSpMakeFSRef(const FSSpec* spec, FSRef* newRef)
{
    if (!spec || !newRef) return paramErr;
    std::string folder;
    OSErr err = FolderPathFor(spec->vRefNum, static_cast<uint32_t>(spec->parID), folder);
    if (err) return err;
    size_t len = spec->name[0];
    if (len == 0) return MakeRefForPath(folder, newRef);
    std::string name(reinterpret_cast<const char*>(spec->name + 1), std::min<size_t>(len, 255));
    if (!IsValidName(name)) return bdNamErr;
    return MakeRefForPath(JoinPath(folder, name), newRef);
}

bool FSRefGetNodeKey(const FSRef* ref, uint64_t& dev, uint64_t& ino)
{
    RefData d;
    if (!ReadRefData(ref, d)) return false;
    dev = d.id.dev;
    ino = d.id.ino;
    return true;
}

OSErr FSCompareFSRefs(const FSRef* a, const FSRef* b)
{
    RefData da, db;
    if (!ReadRefData(a, da) || !ReadRefData(b, db)) return paramErr;
    return (da.id.dev == db.id.dev && da.id.ino == db.id.ino) ? noErr : -1420;   // errFSRefsDifferent
}

// ---- catalogue ------------------------------------------------------------------------------------

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef)
{
    std::string path;
    Stat st;
    OSErr err = ResolveRef(ref, path, st);
    if (err) return err;
    bool isRoot = false;
    int64_t parentId = 0;
    Stat pst;
    ParentInfo(path, isRoot, parentId, pst);
    if (catalogInfo) FillCatalogInfo(path, st, isRoot, whichInfo, catalogInfo, parentId);
    if (outName) NameToHFSUniStr(path == "/" ? std::string("/") : BaseName(path), *outName);
    if (fsSpec) FillSpec(fsSpec, st, isRoot ? static_cast<int64_t>(fsRtParID) : parentId, BaseName(path));
    if (parentRef) {
        std::memset(parentRef->hidden, 0, sizeof parentRef->hidden);
        if (!isRoot && pst.ok) WriteRef(parentRef, ParentPath(path), pst);
    }
    return noErr;
}

OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info)
{
    if (!info) return paramErr;
    std::string path;
    Stat st;
    OSErr err = ResolveRef(ref, path, st);
    if (err) return err;
    if (whichInfo & kFSCatInfoCreateDate) return errFSOperationNotSupported;
    if (whichInfo & kFSCatInfoPermissions) {
        if (st.IsLink()) return errFSOperationNotSupported;
        if (::chmod(path.c_str(), info->permissions.mode & 07777) != 0) return ErrnoToOSErr(errno);
        if ((info->permissions.userID != st.uid || info->permissions.groupID != st.gid) &&
            ::lchown(path.c_str(), info->permissions.userID, info->permissions.groupID) != 0)
            return ErrnoToOSErr(errno);
    }
    if (whichInfo & kFSCatInfoContentMod) {
        const UTCDateTime& d = info->contentModDate;
        int64_t s = (static_cast<int64_t>(d.highSeconds) << 32) + d.lowSeconds - kUnixTo1904;
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = s;
        times[1].tv_nsec = static_cast<long>((static_cast<uint64_t>(d.fraction) * 1000000000ULL) >> 16);
        if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) return ErrnoToOSErr(errno);
    }
    if (whichInfo & (kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo)) {
        if (st.IsLink()) return errFSOperationNotSupported;
        std::string fi = ReadFinderInfo(path);
        if (whichInfo & kFSCatInfoFinderInfo) fi.replace(0, 16, reinterpret_cast<const char*>(info->finderInfo), 16);
        if (whichInfo & kFSCatInfoFinderXInfo)
            fi.replace(16, 16, reinterpret_cast<const char*>(info->extFinderInfo), 16);
        int e = WriteFinderInfo(path, fi);
        if (e) return ErrnoToOSErr(e);
    }
    return noErr;
}

OSErr FSDeleteObject(const FSRef* ref)
{
    std::string path;
    Stat st;
    OSErr err = ResolveRef(ref, path, st);
    if (err) return err;
    if (IsLockedMode(st)) return fLckdErr;
    if (path == "/" || IsMountPoint(path)) return fBsyErr;
    int rc = st.IsDir() ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
    return rc == 0 ? OSErr(noErr) : ErrnoToOSErr(errno);
}

OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name, uint32_t, FSRef* newRef)
{
    std::string path;
    Stat st;
    OSErr err = ResolveRef(ref, path, st);
    if (err) return err;
    std::string n = UniCharsToName(name, nameLength);
    if (!IsValidName(n)) return bdNamErr;
    if (IsLockedMode(st)) return fLckdErr;
    if (path == "/" || IsMountPoint(path)) return permErr;
    const std::string target = JoinPath(ParentPath(path), n);
    if (target != path)
        if (const int e = RenameNoReplace(path, target)) return ErrnoToOSErr(e);
    Stat nst = StatPath(target, false);
    if (nst.ok) {
        FSRef tmp;
        WriteRef(newRef ? newRef : &tmp, target, nst);   // the table follows the rename
    }
    return noErr;
}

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

// ---- volumes ---------------------------------------------------------------------------------------

OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume, uint32_t whichInfo,
                      FSVolumeInfo* info, HFSUniStr255* volumeName, FSRef* rootDirectory)
{
    std::string root;
    if (volumeIndex > 0) {
        auto roots = VolumeRoots();
        if (volumeIndex > roots.size()) return nsvErr;
        root = roots[volumeIndex - 1];
    } else {
        root = VolumeRootFor(volume);
    }
    if (root.empty()) return nsvErr;
    Stat st = StatPath(root, false);
    if (!st.ok) return nsvErr;
    if (actualVolume) *actualVolume = VRefNumForDevice(st.dev);
    if (info) {
        std::memset(info, 0, sizeof *info);
        struct statvfs vfs {};
        if (whichInfo != kFSVolInfoNone && ::statvfs(root.c_str(), &vfs) == 0) {
            info->totalBytes = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
            info->freeBytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
            info->blockSize = static_cast<uint32_t>(vfs.f_frsize);
            info->totalBlocks = static_cast<uint32_t>(std::min<uint64_t>(vfs.f_blocks, UINT32_MAX));
            info->freeBlocks = static_cast<uint32_t>(std::min<uint64_t>(vfs.f_bavail, UINT32_MAX));
            if (vfs.f_flag & ST_RDONLY) info->flags |= 0x8000;   // kFSVolFlagHardwareLockedMask
        }
    }
    if (volumeName) NameToHFSUniStr(BaseName(root), *volumeName);
    if (rootDirectory) WriteRef(rootDirectory, root, st);
    return noErr;
}

OSErr PBXGetVolInfoSync(void* block)
{
    if (!block) return paramErr;
    auto* b = static_cast<uint8_t*>(block);
    int16_t vRefNum;
    std::memcpy(&vRefNum, b + 22, 2);
    FSVolumeInfo info{};
    OSErr err = FSGetVolumeInfo(vRefNum, 0, nullptr, kFSVolInfoSizes, &info, nullptr, nullptr);
    if (err) info = FSVolumeInfo{};
    std::memcpy(b + 16, &err, 2);
    std::memcpy(b + 122, &info.totalBytes, 8);
    std::memcpy(b + 130, &info.freeBytes, 8);
    return err;
}

// ---- forks ----------------------------------------------------------------------------------------------

namespace {

const std::u16string kResourceForkName = u"RESOURCE_FORK";

struct OpenFork {
    std::string path;
    bool resource = false;
    bool writable = false;
    int fd = -1;         // data fork
    std::string bytes;   // resource fork, written back on every write
    int64_t mark = 0;
};

struct ForkTable {
    std::mutex mu;
    std::map<int16_t, OpenFork> forks;
    int16_t next = 1;
};
ForkTable& Forks()
{
    static ForkTable t;
    return t;
}

// Which fork a name means: 0 data, 1 resource, -1 none.
int ForkKind(UniCharCount len, const UniChar* name)
{
    if (len == 0) return 0;
    if (!name) return -1;
    return std::u16string(name, len) == kResourceForkName ? 1 : -1;
}

int64_t ForkSize(const OpenFork& f)
{
    if (f.resource) return static_cast<int64_t>(f.bytes.size());
    struct stat st {};
    return ::fstat(f.fd, &st) == 0 ? st.st_size : 0;
}

OSErr Position(const OpenFork& f, uint16_t mode, int64_t offset, int64_t& pos)
{
    switch (mode & 3) {
    case fsAtMark:
        pos = f.mark;
        break;
    case fsFromStart:
        pos = offset;
        break;
    case fsFromLEOF:
        pos = ForkSize(f) + offset;
        break;
    case fsFromMark:
        pos = f.mark + offset;
        break;
    default:
        return errFSBadPosMode;
    }
    return pos < 0 ? posErr : noErr;
}

}   // namespace

OSErr FSGetResourceForkName(HFSUniStr255* forkName)
{
    if (!forkName) return paramErr;
    std::memset(forkName, 0, sizeof *forkName);
    forkName->length = static_cast<uint16_t>(kResourceForkName.size());
    std::memcpy(forkName->unicode, kResourceForkName.data(), kResourceForkName.size() * sizeof(UniChar));
    return noErr;
}

OSErr FSGetDataForkName(HFSUniStr255* forkName)
{
    if (!forkName) return paramErr;
    std::memset(forkName, 0, sizeof *forkName);
    return noErr;
}

OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, int8_t permissions,
                 int16_t* forkRefNum)
{
    if (!forkRefNum) return paramErr;
    *forkRefNum = 0;
    const int kind = ForkKind(forkNameLength, forkName);
    if (kind < 0) return errFSForkNotFound;
    std::string path;
    Stat st;
    OSErr err = ResolveRef(ref, path, st);
    if (err) return err;
    if (!st.IsReg()) return st.IsDir() ? errFSNotAFolder : errFSForkNotFound;
    OpenFork f;
    f.path = path;
    f.resource = kind == 1;
    f.writable = (permissions & fsWrPerm) != 0;
    if (f.writable && IsLockedMode(st)) return permErr;
    if (f.resource) {
        auto v = GetAttr(path, kResourceForkAttr);
        if (v) {
            f.bytes = *v;
        } else if (errno != ENODATA) {
            return ErrnoToOSErr(errno == ENOTSUP ? ENOTSUP : errno);
        }
    } else {
        int flags = (f.writable ? ((permissions & fsRdPerm) ? O_RDWR : O_WRONLY) : O_RDONLY);
        f.fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (f.fd < 0) return ErrnoToOSErr(errno);
        Stat ost = StatFd(f.fd);
        if (!ost.IsReg() || ost.ino != st.ino) {
            ::close(f.fd);
            return errFSForkNotFound;
        }
    }
    ForkTable& t = Forks();
    std::lock_guard<std::mutex> lock(t.mu);
    int16_t num = t.next;
    while (t.forks.count(num) || num <= 0) num = static_cast<int16_t>(num <= 0 ? 1 : num + 1);
    t.next = static_cast<int16_t>(num + 1);
    t.forks[num] = std::move(f);
    *forkRefNum = num;
    return noErr;
}

OSErr FSGetForkSize(int16_t forkRefNum, int64_t* forkSize)
{
    ForkTable& t = Forks();
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = t.forks.find(forkRefNum);
    if (it == t.forks.end()) return rfNumErr;
    if (forkSize) *forkSize = ForkSize(it->second);
    return noErr;
}

OSErr FSReadFork(int16_t forkRefNum, uint16_t positionMode, int64_t positionOffset, uint32_t requestCount, void* buffer,
                 uint32_t* actualCount)
{
    if (actualCount) *actualCount = 0;
    ForkTable& t = Forks();
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = t.forks.find(forkRefNum);
    if (it == t.forks.end()) return rfNumErr;
    OpenFork& f = it->second;
    int64_t pos = 0;
    OSErr err = Position(f, positionMode, positionOffset, pos);
    if (err) return err;
    if (requestCount > 0 && !buffer) return paramErr;
    uint32_t got = 0;
    if (f.resource) {
        if (pos < static_cast<int64_t>(f.bytes.size())) {
            got = static_cast<uint32_t>(std::min<int64_t>(requestCount, static_cast<int64_t>(f.bytes.size()) - pos));
            std::memcpy(buffer, f.bytes.data() + pos, got);
        }
    } else {
        while (got < requestCount) {
            ssize_t n = ::pread(f.fd, static_cast<char*>(buffer) + got, requestCount - got, pos + got);
            if (n < 0) {
                if (errno == EINTR) continue;
                return ErrnoToOSErr(errno);
            }
            if (n == 0) break;
            got += static_cast<uint32_t>(n);
        }
    }
    f.mark = pos + got;
    if (actualCount) *actualCount = got;
    return got < requestCount ? eofErr : noErr;
}

OSErr FSWriteFork(int16_t forkRefNum, uint16_t positionMode, int64_t positionOffset, uint32_t requestCount,
                  const void* buffer, uint32_t* actualCount)
{
    if (actualCount) *actualCount = 0;
    ForkTable& t = Forks();
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = t.forks.find(forkRefNum);
    if (it == t.forks.end()) return rfNumErr;
    OpenFork& f = it->second;
    if (!f.writable) return wrPermErr;
    int64_t pos = 0;
    OSErr err = Position(f, positionMode, positionOffset, pos);
    if (err) return err;
    if (requestCount > 0 && !buffer) return paramErr;
    if (f.resource) {
        std::string updated = f.bytes;
        if (static_cast<int64_t>(updated.size()) < pos + requestCount)
            updated.resize(static_cast<size_t>(pos + requestCount), '\0');
        std::memcpy(updated.data() + pos, buffer, requestCount);
        int e = SetAttr(f.path, kResourceForkAttr, updated);
        if (e) return ErrnoToOSErr(e);
        f.bytes = std::move(updated);
    } else {
        uint32_t done = 0;
        while (done < requestCount) {
            ssize_t n = ::pwrite(f.fd, static_cast<const char*>(buffer) + done, requestCount - done, pos + done);
            if (n < 0) {
                if (errno == EINTR) continue;
                f.mark = pos + done;
                if (actualCount) *actualCount = done;
                return ErrnoToOSErr(errno);
            }
            done += static_cast<uint32_t>(n);
        }
    }
    f.mark = pos + requestCount;
    if (actualCount) *actualCount = requestCount;
    return noErr;
}

OSErr FSCloseFork(int16_t forkRefNum)
{
    ForkTable& t = Forks();
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = t.forks.find(forkRefNum);
    if (it == t.forks.end()) return rfNumErr;
    OSErr err = noErr;
    if (it->second.fd >= 0 && ::close(it->second.fd) != 0) err = ErrnoToOSErr(errno);
    t.forks.erase(it);
    return err;
}

OSErr FSDeleteFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName)
{
    const int kind = ForkKind(forkNameLength, forkName);
    if (kind < 0) return errFSForkNotFound;
    std::string path;
    Stat st;
    OSErr err = ResolveRef(ref, path, st);
    if (err) return err;
    if (!st.IsReg()) return errFSForkNotFound;
    if (IsLockedMode(st)) return fLckdErr;
    if (kind == 0) return ::truncate(path.c_str(), 0) == 0 ? OSErr(noErr) : ErrnoToOSErr(errno);
    if (::lremovexattr(path.c_str(), kResourceForkAttr) == 0) return noErr;
    return errno == ENODATA ? OSErr(errFSForkNotFound) : ErrnoToOSErr(errno);
}

// ---- desktop database --------------------------------------------------------------------------

namespace {
OSErr NoDesktopDatabase(void* block)
{
    OSErr err = wrgVolTypErr;
    if (block) std::memcpy(static_cast<uint8_t*>(block) + 16, &err, 2);
    return err;
}
}   // namespace

OSErr PBDTGetPath(void* dtParamBlock) { return NoDesktopDatabase(dtParamBlock); }
OSErr PBDTGetAPPLSync(void* dtParamBlock) { return NoDesktopDatabase(dtParamBlock); }

}   // namespace carbon
