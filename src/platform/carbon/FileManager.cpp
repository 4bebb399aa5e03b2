#include "platform/carbon/FileManager.h"
#include "platform/carbon/FileManagerInternal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <exception>

#include "platform/fw/fsys/Fsys.h"

namespace carbon {

using namespace fw::fsys;
using namespace filemanager;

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

namespace filemanager {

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

bool IsLockedMode(const Stat& st) { return st.ok && !st.IsLink() && (st.mode & S_IWUSR) == 0; }

void FillCatalogInfo(const std::string& path, const Stat& st, bool isRoot, FSCatalogInfoBitmap which,
                     FSCatalogInfo* info, int64_t parentId, const AttrHint& hint, int16_t vRefNum, bool rememberFolder)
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

}   // namespace filemanager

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
    if (target != path) {
        if (const int e = RenameNoReplace(path, target)) return ErrnoToOSErr(e);
        NoteMove(path, target);
    }
    Stat nst = StatPath(target, false);
    if (nst.ok) {
        FSRef tmp;
        WriteRef(newRef ? newRef : &tmp, target, nst);   // the table follows the rename
    }
    return noErr;
}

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
