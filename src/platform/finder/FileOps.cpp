#include "platform/finder/FileOps.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <time.h>
#include <chrono>
#include <algorithm>
#include <climits>
#include <cstring>
#include <random>

#include "platform/fw/fsys/Copying.h"
#include "platform/fw/fsys/Directory.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/fsys/Renaming.h"
#include "platform/fw/runtime/WorkCrew.h"

namespace finder {

namespace {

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

bool IsStopped(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

EntryType TypeOf(mode_t m)
{
    if (S_ISDIR(m)) return EntryType::Folder;
    if (S_ISREG(m)) return EntryType::File;
    if (S_ISLNK(m)) return EntryType::Symlink;
    if (S_ISFIFO(m)) return EntryType::Fifo;
    if (S_ISCHR(m) || S_ISBLK(m)) return EntryType::Device;
    if (S_ISSOCK(m)) return EntryType::Socket;
    return EntryType::Other;
}

void Fill(const struct stat& st, TreeEntry& e)
{
    e.type = TypeOf(st.st_mode);
    e.mode = st.st_mode;
    e.size = st.st_size;
    e.dev = st.st_dev;
    e.ino = st.st_ino;
    e.nlink = st.st_nlink;
    e.atime = st.st_atim;
    e.mtime = st.st_mtim;
}

// The folder holding a path as given: "." for a bare name.
std::string HoldingFolder(const std::string& path)
{
    return path.find('/') == std::string::npos ? std::string(".") : fw::fsys::ParentPath(path);
}

std::string Below(const std::string& root, const std::string& rel)
{
    return rel.empty() ? root : fw::fsys::JoinPath(root, rel);
}

// Extended attributes travel with a copy where both file systems allow it. A copy is not
// failed for an attribute that the destination refuses; the first refusal's errno is
// answered so the caller can warn (0 when all were set or the source has none).
int CopyXattrs(int inFd, int outFd)
{
    ssize_t len = ::flistxattr(inFd, nullptr, 0);
    if (len <= 0) return 0;
    std::string names(static_cast<size_t>(len), '\0');
    len = ::flistxattr(inFd, names.data(), names.size());
    if (len <= 0) return 0;
    std::string value;
    int refused = 0;
    for (size_t pos = 0; pos < static_cast<size_t>(len);) {
        const char* name = names.c_str() + pos;
        pos += std::strlen(name) + 1;
        ssize_t vlen = ::fgetxattr(inFd, name, nullptr, 0);
        if (vlen < 0) continue;
        value.resize(static_cast<size_t>(vlen));
        vlen = ::fgetxattr(inFd, name, value.data(), value.size());
        if (vlen < 0) continue;
        if (::fsetxattr(outFd, name, value.data(), static_cast<size_t>(vlen), 0) != 0 && refused == 0) refused = errno;
    }
    return refused;
}

}   // namespace

int StatNoFollow(const std::string& path, TreeEntry& out)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno;
    Fill(st, out);
    return 0;
}

bool PathExistsNoFollow(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

void ScanTree(const std::string& root, ScanResult& out, const std::atomic<bool>* cancel)
{
    TreeEntry top;
    top.name = fw::fsys::BaseName(root);
    if (int err = StatNoFollow(root, top)) {
        out.failures.push_back({root, err});
        return;
    }
    if (top.type != EntryType::Folder) {
        out.files.push_back(std::move(top));
        return;
    }
    out.folders.push_back(std::move(top));
    std::vector<std::string> names;
    for (size_t i = 0; i < out.folders.size(); ++i) {
        if (IsStopped(cancel)) {
            out.cancelled = true;
            return;
        }
        const std::string path = Below(root, out.folders[i].rel);
        Fd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (dir.fd < 0) {
            out.failures.push_back({path, errno});
            continue;
        }
        names.clear();
        if (int err =
                fw::fsys::ForEachEntry(dir.fd, [&](const fw::fsys::RawEntry& e) { names.emplace_back(e.name); })) {
            // A folder that cannot be read to its end is a failure, never "empty".
            out.failures.push_back({path, err});
        }
        for (auto& name : names) {
            if (IsStopped(cancel)) {
                out.cancelled = true;
                return;
            }
            struct stat st {};
            TreeEntry e;
            e.rel = out.folders[i].rel.empty() ? name : out.folders[i].rel + "/" + name;
            e.name = name;
            e.parent = i;
            if (::fstatat(dir.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                out.failures.push_back({Below(root, e.rel), errno});
                continue;
            }
            Fill(st, e);
            if (e.type == EntryType::Folder) out.folders.push_back(std::move(e));
            else out.files.push_back(std::move(e));
        }
    }
}

bool IsSameOrInside(const std::string& item, const std::string& folder)
{
    struct stat it {};
    if (::lstat(item.c_str(), &it) != 0) return false;
    char buf[PATH_MAX];
    if (!::realpath(folder.c_str(), buf)) return false;
    std::string p = buf;
    for (;;) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0 && st.st_dev == it.st_dev && st.st_ino == it.st_ino) return true;
        if (p == "/") return false;
        p = fw::fsys::ParentPath(p);
    }
}

TreeCopier::TreeCopier(std::string srcRoot, std::string dstRoot)
    : src_(std::move(srcRoot)), dst_(std::move(dstRoot)), euid_(::geteuid()), egid_(::getegid())
{}

TreeCopier::~TreeCopier() { CloseFolders(folders_); }

void TreeCopier::CloseFolders(Folders& folders)
{
    if (folders.src >= 0) ::close(folders.src);
    if (folders.dst >= 0) ::close(folders.dst);
    folders = Folders{};
}

bool TreeCopier::OpenFolders(Folders& folders, size_t index) const
{
    if (folders.index == index) return folders.src >= 0 && folders.dst >= 0;
    CloseFolders(folders);
    folders.index = index;
    if (index >= scan.folders.size() || !made_[index]) return false;
    const TreeEntry& f = scan.folders[index];
    folders.src = ::open(SourcePath(f).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    folders.dst = ::open(DestPath(f).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (folders.src < 0 || folders.dst < 0 || ::fstat(folders.dst, &st) != 0) {
        CloseFolders(folders);
        folders.index = index;
        return false;
    }
    // Whatever rule the file system follows for a new file's group (ours, or the folder's
    // with set-group-ID or a mount option), both give ours here.
    folders.dstGroupIsOurs = st.st_gid == egid_;
    return true;
}

void TreeCopier::Scan(const std::atomic<bool>* cancel)
{
    CloseFolders(folders_);
    scan = ScanResult{};
    ScanTree(src_, scan, cancel);
    made_.assign(scan.folders.size(), false);
    // Entries the walk could not read are failures of the copy, reported with the rest.
    for (auto& f : scan.failures) failures.push_back(f);
}

int TreeCopier::MakeFolder(size_t index)
{
    const std::string dst = DestPath(scan.folders[index]);
    if (::mkdir(dst.c_str(), 0700) != 0) {
        int err = errno;
        failures.push_back({SourcePath(scan.folders[index]), err});
        return err;
    }
    made_[index] = true;
    return 0;
}

int TreeCopier::CopyFile(size_t index, const std::atomic<bool>* cancel)
{
    int refused = 0;
    const int err = CopyOne(index, cancel, folders_, refused);
    Note(index, err, refused);
    return err;
}

void TreeCopier::Note(size_t index, int err, int refused)
{
    if (refused != 0) warnings.push_back({SourcePath(scan.files[index]), refused});
    if (err != 0 && err != ECANCELED && err != kUntried) failures.push_back({SourcePath(scan.files[index]), err});
}

size_t TreeCopier::CopyFiles(size_t from, size_t count, const std::atomic<bool>* cancel)
{
    const size_t end = std::min(scan.files.size(), from + std::min(count, scan.files.size()));
    auto hardLinked = [&](size_t i) { return scan.files[i].type == EntryType::File && scan.files[i].nlink > 1; };
    // Runs of files of one folder, each run copied by one thread with that folder open.
    std::vector<size_t> runs;
    for (size_t i = from; i < end; ++i)
        if (runs.empty() || scan.files[i].parent != scan.files[i - 1].parent || i - runs.back() >= kCopyRun)
            runs.push_back(i);
    std::vector<std::pair<int, int>> results(end - from, {kUntried, 0});   // errno, refused
    if (runs.size() > 1 && RootIsFolder()) {
        if (!crew_) crew_ = std::make_unique<fw::WorkCrew>(kCopyHelpers);
        crew_->Run(runs.size(), [&](size_t r) {
            Folders folders;
            const size_t stop = r + 1 < runs.size() ? runs[r + 1] : end;
            for (size_t i = runs[r]; i < stop && !IsStopped(cancel); ++i)
                if (!hardLinked(i)) results[i - from].first = CopyOne(i, cancel, folders, results[i - from].second);
            CloseFolders(folders);
        });
    }
    // Hard-linked files go here, in order, so the first of each copies and the others link
    // to it; and everything when the crew was not worth calling.
    size_t tried = 0;
    for (size_t i = from; i < end; ++i) {
        auto& [err, refused] = results[i - from];
        if (err == kUntried && !IsStopped(cancel) && (hardLinked(i) || runs.size() <= 1 || !RootIsFolder()))
            err = CopyOne(i, cancel, folders_, refused);
        if (err != kUntried) tried = i - from + 1;
        Note(i, err, refused);
    }
    return tried;
}

int TreeCopier::CopyOne(size_t index, const std::atomic<bool>* cancel, Folders& folders, int& refused)
{
    const TreeEntry& e = scan.files[index];
    const std::string src = SourcePath(e);
    const std::string dst = DestPath(e);
    auto fail = [](int err) { return err; };
    struct timespec times[2] = {e.atime, e.mtime};
    switch (e.type) {
    case EntryType::Symlink: {
        std::string target(static_cast<size_t>(e.size > 0 ? e.size : 255) + 1, '\0');
        for (;;) {
            ssize_t n = ::readlink(src.c_str(), target.data(), target.size());
            if (n < 0) return fail(errno);
            if (static_cast<size_t>(n) < target.size()) {
                target.resize(static_cast<size_t>(n));
                break;
            }
            target.resize(target.size() * 2);
        }
        if (::symlink(target.c_str(), dst.c_str()) != 0) return fail(errno);
        (void)::utimensat(AT_FDCWD, dst.c_str(), times, AT_SYMLINK_NOFOLLOW);
        return 0;
    }
    case EntryType::Fifo:
        // Recreated, never opened: opening a FIFO would block on its writer.
        if (::mkfifo(dst.c_str(), e.mode & 07777) != 0) return fail(errno);
        (void)::chmod(dst.c_str(), e.mode & 07777);
        (void)::utimensat(AT_FDCWD, dst.c_str(), times, AT_SYMLINK_NOFOLLOW);
        return 0;
    case EntryType::File:
        break;
    default:
        return fail(ENOTSUP);   // devices and sockets are not copied
    }

    if (e.nlink > 1) {
        const std::string key = std::to_string(e.dev) + ":" + std::to_string(e.ino);
        auto it = linked_.find(key);
        if (it != linked_.end() && ::link(it->second.c_str(), dst.c_str()) == 0) return 0;
    }
    // Files below the top folder are opened by name in their (open) folders; a file whose
    // folders cannot be opened goes by its whole paths and meets the same error there.
    const bool byName = !e.rel.empty() && RootIsFolder() && OpenFolders(folders, e.parent);
    const int srcAt = byName ? folders.src : AT_FDCWD, dstAt = byName ? folders.dst : AT_FDCWD;
    const char* srcName = byName ? e.name.c_str() : src.c_str();
    const char* dstName = byName ? e.name.c_str() : dst.c_str();
    Fd in(::openat(srcAt, srcName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (in.fd < 0) return fail(errno);
    struct stat st {};
    if (::fstat(in.fd, &st) != 0) return fail(errno);
    if (!S_ISREG(st.st_mode)) return fail(ENOTSUP);   // changed under us since the walk
    if (IsStopped(cancel)) return ECANCELED;
    Fd out(::openat(dstAt, dstName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd < 0) return fail(errno);
    int err = fw::fsys::CopyBytes(
        in.fd, out.fd,
        [&](int64_t n) {
            bytesCopied.fetch_add(n, std::memory_order_relaxed);
            if (chunkCopied) chunkCopied();
            return !IsStopped(cancel);
        },
        st.st_size);
    if (err == 0) {
        refused = CopyXattrs(in.fd, out.fd);
        // A new file is already ours; where ours is also the source's owner, nothing changes.
        const bool ownerKept = st.st_uid == euid_ && st.st_gid == egid_ && byName && folders.dstGroupIsOurs;
        if (euid_ == 0 && !ownerKept) (void)::fchown(out.fd, st.st_uid, st.st_gid);
        if (::fchmod(out.fd, st.st_mode & 07777) != 0) err = errno;
    }
    if (err == 0) (void)::futimens(out.fd, times);
    int closed = ::close(out.fd);
    out.fd = -1;
    if (err == 0 && closed != 0) err = errno;
    if (err != 0) {
        ::unlinkat(dstAt, dstName, 0);
        return fail(err);
    }
    if (e.nlink > 1) linked_[std::to_string(e.dev) + ":" + std::to_string(e.ino)] = dst;
    return 0;
}

void TreeCopier::Finish()
{
    CloseFolders(folders_);
    for (size_t i = scan.folders.size(); i-- > 0;) {
        if (!made_[i]) continue;
        const TreeEntry& e = scan.folders[i];
        const std::string dst = DestPath(e);
        {
            Fd in(::open(SourcePath(e).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            Fd out(::open(dst.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (in.fd >= 0 && out.fd >= 0)
                if (int refused = CopyXattrs(in.fd, out.fd)) warnings.push_back({SourcePath(e), refused});
            struct stat st {};
            if (in.fd >= 0 && out.fd >= 0 && euid_ == 0 && ::fstat(in.fd, &st) == 0)
                (void)::fchown(out.fd, st.st_uid, st.st_gid);
        }
        (void)::chmod(dst.c_str(), e.mode & 07777);
        struct timespec times[2] = {e.atime, e.mtime};
        (void)::utimensat(AT_FDCWD, dst.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
}

bool TreeCopier::Run(const std::atomic<bool>* cancel)
{
    Scan(cancel);
    if (scan.cancelled) return false;
    if (scan.folders.empty() && scan.files.empty()) return false;
    if (RootIsFolder()) {
        if (MakeFolder(0) != 0) return false;
        for (size_t i = 1; i < scan.folders.size(); ++i) {
            if (IsStopped(cancel)) break;
            MakeFolder(i);
        }
    }
    CopyFiles(0, scan.files.size(), cancel);
    Finish();
    return failures.empty() && !IsStopped(cancel);
}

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

int MoveItem(const std::string& src, const std::string& dst, const std::atomic<bool>* cancel,
             std::vector<OpFailure>* failures, std::vector<OpFailure>* warnings)
{
    int err = fw::fsys::RenameNoReplace(src, dst);
    if (err != EXDEV) return err;
    if (PathExistsNoFollow(dst)) return EEXIST;
    const std::string tmp = TemporarySibling(dst, "move");
    TreeCopier copier(src, tmp);
    bool ok = copier.Run(cancel);
    if (!ok) {
        DeleteTree(tmp, nullptr, nullptr);
        if (failures) failures->insert(failures->end(), copier.failures.begin(), copier.failures.end());
        if (IsStopped(cancel)) return ECANCELED;
        return copier.failures.empty() ? EIO : copier.failures.front().error;
    }
    if ((err = fw::fsys::RenameNoReplace(tmp, dst)) != 0) {
        DeleteTree(tmp, nullptr, nullptr);
        return err;
    }
    if (warnings) warnings->insert(warnings->end(), copier.warnings.begin(), copier.warnings.end());
    OpFailure f;
    if (!DeleteTree(src, nullptr, &f)) {
        if (failures) failures->push_back(f);
        return f.error ? f.error : EIO;
    }
    return 0;
}

int64_t FreeSpace(const std::string& path)
{
    struct statvfs vf {};
    if (::statvfs(path.c_str(), &vf) != 0) return -1;
    return static_cast<int64_t>(vf.f_bavail) * static_cast<int64_t>(vf.f_frsize);
}

std::string TemporarySibling(const std::string& path, const std::string& tag)
{
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string dir = HoldingFolder(path);
    for (;;) {
        std::string name = ".trovex-" + tag + "-";
        for (int i = 0; i < 8; ++i) name += kChars[rng() % (sizeof kChars - 1)];
        std::string candidate = fw::fsys::JoinPath(dir, name);
        if (!PathExistsNoFollow(candidate)) return candidate;
    }
}

}   // namespace finder
