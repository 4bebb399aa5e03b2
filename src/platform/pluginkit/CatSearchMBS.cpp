#include "platform/pluginkit/CatSearchMBS.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Text.h"

namespace pluginkit {

struct CatSearchMBS::Shared {
    std::atomic<bool> cancel{false};
    fw::WorkerNotice notice;

    // Written by the worker that opened the root, read after `opened`.
    std::atomic<bool> opened{false};
    int rootFd = -1;           // a folder to walk, or -1
    bool rootIsFile = false;   // a file: only its own name is checked
    bool rootNotFound = false;
    std::string rootPath;   // where a link given as the root leads
    uint64_t rootDev = 0, rootMnt = 0, rootIno = 0;

    std::mutex mu;
    std::vector<std::string> hits;   // paths not yet taken
    bool done = false;

    ~Shared()
    {
        if (rootFd >= 0) ::close(rootFd);
    }
};

namespace {

using Clock = std::chrono::steady_clock;
using HitReader = std::function<void(const std::string&, const std::vector<std::string>&)>;
constexpr size_t kBatch = 256;
constexpr auto kFlushEvery = std::chrono::milliseconds(20);

bool Contains(std::string_view hay, const std::string& needle, bool partial)
{
    if (!partial) return hay.size() == needle.size() && std::memcmp(hay.data(), needle.data(), hay.size()) == 0;
    if (needle.size() > hay.size()) return false;
    return ::memmem(hay.data(), hay.size(), needle.data(), needle.size()) != nullptr;
}

// The caller's reading of some hits, on the worker. A reader that fails leaves those hits
// without what it reads; the hits themselves are still given.
void ReadFoundHits(const HitReader& read, const std::string& folder, const std::vector<std::string>& names)
{
    if (!read) return;
    try {
        read(folder, names);
    } catch (...) {}
}

// The walk of one folder tree, on the worker. Only the last few folders of the path being
// walked stay open, so a deep tree needs a bounded number of descriptors; a closed one is
// opened again through ".." of its child (or, when that is no longer it, by its path).
class Walker {
public:
    Walker(std::shared_ptr<CatSearchMBS::Shared> s, std::string folded, bool partial, bool recursive, HitReader read)
        : s_(std::move(s)), folded_(std::move(folded)), partial_(partial), recursive_(recursive), read_(std::move(read))
    {}

    // Walks the folder open at `rootFd`, which it closes.
    void Run(int rootFd, const std::string& rootPath)
    {
        fw::WorkerCheckpoint();
        std::vector<Frame> stack;
        stack.push_back(Frame{rootFd, s_->rootIno, rootPath == "/" ? std::string() : rootPath, {}, 0});
        size_t firstOpen = 0;
        Read(stack.back());
        while (!stack.empty() && !Cancelled()) {
            Frame& top = stack.back();
            if (top.next < top.subfolders.size()) {
                const auto& [name, ino] = top.subfolders[top.next++];
                const int fd = top.fd >= 0 ? fw::fsys::OpenDirectoryAt(top.fd, name.c_str()) : -1;
                if (fd < 0) continue;   // gone or unreadable: skipped
                if (!Is(fd, ino)) {     // swapped for something else meanwhile
                    ::close(fd);
                    continue;
                }
                stack.push_back(Frame{fd, ino, top.path + "/" + name, {}, 0});
                if (stack.size() - firstOpen > kOpenFrames) {
                    ::close(stack[firstOpen].fd);
                    stack[firstOpen++].fd = -1;
                }
                Read(stack.back());
                continue;
            }
            if (stack.size() > 1 && firstOpen == stack.size() - 1) {
                Frame& parent = stack[stack.size() - 2];
                parent.fd = Reopen(top.fd, parent);
                --firstOpen;
            }
            if (top.fd >= 0) ::close(top.fd);
            stack.pop_back();
        }
        for (const Frame& f : stack)
            if (f.fd >= 0) ::close(f.fd);
        Flush(true);
    }

private:
    struct Frame {
        int fd = -1;
        uint64_t ino = 0;
        std::string path;   // "" for the root "/"
        std::vector<std::pair<std::string, uint64_t>> subfolders;
        size_t next = 0;
    };
    static constexpr size_t kOpenFrames = 16;

    bool Cancelled() const { return s_->cancel.load(std::memory_order_relaxed); }

    bool Is(int fd, uint64_t ino) const
    {
        const fw::fsys::Stat st = fw::fsys::StatFd(fd);
        return st.IsDir() && st.ino == ino && st.dev == s_->rootDev && st.mntId == s_->rootMnt;
    }

    int Reopen(int childFd, const Frame& parent) const
    {
        if (childFd >= 0) {
            const int fd = fw::fsys::OpenDirectoryAt(childFd, "..");
            if (fd >= 0 && Is(fd, parent.ino)) return fd;
            if (fd >= 0) ::close(fd);
        }
        const int fd = fw::fsys::OpenDirectory(parent.path.empty() ? std::string("/") : parent.path);
        if (fd >= 0 && Is(fd, parent.ino)) return fd;
        if (fd >= 0) ::close(fd);
        return -1;   // moved away: the rest of it is skipped
    }

    void Read(Frame& f)
    {
        if (f.fd < 0) return;
        std::string name;
        // A read that fails part-way keeps what it gave; the folder is skipped from there.
        (void)fw::fsys::ForEachEntry(f.fd, [&](const fw::fsys::RawEntry& e) {
            if (Cancelled()) return false;
            if (CatSearchNameMatches(e.name, folded_, partial_)) {
                names_.emplace_back(e.name);
                if (names_.size() >= kBatch) Hand(f);
            }
            if (recursive_ && (e.type == DT_DIR || e.type == DT_UNKNOWN)) {
                name.assign(e.name);
                const fw::fsys::Stat st = fw::fsys::StatPath(name, false, f.fd);
                // Another mount (a bind mount of the same file system too) is not entered.
                if (st.ok && st.IsDir() && st.dev == s_->rootDev && st.mntId == s_->rootMnt)
                    f.subfolders.emplace_back(name, st.ino);
            }
            return true;
        });
        Hand(f);
        Flush(false);
    }

    // The names found so far in `f`, read by the caller's reader and queued as paths.
    void Hand(const Frame& f)
    {
        if (names_.empty() || Cancelled()) {
            names_.clear();
            return;
        }
        const std::string folder = f.path.empty() ? std::string("/") : f.path;
        ReadFoundHits(read_, folder, names_);
        for (const std::string& n : names_) pending_.push_back(fw::fsys::JoinPath(folder, n));
        names_.clear();
        Flush(false);
    }

    void Flush(bool last)
    {
        const auto now = Clock::now();
        if (!last && (pending_.empty() || (pending_.size() < kBatch && now - lastFlush_ < kFlushEvery))) return;
        lastFlush_ = now;
        {
            std::lock_guard<std::mutex> lock(s_->mu);
            if (s_->hits.empty()) s_->hits.swap(pending_);
            else
                s_->hits.insert(s_->hits.end(), std::make_move_iterator(pending_.begin()),
                                std::make_move_iterator(pending_.end()));
            if (last) s_->done = true;
        }
        pending_.clear();
        s_->notice.Post();
        // Not after the last: the caller may already have seen the end and moved on, and a
        // hold meant for a later walk would catch this one.
        if (!last) fw::WorkerCheckpoint();
    }

    std::shared_ptr<CatSearchMBS::Shared> s_;
    std::string folded_;
    bool partial_;
    bool recursive_;
    HitReader read_;
    std::vector<std::string> names_;   // found in the folder being read, not yet handed on
    std::vector<std::string> pending_;
    Clock::time_point lastFlush_ = Clock::now();
};

}   // namespace

bool CatSearchNameMatches(std::string_view name, const std::string& folded, bool partial)
{
    // Folds ASCII into a buffer on the stack; a name with a byte >= 0x80 takes the full fold.
    char buffer[256];
    if (name.size() <= sizeof buffer) {
        size_t i = 0;
        for (; i < name.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(name[i]);
            if (c >= 0x80) break;
            buffer[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
        if (i == name.size()) return Contains(std::string_view(buffer, i), folded, partial);
    }
    const std::string key = fw::FoldedKey(std::string(name));
    return Contains(key, folded, partial);
}

CatSearchMBS::CatSearchMBS() : shared_(std::make_shared<Shared>()) {}

CatSearchMBS::~CatSearchMBS() { shared_->cancel.store(true); }

bool CatSearchMBS::Search(const fw::Ref<fw::FolderItem>& volume, bool allowRecursiveSearch)
{
    if (searched_) return false;   // one search per object
    searched_ = true;
    recursive_ = allowRecursiveSearch;
    if (!volume) {
        shared_->opened = true;
        notFound_ = true;
        return false;
    }
    rootPath_ = volume->NativePath();
    // Opening the root may hang on a dead network mount: the worker does it, and a root that
    // does not answer in time counts as one that cannot be read.
    std::thread([s = shared_, path = rootPath_]() mutable {
        fw::fsys::Stat st = fw::fsys::StatPath(path, false);
        if (st.IsLink()) {
            // Searched as the item it points to, as an alias would be.
            if (char* real = ::realpath(path.c_str(), nullptr)) {
                path = real;
                std::free(real);
                st = fw::fsys::StatPath(path, false);
            } else {
                s->rootNotFound = errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
                st = fw::fsys::Stat{};
            }
        }
        s->rootPath = path;
        if (st.ok && st.IsDir()) {
            const int fd = fw::fsys::OpenDirectory(path);
            const fw::fsys::Stat at = fd >= 0 ? fw::fsys::StatFd(fd) : fw::fsys::Stat{};
            if (at.ok && at.IsDir()) {
                s->rootFd = fd;
                s->rootDev = at.dev;
                s->rootMnt = at.mntId;
                s->rootIno = at.ino;
            } else if (fd >= 0) {
                ::close(fd);
            }
        } else if (st.ok) {
            s->rootIsFile = true;
        }
        s->opened.store(true);
        s->notice.Post();
    }).detach();
    const int32_t wait = std::max<int32_t>(ResponseTimeout, 1000);
    const auto until = Clock::now() + std::chrono::milliseconds(wait);
    while (!shared_->opened.load()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) break;
        shared_->notice.Wait(static_cast<int32_t>(left));
    }
    if (!shared_->opened.load()) {
        // The worker may still answer later; what it opens goes with the shared state.
        unanswered_ = true;
        return false;
    }
    rootPath_ = shared_->rootPath;
    notFound_ = shared_->rootNotFound;
    return shared_->rootFd >= 0 || shared_->rootIsFile;
}

int32_t CatSearchMBS::SearchNext()
{
    if (!searched_) return kCannotSearch;
    if (!started_) {
        started_ = true;
        if (!Start()) return kEnd;
    }
    for (int round = 0; round < 2; ++round) {
        if (taken_ < batch_.size()) {
            result_ = fw::New<fw::FolderItem>(std::move(batch_[taken_++]));
            return 0;
        }
        bool done;
        {
            std::lock_guard<std::mutex> lock(shared_->mu);
            batch_.clear();
            batch_.swap(shared_->hits);
            done = shared_->done;
        }
        taken_ = 0;
        if (!batch_.empty()) continue;
        if (done) return kEnd;
        if (round == 0 && !shared_->notice.Wait(ResponseTimeout)) return 1;
    }
    return 1;
}

bool CatSearchMBS::Start()
{
    Shared& s = *shared_;
    if (unanswered_ || !s.opened.load() || (s.rootFd < 0 && !s.rootIsFile)) return false;
    // An empty text would match every name.
    if (Name.empty()) return false;
    std::string folded = fw::FoldedKey(Name);
    if (s.rootIsFile) {
        std::thread([sp = shared_, path = rootPath_, folded = std::move(folded), partial = PartialName,
                     read = ReadHits] {
            std::vector<std::string> hits;
            const std::string name = fw::fsys::BaseName(path);
            if (CatSearchNameMatches(name, folded, partial)) {
                ReadFoundHits(read, fw::fsys::ParentPath(path), {name});
                hits.push_back(path);
            }
            {
                std::lock_guard<std::mutex> lock(sp->mu);
                sp->hits = std::move(hits);
                sp->done = true;
            }
            sp->notice.Post();
        }).detach();
        return true;
    }
    const int fd = std::exchange(s.rootFd, -1);
    std::thread([sp = shared_, fd, path = rootPath_, folded = std::move(folded), partial = PartialName,
                 recursive = recursive_, read = ReadHits] {
        Walker(sp, folded, partial, recursive, read).Run(fd, path);
    }).detach();
    return true;
}

}   // namespace pluginkit
