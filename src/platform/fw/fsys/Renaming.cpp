#include "platform/fw/fsys/Renaming.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>

#include "platform/fw/fsys/Directory.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/fsys/Stat.h"

namespace fw::fsys {

namespace {

bool ExistsAt(int dirFd, const std::string& name)
{
    struct stat st {};
    return ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// Whether `folder` still lists an entry of exactly these bytes: a lookup by name would find the
// entry under any case on a file system that ignores case. Where the folder cannot be read to
// its end, the lookup answers.
bool StillListed(const std::string& folder, const std::string& name)
{
    const int fd = OpenDirectory(folder);
    if (fd < 0) return StatPath(JoinPath(folder, name), false).ok;
    bool found = false;
    const int err = ForEachEntry(fd, [&](const RawEntry& e) {
        found = e.name == name;
        return !found;
    });
    ::close(fd);
    return found || (err != 0 && StatPath(JoinPath(folder, name), false).ok);
}

// The kernel's plain rename, which replaces: only ever reached once `to` was found free or
// found to be `from` itself.
int PlainRenameAt(int fromDirFd, const std::string& from, int toDirFd, const std::string& to)
{
    return ::renameat(fromDirFd, from.c_str(), toDirFd, to.c_str()) == 0 ? 0 : errno;
}

// File systems without RENAME_NOREPLACE (some network and FUSE ones): a hard link cannot
// replace either, so a file, link or special file gets its new name that way and then loses
// the old one. A folder cannot be linked, nor can anything where the file system has no hard
// links; there the name is checked, then the item renamed: a narrow race, in which an item
// made at `to` between the two steps would be replaced.
int RenameWithoutKernelSupport(int fromDirFd, const std::string& from, int toDirFd, const std::string& to)
{
    struct stat st {};
    if (::fstatat(fromDirFd, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) {
        if (::linkat(fromDirFd, from.c_str(), toDirFd, to.c_str(), 0) == 0) {
            if (::unlinkat(fromDirFd, from.c_str(), 0) == 0) return 0;
            const int err = errno;
            ::unlinkat(toDirFd, to.c_str(), 0);
            return err;
        }
        const int err = errno;
        if (err != EPERM && err != EMLINK && err != ENOTSUP && err != EOPNOTSUPP && err != ENOSYS) return err;
    }
    if (ExistsAt(toDirFd, to)) return EEXIST;
    return PlainRenameAt(fromDirFd, from, toDirFd, to);
}

// A file system that answers EINVAL for an unknown fsync has nothing to sync.
int Sync(int fd) { return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno; }

int WriteAllTo(int fd, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

// Syncs and closes `fd`; the first failure of the two, or 0.
int SyncAndClose(int fd)
{
    const int synced = Sync(fd);
    const int closed = ::close(fd) == 0 ? 0 : errno;
    return synced ? synced : closed;
}

// The temporary name is named after the target where it can be, so a leftover is recognisable;
// a taken or too long name gives way to random ones.
int MakeTemporarySibling(const std::string& target, std::string& temp, unsigned mode)
{
    const std::string folder = ParentPath(target);
    const std::string name = BaseName(target);
    if (name.size() <= 200) {
        temp = JoinPath(folder, "." + name + ".trovex-tmp");
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd >= 0 ? fd : -errno;
    }
    static std::atomic<uint64_t> counter{0};
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const uint64_t tag = rng() ^ (++counter * 0x9E3779B97F4A7C15ull);
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(tag));
        temp = JoinPath(folder, std::string(".trovex-") + suffix);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd >= 0 ? fd : -errno;
    }
    return -EEXIST;
}

}   // namespace

int RenameNoReplaceAt(int fromDirFd, const std::string& from, int toDirFd, const std::string& to)
{
    if (::renameat2(fromDirFd, from.c_str(), toDirFd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int err = errno;
    if (err != EINVAL && err != ENOSYS) return err;
    return RenameWithoutKernelSupport(fromDirFd, from, toDirFd, to);
}

int RenameNoReplace(const std::string& from, const std::string& to, SameItem same)
{
    const int err = RenameNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to);
    if (err != EEXIST || same == SameItem::Refused) return err;
    const Stat self = StatPath(from, false);
    const Stat other = StatPath(to, false);
    if (!self.ok || !other.ok || other.dev != self.dev || other.ino != self.ino) return EEXIST;
    if (const int e = PlainRenameAt(AT_FDCWD, from, AT_FDCWD, to)) return e;
    // Only the old name gone counts as done: between two hard links the rename did nothing.
    return StillListed(ParentPath(from), BaseName(from)) ? EEXIST : 0;
}

int OpenReplacement(const std::string& target, Replacement& r, unsigned newMode)
{
    r = Replacement{};
    const Stat old = StatPath(target, false);
    if (old.ok && old.IsDir()) return EISDIR;
    if (!old.ok && old.err != ENOENT) return old.err;
    std::string temp;
    const int fd = MakeTemporarySibling(target, temp, newMode);
    if (fd < 0) return -fd;
    // The file replaced keeps its owner (where we may give it) and mode; the owner first, as
    // a change of owner clears the set-id bits.
    if (old.ok && old.IsReg()) {
        const Stat made = StatFd(fd);
        int err = 0;
        if (made.ok && (made.uid != old.uid || made.gid != old.gid) && ::fchown(fd, old.uid, old.gid) != 0 &&
            errno != EPERM)
            err = errno;
        if (!err && ::fchmod(fd, old.mode & 07777) != 0) err = errno;
        if (err) {
            ::close(fd);
            ::unlink(temp.c_str());
            return err;
        }
    }
    r.fd = fd;
    r.temp = std::move(temp);
    r.target = target;
    return 0;
}

int CommitReplacement(Replacement& r)
{
    if (r.fd < 0 || r.temp.empty()) return EBADF;
    int err = SyncAndClose(r.fd);
    r.fd = -1;
    if (!err) err = PlainRenameAt(AT_FDCWD, r.temp, AT_FDCWD, r.target);
    if (err) {
        ::unlink(r.temp.c_str());
        r.temp.clear();
        return err;
    }
    r.temp.clear();
    // The rename itself is made durable too. The new contents are in place by now, so a folder
    // that cannot be synced is not reported as a failed write.
    const int dir = ::open(ParentPath(r.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)Sync(dir);
        ::close(dir);
    }
    return 0;
}

void AbandonReplacement(Replacement& r)
{
    if (r.fd >= 0) ::close(r.fd);
    r.fd = -1;
    if (!r.temp.empty()) ::unlink(r.temp.c_str());
    r.temp.clear();
}

int ReplaceFileAtomically(const std::string& path, std::string_view bytes, unsigned newMode)
{
    Replacement r;
    if (const int err = OpenReplacement(path, r, newMode)) return err;
    if (const int err = WriteAllTo(r.fd, bytes)) {
        AbandonReplacement(r);
        return err;
    }
    return CommitReplacement(r);
}

int FollowLinks(const std::string& path, std::string& out)
{
    out = path;
    for (int links = 0; links <= 40; ++links) {
        struct stat st {};
        if (::lstat(out.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode)) return 0;
        if (links == 40) break;
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        for (;;) {
            const ssize_t n = ::readlink(out.c_str(), target.data(), target.size());
            if (n < 0) return errno;
            if (static_cast<size_t>(n) < target.size()) {
                target.resize(static_cast<size_t>(n));
                break;
            }
            target.resize(target.size() * 2);
        }
        out = !target.empty() && target[0] == '/' ? target : JoinPath(ParentPath(out), target);
    }
    return ELOOP;
}

int WriteNewFile(const std::string& path, std::string_view bytes, unsigned mode)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return errno;
    int err = WriteAllTo(fd, bytes);
    if (err) ::close(fd);
    else err = SyncAndClose(fd);
    if (err) ::unlink(path.c_str());
    return err;
}

}   // namespace fw::fsys
