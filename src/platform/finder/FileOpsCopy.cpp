#include "platform/finder/FileOps.h"
#include "platform/finder/FileOpsInternal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

#include "platform/fw/fsys/Copying.h"
#include "platform/fw/fsys/Directory.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/runtime/WorkCrew.h"

namespace finder {

using namespace fileops;

namespace {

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

std::function<void()> gChunkCopiedHook;

}   // namespace

void SetChunkCopiedHookForTesting(std::function<void()> hook) { gChunkCopiedHook = std::move(hook); }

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
            if (gChunkCopiedHook) gChunkCopiedHook();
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

}   // namespace finder
