#include "platform/pluginkit/DirectorySizeMBS.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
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
    uint64_t dev = 0, mnt = 0;             // the mount the walk stays on
    std::unordered_set<uint64_t> linked;   // inodes with several links, counted once
    Totals t;

    // A folder read to its end whose subfolders are still to be walked. Only the last few
    // frames keep their folder open, so a wide or deep tree needs no descriptor per folder;
    // a closed one is opened again through ".." of its child when the walk comes back.
    struct Frame {
        int fd = -1;
        uint64_t ino = 0;
        std::string path;   // for the attribute look-up of kernels without getxattrat
        std::vector<std::pair<std::string, uint64_t>> subfolders;   // name, inode
        size_t next = 0;
    };
    static constexpr size_t kOpenFrames = 16;

    bool SameMount(const fw::fsys::Stat& st) const { return st.dev == dev && st.mntId == mnt; }

    // The path is for kernels without getxattrat, which need it.
    double ResourceForkSize(int dirfd, const std::string& name, const std::string& folderPath)
    {
        const long n = fw::fsys::AttrSizeAt(dirfd, name.c_str(), folderPath, fw::fsys::kResourceForkAttr);
        return n > 0 ? static_cast<double>(n) : 0;
    }

    void Add(const fw::fsys::Stat& st)
    {
        if (!st.IsDir() && st.nlink > 1 && !linked.insert(st.ino).second) return;
        t.physical += static_cast<double>(st.blocks) * 512.0;
        if (st.IsReg()) t.logical += static_cast<double>(st.size);
    }

    // Counts the entries of the folder open at `f.fd` and notes its subfolders. False when
    // cancelled or when an entry could not be read: no total is better than a wrong one.
    bool Read(Frame& f)
    {
        std::string name;
        bool failed = false;
        int err = fw::fsys::ForEachEntry(f.fd, [&](const fw::fsys::RawEntry& e) {
            if (cancel.load(std::memory_order_relaxed)) return false;
            name.assign(e.name);
            const fw::fsys::Stat st = fw::fsys::StatPath(name, false, f.fd);
            if (!st.ok) {
                if (st.err == ENOENT) return true;   // gone meanwhile
                failed = true;
                return false;
            }
            if (!SameMount(st)) return true;   // another mount: not entered, not counted
            ++t.items;
            Add(st);
            if (st.IsDir()) {
                ++t.folders;
                f.subfolders.emplace_back(name, st.ino);
            } else {
                ++t.files;
                if (withForks && st.IsReg()) t.logical += ResourceForkSize(f.fd, name, f.path);
            }
            return true;
        });
        return err == 0 && !failed && !cancel.load(std::memory_order_relaxed);
    }

    // An opened folder is still the one that was listed, on the walk's mount.
    bool Is(int fd, uint64_t ino) const
    {
        const fw::fsys::Stat st = fw::fsys::StatFd(fd);
        return st.IsDir() && SameMount(st) && st.ino == ino;
    }

    // Walks the folder open at `rootFd` (which it closes), depth first.
    bool Walk(int rootFd, uint64_t rootIno, const std::string& rootPath)
    {
        std::vector<Frame> stack;
        stack.push_back(Frame{rootFd, rootIno, rootPath, {}, 0});
        size_t firstOpen = 0;
        bool ok = Read(stack.back());
        while (ok && !stack.empty()) {
            Frame& top = stack.back();
            if (top.next < top.subfolders.size()) {
                const auto& [name, ino] = top.subfolders[top.next++];
                int fd = fw::fsys::OpenDirectoryAt(top.fd, name.c_str());
                if (fd < 0 && errno == ENOENT) continue;   // gone meanwhile
                if (fd < 0 || !Is(fd, ino)) {
                    if (fd >= 0) ::close(fd);
                    ok = false;
                    break;
                }
                std::string path = top.path + "/" + name;
                stack.push_back(Frame{fd, ino, std::move(path), {}, 0});
                if (stack.size() - firstOpen > kOpenFrames) {
                    ::close(stack[firstOpen].fd);
                    stack[firstOpen++].fd = -1;
                }
                ok = Read(stack.back());
                continue;
            }
            if (stack.size() > 1 && firstOpen == stack.size() - 1) {
                Frame& parent = stack[stack.size() - 2];
                parent.fd = fw::fsys::OpenDirectoryAt(top.fd, "..");
                if (parent.fd < 0 || !Is(parent.fd, parent.ino)) ok = false;   // moved meanwhile
                --firstOpen;
            }
            ::close(top.fd);
            stack.pop_back();
        }
        for (const Frame& f : stack)
            if (f.fd >= 0) ::close(f.fd);
        return ok;
    }
};

}   // namespace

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
        const fw::fsys::Stat st = fw::fsys::StatFd(fd);
        if (!st.ok) {
            ::close(fd);
            return;
        }
        fw::WorkerCheckpoint();
        Walker w(*cancel, withResourceForks);
        w.dev = st.dev;
        w.mnt = st.mntId;
        w.Add(st);
        if (w.Walk(fd, st.ino, path)) {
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

}   // namespace pluginkit
