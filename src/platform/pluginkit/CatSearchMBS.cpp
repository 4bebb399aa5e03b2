#include "platform/pluginkit/CatSearchMBS.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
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
    if (!partial) return hay == needle;
    // A scan for the first byte, then a compare: names are short, and memmem's setup for
    // each one cost more.
    return hay.find(needle) != std::string_view::npos;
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

using Subfolders = std::vector<std::pair<std::string, uint64_t>>;

// What every reader of the walk's folders goes by.
struct WalkRules {
    const CatSearchMBS::Shared* s;
    std::string folded;
    bool partial;
    bool recursive;

    bool Cancelled() const { return s->cancel.load(std::memory_order_relaxed); }

    // Whether the folder open at `fd` is the one `ino` named, on the root's mount.
    bool Is(int fd, uint64_t ino) const
    {
        const fw::fsys::Stat st = fw::fsys::StatFd(fd);
        return st.IsDir() && st.ino == ino && st.dev == s->rootDev && st.mntId == s->rootMnt;
    }

    // Reads the folder open at `fd`: `hit(name)` for each name that matches, in the folder's
    // order, and its subfolders on the root's mount into `subfolders` (with recursive). A read
    // that fails part-way keeps what it gave; the folder is skipped from there.
    template <typename Hit>
    void Read(int fd, Subfolders& subfolders, Hit&& hit) const
    {
        std::string name;
        (void)fw::fsys::ForEachEntry(fd, [&](const fw::fsys::RawEntry& e) {
            if (Cancelled()) return false;
            if (CatSearchNameMatches(e.name, folded, partial)) hit(e.name);
            if (recursive && (e.type == DT_DIR || e.type == DT_UNKNOWN)) {
                name.assign(e.name);
                const fw::fsys::Stat st = fw::fsys::StatPath(name, false, fd);
                // Another mount (a bind mount of the same file system too) is not entered.
                if (st.ok && st.IsDir() && st.dev == s->rootDev && st.mntId == s->rootMnt)
                    subfolders.emplace_back(name, st.ino);
            }
            return true;
        });
    }
};

// Folders read ahead of the walk by a few helper threads, so that several folders are read at
// once while the walk still gives its hits in its own order. A folder is known by its place in
// the walk: the indexes of the subfolders that lead to it, four bytes each, so that keys sort
// in the order the walk comes to them. The helpers always take the first folder still to read,
// and stop while kAhead folders wait for the walk; the walk reads a folder itself when no helper
// has taken it yet, or when a helper could not read it.
class ReadAhead {
public:
    struct Listing {
        std::vector<std::string> hits;
        Subfolders subfolders;
    };

    // `rootFd` is the walk's root, which the helpers open their folders below.
    ReadAhead(const WalkRules& rules, int rootFd, unsigned helpers)
        : rules_(rules), rootFd_(::fcntl(rootFd, F_DUPFD_CLOEXEC, 0)), helpers_(helpers)
    {}

    ~ReadAhead()
    {
        {
            std::lock_guard<std::mutex> lock(mu_);
            quit_ = true;
        }
        work_.notify_all();
        for (std::thread& t : threads_) t.join();
        if (rootFd_ >= 0) ::close(rootFd_);
    }

    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    static std::string ChildKey(const std::string& key, size_t index)
    {
        std::string child = key;
        for (int shift = 24; shift >= 0; shift -= 8) child.push_back(static_cast<char>((index >> shift) & 0xff));
        return child;
    }

    // Whether the subfolders of the folder at `key` are read ahead: a very deep walk goes on alone.
    static bool Below(const std::string& key) { return key.size() / 4 < kDepth; }

    // The subfolders of the folder at `key`, `rel` its path below the root ("" for the root),
    // become folders to read ahead.
    void Add(const std::string& key, const std::string& rel, const Subfolders& subfolders)
    {
        if (rootFd_ < 0 || subfolders.empty() || !Below(key)) return;
        {
            std::lock_guard<std::mutex> lock(mu_);
            AddLocked(key, rel, subfolders);
            while (threads_.size() < helpers_) {
                try {
                    threads_.emplace_back([this] { Help(); });
                } catch (const std::system_error&) {
                    helpers_ = threads_.size();   // the walk reads what the others leave
                }
            }
        }
        work_.notify_all();
    }

    // The walk comes to the folder at `key`: its listing when a helper read it, else False (a
    // helper could not read it, or none took it, and now none will).
    bool Take(const std::string& key, Listing& listing)
    {
        std::unique_lock<std::mutex> lock(mu_);
        Pass(key);
        while (reading_.count(key)) done_.wait(lock);
        bool got = false;
        if (const auto found = read_.find(key); found != read_.end()) {
            listing = std::move(found->second);
            read_.erase(found);
            got = true;
        }
        waiting_.erase(key);
        lock.unlock();
        work_.notify_all();   // room for one more
        return got;
    }

    // The walk skips the folder at `key` (it went meanwhile): nothing below it is read any more.
    void Skip(const std::string& key)
    {
        {
            std::lock_guard<std::mutex> lock(mu_);
            Pass(key + '\xff');
        }
        work_.notify_all();
    }

private:
    struct Folder {
        std::string rel;
        uint64_t ino = 0;
    };
    static constexpr size_t kAhead = 64;
    static constexpr size_t kDepth = 64;

    void AddLocked(const std::string& key, const std::string& rel, const Subfolders& subfolders)
    {
        for (size_t i = 0; i < subfolders.size(); ++i) {
            const auto& [name, ino] = subfolders[i];
            waiting_.emplace(ChildKey(key, i), Folder{rel.empty() ? name : rel + "/" + name, ino});
        }
    }

    // Everything before `key` is behind the walk: dropped.
    void Pass(const std::string& key)
    {
        if (key > front_) front_ = key;
        waiting_.erase(waiting_.begin(), waiting_.lower_bound(front_));
        read_.erase(read_.begin(), read_.lower_bound(front_));
    }

    void Help()
    {
        std::unique_lock<std::mutex> lock(mu_);
        for (;;) {
            work_.wait(lock, [&] {
                return quit_ || rules_.Cancelled() || (!waiting_.empty() && read_.size() + reading_.size() < kAhead);
            });
            if (quit_ || rules_.Cancelled()) return;
            auto first = waiting_.begin();
            const std::string key = first->first;
            const Folder folder = std::move(first->second);
            waiting_.erase(first);
            reading_.insert(key);
            lock.unlock();
            Listing listing;
            const bool ok = ReadOne(folder, listing);
            lock.lock();
            reading_.erase(key);
            if (ok && key >= front_) {
                if (Below(key)) AddLocked(key, folder.rel, listing.subfolders);
                read_.emplace(key, std::move(listing));
            }
            lock.unlock();
            done_.notify_all();
            work_.notify_all();
            lock.lock();
        }
    }

    // Opened below the root by its path, and taken only when it is still the folder the walk
    // found there.
    bool ReadOne(const Folder& folder, Listing& listing) const
    {
        const int fd = ::openat(rootFd_, folder.rel.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return false;
        bool ok = false;
        try {
            if (rules_.Is(fd, folder.ino)) {
                rules_.Read(fd, listing.subfolders, [&](std::string_view name) { listing.hits.emplace_back(name); });
                ok = !rules_.Cancelled();
            }
        } catch (...) {}
        ::close(fd);
        return ok;
    }

    const WalkRules& rules_;
    const int rootFd_;
    unsigned helpers_;
    std::vector<std::thread> threads_;

    std::mutex mu_;
    std::condition_variable work_, done_;
    bool quit_ = false;
    std::string front_;                       // the walk is at or past this key
    std::map<std::string, Folder> waiting_;   // to read, first in the walk's order first
    std::set<std::string> reading_;
    std::map<std::string, Listing> read_;
};

// The walk of one folder tree, on the worker. Only the last few folders of the path being
// walked stay open, so a deep tree needs a bounded number of descriptors; a closed one is
// opened again through ".." of its child (or, when that is no longer it, by its path).
class Walker {
public:
    Walker(std::shared_ptr<CatSearchMBS::Shared> s, std::string folded, bool partial, bool recursive, HitReader read)
        : s_(std::move(s)), rules_{s_.get(), std::move(folded), partial, recursive}, read_(std::move(read))
    {}

    // Walks the folder open at `rootFd`, which it closes.
    void Run(int rootFd, const std::string& rootPath)
    {
        fw::WorkerCheckpoint();
        std::optional<ReadAhead> ahead;
        if (const unsigned helpers = Helpers(); rules_.recursive && helpers > 0) ahead.emplace(rules_, rootFd, helpers);
        std::vector<Frame> stack;
        stack.push_back(Frame{rootFd, s_->rootIno, rootPath == "/" ? std::string() : rootPath, {}, 0, {}});
        if (ahead) stack.back().key.emplace();
        const size_t rootLength = stack.back().path.size();
        size_t firstOpen = 0;
        Read(stack.back());
        if (ahead) ahead->Add({}, {}, stack.back().subfolders);
        while (!stack.empty() && !rules_.Cancelled()) {
            Frame& top = stack.back();
            if (top.next < top.subfolders.size()) {
                const size_t index = top.next++;
                const auto& [name, ino] = top.subfolders[index];
                std::optional<std::string> key;
                if (ahead && top.key && ReadAhead::Below(*top.key)) key = ReadAhead::ChildKey(*top.key, index);
                const int fd = top.fd >= 0 ? fw::fsys::OpenDirectoryAt(top.fd, name.c_str()) : -1;
                if (fd >= 0 && !rules_.Is(fd, ino)) ::close(fd);   // swapped for something else meanwhile
                else if (fd >= 0) {
                    stack.push_back(Frame{fd, ino, top.path + "/" + name, {}, 0, std::move(key)});
                    if (stack.size() - firstOpen > kOpenFrames) {
                        ::close(stack[firstOpen].fd);
                        stack[firstOpen++].fd = -1;
                    }
                    Frame& child = stack.back();
                    ReadAhead::Listing listing;
                    if (child.key && ahead->Take(*child.key, listing)) {
                        Use(child, std::move(listing));
                    } else {
                        Read(child);
                        if (child.key) ahead->Add(*child.key, child.path.substr(rootLength + 1), child.subfolders);
                    }
                    continue;
                }
                if (key) ahead->Skip(*key);   // gone or unreadable: skipped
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
        ahead.reset();
        Flush(true);
    }

private:
    struct Frame {
        int fd = -1;
        uint64_t ino = 0;
        std::string path;   // "" for the root "/"
        Subfolders subfolders;
        size_t next = 0;
        std::optional<std::string> key;   // its place in the read-ahead, if it has one
    };
    static constexpr size_t kOpenFrames = 16;

    // Helpers besides the walk's own thread: reading folders is mostly the kernel's work, which
    // several processors share well.
    static unsigned Helpers()
    {
        const unsigned processors = std::thread::hardware_concurrency();
        return processors > 1 ? std::min(3u, processors - 1) : 0;
    }

    int Reopen(int childFd, const Frame& parent) const
    {
        if (childFd >= 0) {
            const int fd = fw::fsys::OpenDirectoryAt(childFd, "..");
            if (fd >= 0 && rules_.Is(fd, parent.ino)) return fd;
            if (fd >= 0) ::close(fd);
        }
        const int fd = fw::fsys::OpenDirectory(parent.path.empty() ? std::string("/") : parent.path);
        if (fd >= 0 && rules_.Is(fd, parent.ino)) return fd;
        if (fd >= 0) ::close(fd);
        return -1;   // moved away: the rest of it is skipped
    }

    void Read(Frame& f)
    {
        if (f.fd < 0) return;
        rules_.Read(f.fd, f.subfolders, [&](std::string_view name) { Found(f, name); });
        Hand(f);
        Flush(false);
    }

    // A folder a helper read, as Read would have.
    void Use(Frame& f, ReadAhead::Listing&& listing)
    {
        for (const std::string& name : listing.hits) Found(f, name);
        f.subfolders = std::move(listing.subfolders);
        Hand(f);
        Flush(false);
    }

    void Found(const Frame& f, std::string_view name)
    {
        names_.emplace_back(name);
        if (names_.size() >= kBatch) Hand(f);
    }

    // The names found so far in `f`, read by the caller's reader and queued as paths.
    void Hand(const Frame& f)
    {
        if (names_.empty() || rules_.Cancelled()) {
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
    WalkRules rules_;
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
    fw::StartOnWorkerThread([s = shared_, path = rootPath_]() mutable {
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
    });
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
        fw::StartOnWorkerThread(
            [sp = shared_, path = rootPath_, folded = std::move(folded), partial = PartialName, read = ReadHits] {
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
            });
        return true;
    }
    const int fd = std::exchange(s.rootFd, -1);
    fw::StartOnWorkerThread([sp = shared_, fd, path = rootPath_, folded = std::move(folded), partial = PartialName,
                             recursive = recursive_,
                             read = ReadHits] { Walker(sp, folded, partial, recursive, read).Run(fd, path); });
    return true;
}

}   // namespace pluginkit
