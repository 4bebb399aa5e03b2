#pragma once

#include <cstdint>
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
Stat StatFd(int fd);

}  // namespace fw::fsys
