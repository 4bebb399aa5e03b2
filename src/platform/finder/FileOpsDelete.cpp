#include "platform/finder/FileOps.h"
#include "platform/finder/FileOpsInternal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <time.h>

#include "platform/fw/fsys/Directory.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/runtime/WorkCrew.h"

namespace finder {

using namespace fileops;

namespace {

// Marks an entry that vanished between the listing and its turn.
constexpr uint8_t kGone = 0xFF;

uint8_t DirentType(mode_t m)
{
    if (S_ISDIR(m)) return DT_DIR;
    if (S_ISLNK(m)) return DT_LNK;
    return DT_REG;   // anything else goes with a plain unlink
}

}   // namespace

bool HoldsExpected(int folderFd, const std::string& name, const ExpectedItem& expected)
{
    return fw::fsys::IsSameItem(expected.item, fw::fsys::StatPath(name, false, folderFd), false);
}

int OpenHolderOf(const std::string& path, const ExpectedItem* expected)
{
    const int fd = fw::fsys::OpenDirectory(HoldingFolder(path));
    if (fd < 0) {
        // A link or a file where the folder was is another item than the folder listed.
        const int err = errno;
        return expected && (err == ELOOP || err == ENOTDIR) ? -ESTALE : -err;
    }
    if (!expected) return fd;
    // Identities as the records keep them (fw::fsys's device numbers).
    const fw::fsys::Stat folder = fw::fsys::StatFd(fd);
    const bool folderKnown = expected->folderDev != 0 || expected->folderIno != 0;
    const bool sameFolder =
        !folderKnown || (folder.ok && folder.dev == expected->folderDev && folder.ino == expected->folderIno);
    const std::string name = fw::fsys::BaseName(path);
    int err = 0;
    if (!sameFolder) {
        err = ESTALE;
    } else if (!HoldsExpected(fd, name, *expected)) {
        // Gone is told apart from replaced.
        const fw::fsys::Stat item = fw::fsys::StatPath(name, false, fd);
        err = item.ok ? ESTALE : item.err;
    }
    if (err == 0) return fd;
    ::close(fd);
    return -err;
}

namespace {

// Folders open at once during a deletion: a short chain, well inside the descriptor limit.
size_t OpenFolderLimit()
{
    struct rlimit rl {};
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return 64;
    return std::clamp<size_t>(static_cast<size_t>(rl.rlim_cur) / 8, 2, 64);
}

// The mount an open folder is on; False where the kernel does not tell.
bool MountIdOf(int fd, uint64_t& id)
{
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &sx) != 0 || !(sx.stx_mask & STATX_MNT_ID)) return false;
    id = sx.stx_mnt_id;
    return true;
}

}   // namespace

struct TreeDeleter::Frame {
    struct Entry {
        uint32_t at = 0;   // offset of the name in `names`
        uint8_t type = DT_UNKNOWN;
        uint64_t dev = 0, ino = 0;   // folders only: as the listing saw them
    };
    int fd = -1;   // -1 while closed to keep the chain short
    uint64_t dev = 0, ino = 0;
    std::string name;    // in the folder above
    std::string names;   // the entries' names, each ended by NUL
    std::vector<Entry> entries;
    size_t next = 0;
    size_t crewEnd = 0;   // entries before this one have been to the crew
    bool keep = false;    // something inside stays, and so does the folder
};

namespace {

constexpr unsigned kCrewHelpers = 3;
constexpr size_t kCrewRun = 256;        // files handed to the crew at once
constexpr unsigned kPaceWindow = 256;   // unlinks timed together
// An unlink that waits on nothing takes a few microseconds; one that waits on the device, a
// good part of a millisecond. Taken off the processor now and then, a thread still stays
// far below this.
constexpr long long kSlowUnlinkNs = 100000;

long long ClockNs(clockid_t clock)
{
    struct timespec ts {};
    ::clock_gettime(clock, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

}   // namespace

void TreeDeleter::UseCrew()
{
    if (!crew_) crew_ = std::make_unique<fw::WorkCrew>(kCrewHelpers, true);
}

// Each step may run on another thread and lasts a few dozen unlinks only, so a window of
// unlinks is timed across steps: each step's part goes into the window's totals when the
// step ends, and a window of slow unlinks that spent four times as long waiting as working
// calls the crew for the rest of the deletion.
void TreeDeleter::PaceFrom()
{
    stepWallNs_ = ClockNs(CLOCK_MONOTONIC);
    stepCpuNs_ = ClockNs(CLOCK_THREAD_CPUTIME_ID);
}

void TreeDeleter::PaceUntilNow()
{
    paceWallNs_ += ClockNs(CLOCK_MONOTONIC) - stepWallNs_;
    paceCpuNs_ += ClockNs(CLOCK_THREAD_CPUTIME_ID) - stepCpuNs_;
}

void TreeDeleter::NoteUnlinkPace()
{
    if (crew_ || ++paced_ < kPaceWindow) return;
    PaceUntilNow();
    PaceFrom();
    if (paceWallNs_ > 4 * paceCpuNs_ && paceWallNs_ > kSlowUnlinkNs * kPaceWindow) UseCrew();
    paced_ = 0;
    paceWallNs_ = paceCpuNs_ = 0;
}

// Hands the crew the files from f.next on, up to the next folder; each one gone is counted
// and marked, and one that could not go is left for the loop, which meets its error again.
void TreeDeleter::UnlinkRun(Frame& f, const std::atomic<bool>* cancel)
{
    std::vector<const char*> names;
    std::vector<size_t> at;
    size_t i = f.next;
    for (; i < f.entries.size() && names.size() < kCrewRun; ++i) {
        const Frame::Entry& e = f.entries[i];
        if (e.type == DT_DIR) break;
        if (e.type == kGone) continue;
        names.push_back(f.names.c_str() + e.at);
        at.push_back(i);
    }
    f.crewEnd = i == f.next ? i + 1 : i;
    if (names.empty()) return;
    // A name not tried once a stop is asked for stays, as ECANCELED.
    std::vector<int> errs(names.size(), ECANCELED);
    crew_->Run(names.size(), [&](size_t k) {
        if (!IsStopped(cancel)) errs[k] = ::unlinkat(f.fd, names[k], 0) == 0 ? 0 : errno;
    });
    for (size_t k = 0; k < names.size(); ++k) {
        if (errs[k] != 0 && errs[k] != ENOENT) continue;
        f.entries[at[k]].type = kGone;
        if (errs[k] == 0) {
            ++done;
            current_.assign(names[k]);
        }
    }
}

TreeDeleter::TreeDeleter(std::string root, std::optional<ExpectedItem> expected)
    : root_(std::move(root)), expected_(std::move(expected))
{}

TreeDeleter::~TreeDeleter()
{
    for (Frame& f : stack_)
        if (f.fd >= 0) ::close(f.fd);
    if (parentFd_ >= 0) ::close(parentFd_);
}

void TreeDeleter::Fail(std::string path, int err) { failures.push_back({std::move(path), err}); }

std::string TreeDeleter::PathOf(size_t depth, const std::string& name) const
{
    if (depth == 0) return root_;
    std::string p = root_;
    for (size_t i = 1; i < depth; ++i) p += "/" + stack_[i].name;
    if (!name.empty()) p += "/" + name;
    return p;
}

int TreeDeleter::OpenChecked(int parentFd, const char* name, uint64_t dev, uint64_t ino)
{
    // The shallowest open folders close first; the one being read from stays open.
    auto closeOne = [&] {
        for (size_t i = 0; i + 1 < stack_.size(); ++i) {
            if (stack_[i].fd < 0) continue;
            ::close(stack_[i].fd);
            stack_[i].fd = -1;
            --openFds_;
            return true;
        }
        return false;
    };
    // Another file system inside the tree is never entered; a bind mount shows the same
    // st_dev, so its mount id is compared once it is open.
    const bool isRoot = stack_.empty();
    if (!isRoot && dev != rootDev_) return -EXDEV;
    while (openFds_ >= maxOpen_ && closeOne()) {}
    int fd;
    while ((fd = fw::fsys::OpenDirectoryAt(parentFd, name)) < 0) {
        if ((errno != EMFILE && errno != ENFILE) || !closeOne()) return -errno;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_dev != dev || st.st_ino != ino) {
        // Not the folder the listing showed: it was swapped meanwhile, and is left alone.
        ::close(fd);
        return -ESTALE;
    }
    uint64_t mount = 0;
    if (isRoot) {
        rootMountKnown_ = MountIdOf(fd, rootMount_);
    } else if (rootMountKnown_ && MountIdOf(fd, mount) && mount != rootMount_) {
        ::close(fd);
        return -EXDEV;
    }
    return fd;
}

bool TreeDeleter::Enter(int parentFd, const std::string& name, uint64_t dev, uint64_t ino)
{
    const int fd = OpenChecked(parentFd, name.c_str(), dev, ino);
    if (fd < 0) {
        Fail(PathOf(stack_.size(), name), -fd);
        if (!stack_.empty()) stack_.back().keep = true;
        return false;
    }
    Frame f;
    f.fd = fd;
    f.dev = dev;
    f.ino = ino;
    f.name = name;
    int err = fw::fsys::ForEachEntry(fd, [&](const fw::fsys::RawEntry& e) {
        f.entries.push_back({static_cast<uint32_t>(f.names.size()), e.type, 0, 0});
        f.names.append(e.name);
        f.names.push_back('\0');
    });
    // A folder that cannot be read to its end is not taken for empty: nothing in it goes.
    for (size_t i = 0; err == 0 && i < f.entries.size(); ++i) {
        Frame::Entry& e = f.entries[i];
        if (e.type != DT_DIR && e.type != DT_UNKNOWN) continue;
        struct stat st {};
        if (::fstatat(fd, f.names.c_str() + e.at, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) {
                e.type = kGone;
                continue;
            }
            err = errno;
            break;
        }
        e.type = DirentType(st.st_mode);
        e.dev = st.st_dev;
        e.ino = st.st_ino;
    }
    if (err != 0) {
        ::close(fd);
        Fail(PathOf(stack_.size(), name), err);
        if (!stack_.empty()) stack_.back().keep = true;
        return false;
    }
    found += f.entries.size();
    for (const Frame::Entry& e : f.entries)
        if (e.type == DT_DIR) ++foldersUnread_;
    stack_.push_back(std::move(f));
    ++openFds_;
    return true;
}

bool TreeDeleter::Leave()
{
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    int holder = parentFd_;
    if (!stack_.empty()) {
        Frame& up = stack_.back();
        if (up.fd < 0) {
            // Reopened from below, and only when it is still the folder it was.
            int fd = ::openat(f.fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            struct stat st {};
            if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_dev != up.dev || st.st_ino != up.ino) {
                const int err = fd < 0 ? errno : ESTALE;
                if (fd >= 0) ::close(fd);
                ::close(f.fd);
                --openFds_;
                Fail(PathOf(stack_.size() - 1, up.name), err);
                for (Frame& g : stack_)
                    if (g.fd >= 0) ::close(g.fd);
                stack_.clear();
                foldersUnread_ = 0;
                openFds_ = 0;
                return false;
            }
            up.fd = fd;
            ++openFds_;
        }
        holder = up.fd;
    }
    ::close(f.fd);
    --openFds_;
    if (f.keep) {
        if (!stack_.empty()) stack_.back().keep = true;
        return true;
    }
    current_ = f.name;
    if (::unlinkat(holder, f.name.c_str(), AT_REMOVEDIR) != 0) {
        Fail(PathOf(stack_.size(), f.name), errno);
        if (!stack_.empty()) stack_.back().keep = true;
        return false;
    }
    ++done;
    return true;
}

bool TreeDeleter::Start()
{
    std::string path = root_;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty() || path == "/") {
        Fail(root_, EBUSY);
        return false;
    }
    maxOpen_ = OpenFolderLimit();
    rootName_ = fw::fsys::BaseName(path);
    const int holder = OpenHolderOf(path, expected_ ? &*expected_ : nullptr);
    if (holder < 0) {
        notListed = holder == -ESTALE;
        Fail(root_, -holder);
        return false;
    }
    parentFd_ = holder;
    struct stat st {};
    if (::fstatat(parentFd_, rootName_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        Fail(root_, errno);
        return false;
    }
    found = 1;
    current_ = rootName_;
    if (!S_ISDIR(st.st_mode)) {
        if (::unlinkat(parentFd_, rootName_.c_str(), 0) != 0) Fail(root_, errno);
        else done = 1;
        return false;
    }
    rootDev_ = st.st_dev;
    return Enter(parentFd_, rootName_, st.st_dev, st.st_ino);
}

TreeDeleter::Result TreeDeleter::Step(const std::atomic<bool>* cancel, int budgetMs)
{
    if (IsStopped(cancel)) return Result::Stopped;
    if (!started_) {
        started_ = true;
        Start();
    }
    const auto start = std::chrono::steady_clock::now();
    const auto budget = std::chrono::milliseconds(budgetMs);
    unsigned ops = 0;
    PaceFrom();
    struct StepEnd {
        TreeDeleter* d;
        ~StepEnd() { d->PaceUntilNow(); }
    } stepEnd{this};
    while (!stack_.empty()) {
        if (IsStopped(cancel)) return Result::Stopped;
        if ((++ops & 63) == 0 && std::chrono::steady_clock::now() - start > budget) return Result::More;
        Frame& f = stack_.back();
        if (f.next == f.entries.size()) {
            Leave();
            continue;
        }
        if (crew_ && f.next >= f.crewEnd) {
            UnlinkRun(f, cancel);
            if (std::chrono::steady_clock::now() - start > budget) return Result::More;
            continue;
        }
        const Frame::Entry e = f.entries[f.next++];
        const char* name = f.names.c_str() + e.at;
        if (e.type == kGone) continue;
        if (e.type == DT_DIR) {
            --foldersUnread_;
            Enter(f.fd, name, e.dev, e.ino);
            continue;
        }
        if (::unlinkat(f.fd, name, 0) == 0) {
            ++done;
            current_.assign(name);
            NoteUnlinkPace();
            continue;
        }
        const int err = errno;
        if (err == ENOENT) continue;   // gone meanwhile
        struct stat st {};
        if (err == EISDIR && ::fstatat(f.fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            // Made a folder since the listing: it is inside the tree, and goes like the others.
            Enter(f.fd, name, st.st_dev, st.st_ino);
            continue;
        }
        Fail(PathOf(stack_.size(), name), err);
        f.keep = true;
    }
    return failures.empty() ? Result::Done : Result::Failed;
}

bool DeleteTree(const std::string& path, const std::atomic<bool>* cancel, OpFailure* failure)
{
    TreeDeleter d(path);
    TreeDeleter::Result r;
    while ((r = d.Step(cancel, 1 << 30)) == TreeDeleter::Result::More) {}
    if (failure && !d.failures.empty()) *failure = d.failures.front();
    return r == TreeDeleter::Result::Done;
}

}   // namespace finder
