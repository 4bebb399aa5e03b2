#pragma once

// Byte-path file system helpers shared by fw::FolderItem and the carbon File Manager
// stand-in. Everything here works on raw path bytes and never goes through QString/QDir.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fw::fsys {

// ---- errors ----------------------------------------------------------------------
int32_t ErrnoToItemError(int err);   // FolderItem.LastErrorCode values
int16_t ErrnoToOSErr(int err);       // Mac OS statuses for the File Manager stand-in

// ---- names and paths ------------------------------------------------------------------
// A name typed by a user must be exactly one path component.
bool IsValidName(const std::string& name);
std::string CleanPath(const std::string& path);   // absolute, no "//", "/./" or trailing "/"
std::string ParentPath(const std::string& path);  // "/" for "/" and for "/x"
std::string BaseName(const std::string& path);   // "/" for "/"
std::string JoinPath(const std::string& folder, const std::string& name);

// UTF-16 of a raw name: valid UTF-8 is converted, each byte that is not part of valid
// UTF-8 becomes the lone surrogate U+DC00+byte, so the way back gives the same bytes.
std::u16string NameToUTF16(const std::string& name);
std::string UTF16ToName(const std::u16string& units);
// Text for people: valid UTF-8 as is, other bytes as U+FFFD.
std::string DisplayText(const std::string& bytes);

// ---- status --------------------------------------------------------------------------
struct Stat {
    bool ok = false;
    int err = 0;
    uint64_t dev = 0, ino = 0;
    uint32_t mode = 0, nlink = 0, uid = 0, gid = 0;
    uint64_t size = 0, blocks = 0;
    bool hasBirth = false;
    int64_t birthSec = 0;
    uint32_t birthNsec = 0;
    int64_t mtimeSec = 0, ctimeSec = 0;
    uint32_t mtimeNsec = 0, ctimeNsec = 0;
    bool IsDir() const;
    bool IsLink() const;
    bool IsReg() const;
};
// statx relative to dirfd (AT_FDCWD for absolute paths); `follow` False = the link itself.
Stat StatPath(const std::string& path, bool follow, int dirfd = -100);
Stat StatFd(int fd);

// ---- directories -------------------------------------------------------------------------
struct DirEntry {
    std::string name;
    uint64_t ino = 0;
    uint8_t type = 0;   // DT_* (DT_UNKNOWN on some file systems)
};
// Every entry except "." and "..", in the order getdents64 gives them. False with errno
// set when the folder cannot be read.
bool ReadDirectory(const std::string& path, std::vector<DirEntry>& out);
bool ReadDirectoryFd(int dirfd, std::vector<DirEntry>& out);   // reads from the fd's position
int OpenDirectory(const std::string& path);                    // O_DIRECTORY|O_NOFOLLOW|O_CLOEXEC

// ---- extended attributes ---------------------------------------------------------------
inline constexpr const char* kFinderInfoAttr = "user.com.apple.FinderInfo";
inline constexpr const char* kResourceForkAttr = "user.com.apple.ResourceFork";
inline constexpr const char* kCommentAttr = "user.xdg.comment";
// The attribute's value of the item itself (links not followed); nullopt with errno set
// when it is missing (ENODATA) or cannot be read.
std::optional<std::string> GetAttr(const std::string& path, const char* name);
int SetAttr(const std::string& path, const char* name, const std::string& value);   // 0 or errno
int RemoveAttr(const std::string& path, const char* name);                          // 0 or errno

// The 32-byte FinderInfo block (zeros when there is none).
std::string ReadFinderInfo(const std::string& path);
int WriteFinderInfo(const std::string& path, const std::string& info);   // 0 or errno
inline constexpr uint16_t kFinderFlagInvisible = 0x4000;
inline constexpr uint16_t kFinderFlagAlias = 0x8000;

// ---- invisibility ---------------------------------------------------------------------------
// The lines of `folder`/.hidden; read only from a regular file, without following a link
// or blocking on a FIFO, at most `limit` bytes.
std::vector<std::string> ReadHiddenList(const std::string& folder, size_t limit = 1 << 20);
bool IsListedHidden(const std::string& folder, const std::string& name);
// Adds or removes the whole line `name` in `folder`/.hidden, replacing the file atomically.
int SetListedHidden(const std::string& folder, const std::string& name, bool hidden);   // 0 or errno
bool IsInvisible(const std::string& path);   // "." name, FinderInfo flag or .hidden line

// ---- volumes ---------------------------------------------------------------------------------
struct MountEntry {
    std::string mountPoint;   // decoded bytes
    std::string fsType;
    std::string source;
    uint32_t major = 0, minor = 0;
};
// Parses /proc/self/mountinfo text; octal escapes (\040, \011, \012, \134) decoded.
std::vector<MountEntry> ParseMountInfo(const std::string& text);
// Only the real mounts: no pseudo file systems (proc, sysfs, cgroup, ...).
bool IsRealFileSystem(const MountEntry& m);
// "/" first, then the real mounts in mount order, each mount point once.
std::vector<std::string> VolumeRoots();
bool IsMountPoint(const std::string& path);
// The volume reference number of a device: a 16-bit negative number, stable for the run.
int16_t VRefNumForDevice(uint64_t dev);
bool DeviceForVRefNum(int16_t vRefNum, uint64_t& dev);

// ---- catalogue identifiers ------------------------------------------------------------------
// Identifiers 1 (the parent of a volume root) and 2 (a volume root) are reserved, so an
// inode with such a number, or one whose low 32 bits give one, is moved out of the way.
int64_t NodeID64(const Stat& st, bool isVolumeRoot);   // 0 for a missing item
uint32_t FoldID(int64_t id);                           // the 32-bit form of catalogue records
// Folders seen by identifier, so (volume, folder id) finds the folder again.
void RememberFolder(uint64_t dev, int64_t id, const std::string& path);
bool LookupFolder(uint64_t dev, int64_t id, std::string& path);   // verified against the disk

// ---- time -------------------------------------------------------------------------------------
inline constexpr int64_t kUnixTo1904 = 2082844800;   // seconds from 1904-01-01 to 1970-01-01

// ---- persistent references ---------------------------------------------------------------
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

// ---- copying ----------------------------------------------------------------------------------
// Copies a regular file's bytes, mode, times and Finder attributes to `to` (created
// exclusively; a partial copy is removed). 0 or errno.
int CopyRegularFile(const std::string& from, const std::string& to);

}  // namespace fw::fsys
