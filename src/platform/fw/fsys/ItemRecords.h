#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/fw/fsys/Stat.h"

namespace fw::fsys {

// Identifiers 1 (the parent of a volume root) and 2 (a volume root) are reserved, so an
// inode with such a number, or one whose low 32 bits give one, is moved out of the way.
int64_t NodeID64(const Stat& st, bool isVolumeRoot);   // 0 for a missing item
uint32_t FoldID(int64_t id);                           // the 32-bit form of catalogue records
// Folders seen by identifier, so (volume, folder id) finds the folder again.
void RememberFolder(uint64_t dev, int64_t id, const std::string& path);
bool LookupFolder(uint64_t dev, int64_t id, std::string& path);   // verified against the disk

inline constexpr int64_t kUnixTo1904 = 2082844800;   // seconds from 1904-01-01 to 1970-01-01

// An identity matches only an item of its own kind.
enum class ItemKind : uint8_t { Unknown = 0, Folder = 1, File = 2, Link = 3 };
ItemKind KindOf(const Stat& st);   // Unknown for a missing item

// Times in 1/65536 s since 1970, the precision of catalogue dates; 0 is unknown.
int64_t StampTicks(int64_t unixSec, uint32_t nsec);

// What tells an item from a later one that was given its freed inode (Linux hands a freed
// inode to the next new item at once): its kind, its birth time, and its modification time
// where the file system keeps no birth time (not the change time: a rename changes that, and
// a file renamed in its folder is to be found again).
struct ItemIdentity {
    uint64_t dev = 0, ino = 0;
    ItemKind kind = ItemKind::Unknown;   // Unknown: not compared (records made before kinds)
    int64_t birth = 0;                   // 0: the file system keeps none
    int64_t modified = 0;
};
ItemIdentity IdentityOf(const Stat& st);
// Whether `st` is the item of `id`. An item found where it was recorded is compared by device,
// inode, kind and birth time; one found elsewhere by its inode also by its modification time
// when there is no birth time (at the recorded place that would lose a file being written).
// Records without a kind (made by earlier versions) compare device and inode alone.
bool IsSameItem(const ItemIdentity& id, const Stat& st, bool foundElsewhere);
// The same for the identity `now` of an item read already.
bool IsSameItem(const ItemIdentity& id, const ItemIdentity& now, bool foundElsewhere);

// What save information and alias records hold: the path and the identities of the item
// and of its folder, so a rename in place can be found again.
struct ItemRecord {
    std::string path;
    uint64_t dev = 0, ino = 0, parentDev = 0, parentIno = 0;
    ItemKind kind = ItemKind::Unknown;
    int64_t birth = 0, modified = 0;
    ItemIdentity Identity() const { return {dev, ino, kind, birth, modified}; }
};
bool MakeItemRecord(const std::string& path, ItemRecord& out);   // False when the item is missing
std::string SerializeItemRecord(const ItemRecord& r, const char magic[4]);
bool ParseItemRecord(const std::string& bytes, const char magic[4], ItemRecord& out);
// The same for a record followed by more bytes: `used` gets the record's length.
bool ParseItemRecordPrefix(const std::string& bytes, const char magic[4], ItemRecord& out, size_t& used);
// The path by the recorded path when the same item is there, else by the inode inside the
// recorded folder (renamed in place), else where the known moves (KnownMoves.h) of the item or
// of a folder above it took it; False when none finds it (see IsSameItem).
bool ResolveItemRecord(const ItemRecord& r, std::string& outPath, bool& changed);
// The item now at `r`'s recorded path when it is of the recorded kind (any kind for records made
// before kinds), whatever its identity: where an alias record looks once no identity finds its
// item, so a folder deleted and made again under its name is that folder.
bool FindAtRecordedPlace(const ItemRecord& r, std::string& outPath);
// Whether resolving `r` would find, renamed in its recorded folder, the item of the record `now`
// made of it since at another path: told from the two records alone, reading nothing.
bool FindsRenamedInPlace(const ItemRecord& r, const ItemRecord& now);

}   // namespace fw::fsys
