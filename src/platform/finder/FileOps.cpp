#include "platform/finder/FileOps.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <random>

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

struct linux_dirent64 {
    uint64_t d_ino;
    int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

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

}  // namespace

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

std::string JoinPath(const std::string& folder, const std::string& rel)
{
    if (rel.empty()) return folder;
    if (!folder.empty() && folder.back() == '/') return folder + rel;
    return folder + "/" + rel;
}

std::string ParentPath(const std::string& path)
{
    auto pos = path.find_last_of('/');
    if (pos == std::string::npos) return ".";
    if (pos == 0) return "/";
    return path.substr(0, pos);
}

std::string BaseName(const std::string& path)
{
    auto pos = path.find_last_of('/');
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

int ListFolder(int dirFd, std::vector<std::string>& names)
{
    alignas(8) char buf[64 * 1024];
    for (;;) {
        long n = ::syscall(SYS_getdents64, dirFd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        for (long off = 0; off < n;) {
            auto* d = reinterpret_cast<linux_dirent64*>(buf + off);
            off += d->d_reclen;
            const char* nm = d->d_name;
            if (nm[0] == '.' && (nm[1] == 0 || (nm[1] == '.' && nm[2] == 0))) continue;
            names.emplace_back(nm);
        }
    }
}

void ScanTree(const std::string& root, ScanResult& out, const std::atomic<bool>* cancel)
{
    TreeEntry top;
    top.name = BaseName(root);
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
        const std::string path = JoinPath(root, out.folders[i].rel);
        Fd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (dir.fd < 0) {
            out.failures.push_back({path, errno});
            continue;
        }
        names.clear();
        if (int err = ListFolder(dir.fd, names)) {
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
                out.failures.push_back({JoinPath(root, e.rel), errno});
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
        p = ParentPath(p);
    }
}

int CopyData(int inFd, int outFd, int64_t size, const std::atomic<bool>* cancel, std::atomic<int64_t>* counter)
{
    constexpr size_t kChunk = 32u << 20;
    bool useRange = true;
    int64_t done = 0;
    while (useRange) {
        if (IsStopped(cancel)) return ECANCELED;
        ssize_t n = ::copy_file_range(inFd, nullptr, outFd, nullptr, kChunk, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (done == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                              errno == ETXTBSY || errno == EBADF)) {
                useRange = false;
                break;
            }
            return errno;
        }
        if (n == 0) return 0;
        done += n;
        if (counter) counter->fetch_add(n, std::memory_order_relaxed);
    }
    (void)size;
    std::vector<char> buf(1u << 20);
    for (;;) {
        if (IsStopped(cancel)) return ECANCELED;
        ssize_t n = ::read(inFd, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        for (ssize_t off = 0; off < n;) {
            ssize_t w = ::write(outFd, buf.data() + off, static_cast<size_t>(n - off));
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            off += w;
        }
        if (counter) counter->fetch_add(n, std::memory_order_relaxed);
    }
}

TreeCopier::TreeCopier(std::string srcRoot, std::string dstRoot) : src_(std::move(srcRoot)), dst_(std::move(dstRoot)) {}

void TreeCopier::Scan(const std::atomic<bool>* cancel)
{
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
    const TreeEntry& e = scan.files[index];
    const std::string src = SourcePath(e);
    const std::string dst = DestPath(e);
    auto fail = [&](int err) {
        if (err != ECANCELED) failures.push_back({src, err});
        return err;
    };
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
    Fd in(::open(src.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (in.fd < 0) return fail(errno);
    struct stat st {};
    if (::fstat(in.fd, &st) != 0) return fail(errno);
    if (!S_ISREG(st.st_mode)) return fail(ENOTSUP);   // changed under us since the walk
    Fd out(::open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd < 0) return fail(errno);
    int err = CopyData(in.fd, out.fd, st.st_size, cancel, &bytesCopied);
    if (err == 0) {
        if (int refused = CopyXattrs(in.fd, out.fd)) warnings.push_back({src, refused});
        if (::geteuid() == 0) (void)::fchown(out.fd, st.st_uid, st.st_gid);
        if (::fchmod(out.fd, st.st_mode & 07777) != 0) err = errno;
    }
    if (err == 0) (void)::futimens(out.fd, times);
    int closed = ::close(out.fd);
    out.fd = -1;
    if (err == 0 && closed != 0) err = errno;
    if (err != 0) {
        ::unlink(dst.c_str());
        return fail(err);
    }
    if (e.nlink > 1) linked_[std::to_string(e.dev) + ":" + std::to_string(e.ino)] = dst;
    return 0;
}

void TreeCopier::Finish()
{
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
            if (in.fd >= 0 && out.fd >= 0 && ::geteuid() == 0 && ::fstat(in.fd, &st) == 0)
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
    for (size_t i = 0; i < scan.files.size(); ++i) {
        if (IsStopped(cancel)) break;
        CopyFile(i, cancel);
    }
    Finish();
    return failures.empty() && !IsStopped(cancel);
}

TreeDeleter::~TreeDeleter()
{
    if (dirFd_ >= 0) ::close(dirFd_);
}

bool TreeDeleter::Scan(const std::atomic<bool>* cancel)
{
    scan = ScanResult{};
    ScanTree(root_, scan, cancel);
    if (scan.cancelled) return false;
    if (!scan.failures.empty()) {
        failure = scan.failures.front();
        return false;
    }
    if (scan.folders.empty() && scan.files.empty()) {
        failure = {root_, ENOENT};
        return false;
    }
    return true;
}

TreeDeleter::Result TreeDeleter::Step(const std::atomic<bool>* cancel, int budgetMs)
{
    auto start = std::chrono::steady_clock::now();
    auto fail = [&](const std::string& p, int err) {
        failure = {p, err};
        if (dirFd_ >= 0) ::close(dirFd_);
        dirFd_ = -1;
        return Result::Failed;
    };
    const size_t files = scan.files.size();
    while (done < Total()) {
        if (IsStopped(cancel)) {
            if (dirFd_ >= 0) ::close(dirFd_);
            dirFd_ = -1;
            return Result::Stopped;
        }
        if (done < files) {
            const TreeEntry& e = scan.files[done];
            current_ = e.name;
            if (e.rel.empty()) {
                if (::unlink(root_.c_str()) != 0) return fail(root_, errno);
            } else {
                if (e.parent != dirIndex_) {
                    if (dirFd_ >= 0) ::close(dirFd_);
                    dirIndex_ = e.parent;
                    const std::string dp = JoinPath(root_, scan.folders[dirIndex_].rel);
                    dirFd_ = ::open(dp.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (dirFd_ < 0) return fail(dp, errno);
                }
                if (::unlinkat(dirFd_, e.name.c_str(), 0) != 0) return fail(JoinPath(root_, e.rel), errno);
            }
        } else {
            if (dirFd_ >= 0) ::close(dirFd_);
            dirFd_ = -1;
            const TreeEntry& e = scan.folders[scan.folders.size() - 1 - (done - files)];
            current_ = e.name;
            const std::string p = JoinPath(root_, e.rel);
            if (::rmdir(p.c_str()) != 0) return fail(p, errno);
        }
        ++done;
        if (done == Total()) break;
        if ((done & 63) == 0 && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(budgetMs))
            return Result::More;
    }
    if (dirFd_ >= 0) ::close(dirFd_);
    dirFd_ = -1;
    return Result::Done;
}

bool DeleteTree(const std::string& path, const std::atomic<bool>* cancel, OpFailure* failure,
                const std::function<void()>& onStep)
{
    TreeDeleter d(path);
    if (!d.Scan(cancel)) {
        if (failure) *failure = d.failure;
        return false;
    }
    for (;;) {
        size_t before = d.done;
        TreeDeleter::Result r = d.Step(cancel, 1 << 30);
        if (onStep) for (size_t i = before; i < d.done; ++i) onStep();
        if (r == TreeDeleter::Result::Done) return true;
        if (r == TreeDeleter::Result::Failed) {
            if (failure) *failure = d.failure;
            return false;
        }
        if (r == TreeDeleter::Result::Stopped) return false;
    }
}

namespace {
int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without RENAME_NOREPLACE: check, then rename (a narrow race only).
    if (PathExistsNoFollow(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}
}  // namespace

int MoveItem(const std::string& src, const std::string& dst, const std::atomic<bool>* cancel,
             std::vector<OpFailure>* failures, std::vector<OpFailure>* warnings)
{
    int err = RenameNoReplace(src, dst);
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
    if ((err = RenameNoReplace(tmp, dst)) != 0) {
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
    const std::string dir = ParentPath(path);
    for (;;) {
        std::string name = ".trovex-" + tag + "-";
        for (int i = 0; i < 8; ++i) name += kChars[rng() % (sizeof kChars - 1)];
        std::string candidate = JoinPath(dir, name);
        if (!PathExistsNoFollow(candidate)) return candidate;
    }
}

}  // namespace finder
