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

// What save information and alias records hold: the path and the identities of the item
// and of its folder, so a rename in place can be found again.
struct ItemRecord {
    std::string path;
    uint64_t dev = 0, ino = 0, parentDev = 0, parentIno = 0;
};
bool MakeItemRecord(const std::string& path, ItemRecord& out);   // False when the item is missing
std::string SerializeItemRecord(const ItemRecord& r, const char magic[4]);
bool ParseItemRecord(const std::string& bytes, const char magic[4], ItemRecord& out);
// The path by the recorded path when the inode matches, else by the inode inside the
// recorded folder (renamed in place); False when neither finds it.
bool ResolveItemRecord(const ItemRecord& r, std::string& outPath, bool& changed);

}  // namespace fw::fsys
