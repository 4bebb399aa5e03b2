#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fw::fsys {

struct Stat {
    bool ok = false;
    int err = 0;
    uint64_t dev = 0, ino = 0;
    // The mount the entry was reached through: two bind mounts of one file system share
    // `dev` but not this. 0 when the kernel does not report it.
    uint64_t mntId = 0;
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
// As StatPath, from what the kernel holds of the item: a network file system answers from its
// cache instead of asking its server (as far as the kernel allows), and an automount point is
// not mounted. For looking at mount points, one of which may be a server's that went away.
Stat StatPathCached(const std::string& path, bool follow, int dirfd = -100);
Stat StatFd(int fd);
// The status an item is shown by: its target's, or a link's own when it leads nowhere.
Stat StatShown(const std::string& path);

// Test seam: `hook` is called, on the calling thread, before every status read of StatPath
// and StatPathCached (with its path, relative to its folder where one is given) and StatFd
// (with ""), so a test can count the reads made on a thread or hold one. Nil ends that.
void SetStatHook(std::function<void(const std::string& path)> hook);

// Test seam: `map` answers, for an item's inode on the disk, the one status reads and directory
// reads report for it (the same number for one it leaves alone), so a test can have an item made
// later take the inode of one that went, whatever the file system hands out. Nil ends that.
// Any thread may call `map`.
void SetInodeMap(std::function<uint64_t(uint64_t ino)> map);
namespace detail {
extern std::atomic<bool> gInodesMapped;
uint64_t MapInode(uint64_t ino);
}   // namespace detail
// The inode reads report for the item with inode `ino` on the disk.
inline uint64_t ReportedInode(uint64_t ino)
{
    return detail::gInodesMapped.load(std::memory_order_relaxed) ? detail::MapInode(ino) : ino;
}

// What a status read can tell of an item's state: a change to it in place, or another item
// renamed over it, gives another stamp. Stamps are equal only when both are `settled`: the kernel
// stamps changes with its coarse clock, so an item looked at within the tick of its latest change
// could change again under the same times.
struct ChangeStamp {
    bool settled = false;
    bool exists = false;
    uint64_t dev = 0, ino = 0, size = 0;
    int64_t mtimeSec = 0, ctimeSec = 0;
    uint32_t mtimeNsec = 0, ctimeNsec = 0;
    bool operator==(const ChangeStamp& o) const;
};
ChangeStamp StampOf(const Stat& st);
// The stamp of `path` now (followed): a missing item has a settled stamp of its own, an item
// that cannot be looked at an unsettled one.
ChangeStamp StampOfPath(const std::string& path);

}   // namespace fw::fsys
