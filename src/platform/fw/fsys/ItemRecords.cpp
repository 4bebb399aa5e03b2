/*
 * Gives files and folders identities that outlast a path, and finds the items again. Folder
 * identifiers are folded to 32 bits and kept with their device in one mutex-guarded table, which
 * RememberFolder fills and LookupFolder checks against the disk before answering. Item records
 * hold a path, device and inode numbers, kind and times; they are made from a path, turned into
 * bytes and back, and resolved by trying the recorded path, then the recorded folder, then known
 * moves. IsSameItem is the test behind each of those three steps.
 */
#include "platform/fw/fsys/ItemRecords.h"

#include <dirent.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <vector>

#include "platform/fw/fsys/Directory.h"
#include "platform/fw/fsys/KnownMoves.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/fsys/Volumes.h"

namespace fw::fsys {

// 2 is kept for a volume root and 0 for a failed status, so an inode whose low 32 bits are 0 to 2
// is moved out of the way: 0x100000001 becomes 0xFFFFFFF1. Clearing the top bit keeps the result
// from being negative.
int64_t NodeID64(const Stat& st, bool isVolumeRoot)
{
    if (isVolumeRoot) return 2;
    if (!st.ok) return 0;
    const uint64_t ino = st.ino & 0x7FFFFFFFFFFFFFFFULL;
    if ((ino & 0xFFFFFFFFULL) <= 2) return static_cast<int64_t>(0xFFFFFFF0ULL + (ino & 0xFFFFFFFFULL));
    return static_cast<int64_t>(ino);
}

// Cuts an identifier to 32 bits without letting a large one pass for 0, 1 or 2: 0x100000002 folds
// to 0xFFFFFFF2, while the volume root's own 2 stays 2. Folding twice changes nothing, so folded
// and full identifiers can be compared after folding both.
uint32_t FoldID(int64_t id)
{
    uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(id) & 0xFFFFFFFFULL);
    if (id > 2 && low <= 2) low += 0xFFFFFFF0U;
    return low;
}

namespace {
// Folder paths by device and folded identifier. An entry may be stale, as folders move or vanish
// without notice here; `mu` must be held for any access to `paths`.
struct FolderTable {
    std::mutex mu;
    std::map<std::pair<uint64_t, uint32_t>, std::string> paths;
};
FolderTable& Folders()
{
    static FolderTable t;
    return t;
}
}   // namespace

void RememberFolder(uint64_t dev, int64_t id, const std::string& path)
{
    FolderTable& t = Folders();
    std::lock_guard<std::mutex> lock(t.mu);
    t.paths[{dev, FoldID(id)}] = path;
}

namespace {
// Confirms on disk that a path still leads to the wanted folder. The mount point test matters
// because a volume root is known by 2, not by its inode.
bool IsFolderWithID(const std::string& candidate, uint64_t dev, int64_t id)
{
    Stat st = StatPath(candidate, false);
    return st.IsDir() && st.dev == dev && FoldID(NodeID64(st, IsMountPoint(candidate))) == FoldID(id);
}

// A subfolder of one of `folders` with that identifier, "" when none has it.
std::string FindChildFolder(const std::vector<std::string>& folders, uint64_t dev, int64_t id)
{
    for (const std::string& folder : folders) {
        int fd = OpenDirectory(folder);
        if (fd < 0) continue;
        std::string found;
        ForEachEntry(fd, [&](const RawEntry& e) {
            // File systems that give no type answer DT_UNKNOWN; those entries stay candidates and
            // the status below decides.
            if (e.type != DT_DIR && e.type != DT_UNKNOWN) return true;
            // A status filled from the listing alone lets the inode rule out most entries without
            // a system call each. A match is only a hint, as different inodes can fold to one
            // number, so the real status is checked next.
            Stat byInode;
            byInode.ok = true;
            byInode.ino = e.ino;
            if (FoldID(NodeID64(byInode, false)) != FoldID(id)) return true;
            std::string candidate = JoinPath(folder, std::string(e.name));
            if (IsFolderWithID(candidate, dev, id)) found = std::move(candidate);
            return found.empty();
        });
        ::close(fd);
        if (!found.empty()) return found;
    }
    return {};
}
}   // namespace

// Tries the remembered path first, then searches one level below each remembered folder of the
// device. The lock covers only the copying out of the table, so slow disk access does not hold up
// other threads. A hit from the search overwrites a stale entry.
bool LookupFolder(uint64_t dev, int64_t id, std::string& path)
{
    FolderTable& t = Folders();
    std::string candidate;
    {
        std::lock_guard<std::mutex> lock(t.mu);
        auto it = t.paths.find({dev, FoldID(id)});
        if (it != t.paths.end()) candidate = it->second;
    }
    if (!candidate.empty() && IsFolderWithID(candidate, dev, id)) {
        path = candidate;
        return true;
    }
    std::vector<std::string> known;   // the remembered folders of that device
    {
        std::lock_guard<std::mutex> lock(t.mu);
        for (const auto& [key, folder] : t.paths)
            if (key.first == dev) known.push_back(folder);
    }
    // Listings do not remember each subfolder they show; one that is asked for by its
    // identifier is found inside a folder that was listed.
    candidate = FindChildFolder(known, dev, id);
    if (candidate.empty()) return false;
    RememberFolder(dev, id, candidate);
    path = candidate;
    return true;
}

ItemKind KindOf(const Stat& st)
{
    if (!st.ok) return ItemKind::Unknown;
    if (st.IsDir()) return ItemKind::Folder;
    if (st.IsLink()) return ItemKind::Link;
    return ItemKind::File;
}

// Counts time in 1/65536 second: 1 s and 500000000 ns give 65536 + 32768 = 98304. The nanoseconds
// are multiplied before dividing, in 64 bits, to keep the fraction.
int64_t StampTicks(int64_t unixSec, uint32_t nsec)
{
    return unixSec * 65536 + static_cast<int64_t>((static_cast<uint64_t>(nsec) * 65536ULL) / 1000000000ULL);
}

ItemIdentity IdentityOf(const Stat& st)
{
    ItemIdentity id;
    if (!st.ok) return id;
    id.dev = st.dev;
    id.ino = st.ino;
    id.kind = KindOf(st);
    if (st.hasBirth) id.birth = StampTicks(st.birthSec, st.birthNsec);
    id.modified = StampTicks(st.mtimeSec, st.mtimeNsec);
    return id;
}

bool IsSameItem(const ItemIdentity& id, const Stat& st, bool foundElsewhere)
{
    return st.ok && IsSameItem(id, IdentityOf(st), foundElsewhere);
}

// Inode numbers are reused, so a matching device and inode is not enough when more is known. An
// Unknown kind marks an identity without further facts, accepted on the numbers alone. If either
// side has a birth time, both must agree. Without one, an item found elsewhere must also have the
// recorded, nonzero modification time; at its recorded path it may have been edited since, so that
// is not asked.
bool IsSameItem(const ItemIdentity& id, const ItemIdentity& now, bool foundElsewhere)
{
    if (now.dev != id.dev || now.ino != id.ino) return false;
    if (id.kind == ItemKind::Unknown) return true;
    if (now.kind != id.kind) return false;
    if (id.birth != 0 || now.birth != 0) return id.birth == now.birth;
    return !foundElsewhere || (id.modified != 0 && id.modified == now.modified);
}

bool MakeItemRecord(const std::string& path, ItemRecord& out)
{
    Stat self = StatPath(path, false);
    if (!self.ok) return false;
    out.path = path;
    const ItemIdentity id = IdentityOf(self);
    out.dev = id.dev;
    out.ino = id.ino;
    out.kind = id.kind;
    out.birth = id.birth;
    out.modified = id.modified;
    // A parent that cannot be read does not fail the record; its numbers are set to zero.
    Stat parent = StatPath(ParentPath(path), false);
    out.parentDev = parent.ok ? parent.dev : 0;
    out.parentIno = parent.ok ? parent.ino : 0;
    return true;
}

namespace {
// High byte first whatever the machine's byte order; GetU64 reads it back the same way and relies
// on its caller for eight bytes being there.
void PutU64(std::string& s, uint64_t v)
{
    for (int i = 7; i >= 0; --i) s += static_cast<char>((v >> (i * 8)) & 0xFF);
}
uint64_t GetU64(const std::string& s, size_t at)
{
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}
}   // namespace

namespace {
// Set in the path length when the kind and the times follow the path; records without them
// (made by earlier versions) still read.
constexpr uint64_t kIdentityFollows = 1ULL << 63;
// The header is 4 magic bytes and five 8-byte numbers, 4 + 40 = 44; the trailer is kind, birth and
// modified, 3 * 8 = 24. A change to SerializeItemRecord must change these too.
constexpr size_t kHeader = 44, kTrailer = 24;
}   // namespace

std::string SerializeItemRecord(const ItemRecord& r, const char magic[4])
{
    std::string s(magic, 4);
    PutU64(s, r.dev);
    PutU64(s, r.ino);
    PutU64(s, r.parentDev);
    PutU64(s, r.parentIno);
    PutU64(s, r.path.size() | kIdentityFollows);
    s += r.path;
    PutU64(s, static_cast<uint64_t>(r.kind));
    PutU64(s, static_cast<uint64_t>(r.birth));
    PutU64(s, static_cast<uint64_t>(r.modified));
    return s;
}

// Reads one record from the front of `bytes` and sets `used` to its length, so other data may
// follow. For the path "/a" with identity that is 44 + 2 + 24 = 70. `out` is assigned only once
// every check has passed.
bool ParseItemRecordPrefix(const std::string& bytes, const char magic[4], ItemRecord& out, size_t& used)
{
    if (bytes.size() < kHeader || bytes.compare(0, 4, magic, 4) != 0) return false;
    const uint64_t field = GetU64(bytes, 36);
    const bool withIdentity = (field & kIdentityFollows) != 0;
    const uint64_t len = field & ~kIdentityFollows;
    const uint64_t room = bytes.size() - kHeader;
    // The order matters: `len > room` is ruled out before `room - len`, which is unsigned and
    // would wrap. The path's first byte is read only when the length shows there is one.
    if (len == 0 || len > room || (withIdentity && room - len < kTrailer) || bytes[kHeader] != '/') return false;
    ItemRecord r;
    r.dev = GetU64(bytes, 4);
    r.ino = GetU64(bytes, 12);
    r.parentDev = GetU64(bytes, 20);
    r.parentIno = GetU64(bytes, 28);
    r.path = bytes.substr(kHeader, len);
    if (r.path.find('\0') != std::string::npos) return false;
    used = kHeader + len;
    if (withIdentity) {
        const uint64_t kind = GetU64(bytes, used);
        if (kind > static_cast<uint64_t>(ItemKind::Link)) return false;
        r.kind = static_cast<ItemKind>(kind);
        r.birth = static_cast<int64_t>(GetU64(bytes, used + 8));
        r.modified = static_cast<int64_t>(GetU64(bytes, used + 16));
        used += kTrailer;
    }
    out = std::move(r);
    return true;
}

bool ParseItemRecord(const std::string& bytes, const char magic[4], ItemRecord& out)
{
    size_t used = 0;
    ItemRecord r;
    if (!ParseItemRecordPrefix(bytes, magic, r, used) || used != bytes.size()) return false;
    out = std::move(r);
    return true;
}

// `changed` tells the caller that the item was found at another path than the recorded one. The
// two later searches pass True for foundElsewhere, which makes IsSameItem stricter.
bool ResolveItemRecord(const ItemRecord& r, std::string& outPath, bool& changed)
{
    changed = false;
    const ItemIdentity id = r.Identity();
    if (IsSameItem(id, StatPath(r.path, false), false)) {
        outPath = r.path;
        return true;
    }
    const std::string folder = ParentPath(r.path);
    Stat parent = StatPath(folder, false);
    // The folder must be the recorded one, not another now at that path. A listing that breaks off
    // is still searched as far as it got.
    if (r.path != "/" && parent.ok && parent.dev == r.parentDev && parent.ino == r.parentIno) {
        std::vector<DirEntry> entries;
        ReadDirectory(folder, entries);
        for (const auto& e : entries) {
            if (e.ino != r.ino) continue;
            std::string candidate = JoinPath(folder, e.name);
            if (IsSameItem(id, StatPath(candidate, false), true)) {
                outPath = candidate;
                changed = true;
                return true;
            }
        }
    }
    // Moved to another folder, or a folder above it was: where the moves this program made or
    // saw took it, if the item there is this one.
    for (const std::string& candidate : PlacesAfterMoves(r.path)) {
        if (IsSameItem(id, StatPath(candidate, false), true)) {
            outPath = candidate;
            changed = true;
            return true;
        }
    }
    return false;
}

// Goes by path and kind only, ignoring the inode, so a file replaced by a new one under the same
// name is still accepted.
bool FindAtRecordedPlace(const ItemRecord& r, std::string& outPath)
{
    const Stat st = StatPath(r.path, false);
    if (!st.ok || (r.kind != ItemKind::Unknown && KindOf(st) != r.kind)) return false;
    outPath = r.path;
    return true;
}

// Answers from the two records alone, without touching the disk.
bool FindsRenamedInPlace(const ItemRecord& r, const ItemRecord& now)
{
    // Resolving `r` looks in its recorded folder, at the path it had, for the inode: `now`
    // was made there if its folder is that folder at that path.
    return r.path != "/" && now.path != r.path && ParentPath(now.path) == ParentPath(r.path) &&
           now.parentDev == r.parentDev && now.parentIno == r.parentIno &&
           IsSameItem(r.Identity(), now.Identity(), true);
}

}   // namespace fw::fsys
