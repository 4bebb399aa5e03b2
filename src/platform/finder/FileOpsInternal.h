#pragma once

// What the parts of the file operations (FileOps*.cpp: scanning and moving, copying,
// deleting) share. No other file includes this.

#include <unistd.h>

#include <atomic>
#include <string>

#include "platform/fw/fsys/Paths.h"

namespace finder::fileops {

struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    void reset(int f = -1)
    {
        if (fd >= 0) ::close(fd);
        fd = f;
    }
};

inline bool IsStopped(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

// The folder holding a path as given: "." for a bare name.
inline std::string HoldingFolder(const std::string& path)
{
    return path.find('/') == std::string::npos ? std::string(".") : fw::fsys::ParentPath(path);
}

}   // namespace finder::fileops
