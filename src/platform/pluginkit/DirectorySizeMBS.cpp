#include "platform/pluginkit/DirectorySizeMBS.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/fsys/Fsys.h"

namespace pluginkit {

namespace {

struct Totals {
    bool ok = false;
    double physical = 0, logical = 0;
    int64_t items = 0, files = 0, folders = 0;
};

struct Walker {
    Walker(const std::atomic<bool>& c, bool forks) : cancel(c), withForks(forks) {}
    const std::atomic<bool>& cancel;
    bool withForks;
    dev_t dev = 0;
    std::unordered_set<ino_t> linked;   // inodes with several links, counted once
    Totals t;

    void Add(const struct stat& st)
    {
        if (!S_ISDIR(st.st_mode) && st.st_nlink > 1 && !linked.insert(st.st_ino).second) return;
        t.physical += static_cast<double>(st.st_blocks) * 512.0;
        if (S_ISREG(st.st_mode)) t.logical += static_cast<double>(st.st_size);
    }

    // Walks the folder open at `fd` (which it closes). False when cancelled, or when a folder
    // could not be read to its end: no total is better than a wrong one.
    bool Walk(int rootFd)
    {
        std::vector<int> stack{rootFd};
        alignas(8) char buf[64 * 1024];
        bool cancelled = false, failed = false;
        while (!stack.empty()) {
            int fd = stack.back();
            stack.pop_back();
            for (;;) {
                if (cancel.load(std::memory_order_relaxed)) {
                    cancelled = true;
                    break;
                }
                long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) failed = true;
                if (n <= 0) break;
                for (long off = 0; off < n;) {
                    auto* d = reinterpret_cast<struct dirent64*>(buf + off);
                    off += d->d_reclen;
                    const char* nm = d->d_name;
                    if (nm[0] == '.' && (nm[1] == 0 || (nm[1] == '.' && nm[2] == 0))) continue;
                    struct stat st;
                    if (::fstatat(fd, nm, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;   // gone meanwhile
                    if (st.st_dev != dev) continue;   // another mount: not entered, not counted
                    ++t.items;
                    Add(st);
                    if (S_ISDIR(st.st_mode)) {
                        ++t.folders;
                        int child = ::openat(fd, nm, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                        if (child >= 0) stack.push_back(child);
                    } else {
                        ++t.files;
                        if (withForks && S_ISREG(st.st_mode)) {
                            // Attribute bytes already live in the blocks counted above.
                            char path[32];
                            std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
                            std::string full = std::string(path) + "/" + nm;
                            ssize_t rs = ::lgetxattr(full.c_str(), fw::fsys::kResourceForkAttr, nullptr, 0);
                            if (rs > 0) t.logical += static_cast<double>(rs);
                        }
                    }
                }
            }
            ::close(fd);
            if (cancelled || failed) break;
        }
        for (int fd : stack) ::close(fd);
        return !cancelled && !failed;
    }
};

}  // namespace

DirectorySizeMBS::DirectorySizeMBS() : cancel_(std::make_shared<std::atomic<bool>>(false)) {}

DirectorySizeMBS::~DirectorySizeMBS() { cancel_->store(true); }

void DirectorySizeMBS::SetCancel(bool cancel) { cancel_->store(cancel); }

bool DirectorySizeMBS::Cancel() const { return cancel_->load(); }

bool DirectorySizeMBS::Update(const fw::Ref<fw::FolderItem>& folder, bool withResourceForks, int32_t ticks)
{
    if (!folder) return false;
    cancel_->store(false);
    const std::string path = folder->NativePath();
    // The worker keeps its own copies: a thread killed while it waits leaves this object behind.
    auto result = std::make_shared<Totals>();
    auto cancel = cancel_;
    fw::RunOnWorkerThread([path, withResourceForks, result, cancel] {
        int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return;
        }
        Walker w(*cancel, withResourceForks);
        w.dev = st.st_dev;
        w.Add(st);
        if (w.Walk(fd)) {
            w.t.ok = true;
            *result = w.t;
        }
    });
    if (!result->ok || cancel_->load()) return false;
    physical_ = result->physical;
    logical_ = result->logical;
    items_ = static_cast<int32_t>(std::min<int64_t>(result->items, INT32_MAX));
    files_ = static_cast<int32_t>(std::min<int64_t>(result->files, INT32_MAX));
    folders_ = static_cast<int32_t>(std::min<int64_t>(result->folders, INT32_MAX));
    return true;
}

}  // namespace pluginkit
