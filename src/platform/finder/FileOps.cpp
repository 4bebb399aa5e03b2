/*
 * Examines file trees and moves items without following a symbolic link at the item itself.
 * Scanning fills the folder and file lists that TreeCopier works from. A move tries a plain rename
 * first and, only when the two paths lie on different file systems, copies to a temporary sibling,
 * renames that into place and then deletes the source. Errors travel as errno values, either
 * returned or collected per path, so one unreadable entry does not end a scan.
 */
#include "platform/finder/FileOps.h"
#include "platform/finder/FileOpsInternal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <random>

#include "platform/fw/fsys/Directory.h"
#include "platform/fw/fsys/KnownMoves.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/fsys/Renaming.h"

namespace finder {

using namespace fileops;

namespace {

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

// The root's rel is empty, so it is answered as it stands instead of being joined with nothing.
std::string Below(const std::string& root, const std::string& rel)
{
    return rel.empty() ? root : fw::fsys::JoinPath(root, rel);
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

// Uses out.folders as its own queue: folders found are appended and read later in the same loop,
// so a parent always precedes its children. For a root holding a/ and b.txt, with a/c inside,
// folders become root, a and files become b.txt, a/c, the latter with parent 1. TreeCopier depends
// on this order to make folders first to last and finish them in reverse.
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
    // Indexes afresh each time because push_back below may reallocate the vector, which would
    // leave a reference or iterator to the current folder dangling.
    for (size_t i = 0; i < out.folders.size(); ++i) {
        if (IsStopped(cancel)) {
            out.cancelled = true;
            return;
        }
        const std::string path = Below(root, out.folders[i].rel);
        // If the folder was replaced by a link since it was listed, the open fails and is
        // recorded, so the walk does not leave the tree.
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
        // Names gathered before a read error are still processed; the recorded failure marks the
        // listing as incomplete.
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
            // Looks the name up in the open descriptor, so renaming a folder higher up in the
            // meantime cannot redirect it.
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
    // Resolving links first makes each parent step below climb the real hierarchy. A folder that
    // does not exist answers false.
    if (!::realpath(folder.c_str(), buf)) return false;
    std::string p = buf;
    for (;;) {
        struct stat st {};
        // For item /a and folder /a/b, /a/b is compared first, then /a matches. The comparison
        // precedes the root test, so an item of / is matched too.
        if (::stat(p.c_str(), &st) == 0 && st.st_dev == it.st_dev && st.st_ino == it.st_ino) return true;
        if (p == "/") return false;
        p = fw::fsys::ParentPath(p);
    }
}

int MoveItem(const std::string& src, const std::string& dst, const std::atomic<bool>* cancel,
             std::vector<OpFailure>* failures, std::vector<OpFailure>* warnings)
{
    int err = fw::fsys::RenameNoReplace(src, dst);
    // Records of the item, or of what it holds, find it where it went.
    if (err == 0) fw::fsys::NoteMove(src, dst);
    // Leaves with success as well as with every error except EXDEV; only a move across file
    // systems continues.
    if (err != EXDEV) return err;
    // Spares a long copy that could not be put in place. The no-replace rename further down still
    // guards against dst appearing during the copy.
    if (PathExistsNoFollow(dst)) return EEXIST;
    // Being in dst's own folder lets the finished copy be renamed into place, so a partial copy
    // never appears under the final name.
    const std::string tmp = TemporarySibling(dst, "move");
    TreeCopier copier(src, tmp);
    bool ok = copier.Run(cancel);
    if (!ok) {
        // Passes no stop flag, since the flag may be what ended the copy and would also stop this
        // cleanup.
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
    // Runs only once dst is complete, and ignores the stop flag so that a late cancel does not
    // leave the source half deleted. If it fails, the copy stays at dst and the error is returned.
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
    // Blocks are counted in units of f_frsize: 1000 available blocks of 4096 bytes give 4096000.
    return static_cast<int64_t>(vf.f_bavail) * static_cast<int64_t>(vf.f_frsize);
}

std::string TemporarySibling(const std::string& path, const std::string& tag)
{
    // One generator per thread, so workers can draw names at the same time without a lock.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string dir = HoldingFolder(path);
    for (;;) {
        std::string name = ".trovex-" + tag + "-";
        // sizeof counts the terminating NUL, so 63 - 1 leaves the 62 usable characters.
        for (int i = 0; i < 8; ++i) name += kChars[rng() % (sizeof kChars - 1)];
        std::string candidate = fw::fsys::JoinPath(dir, name);
        // The name is only checked, not reserved, so whoever uses it must still create it
        // exclusively, as TreeCopier does with mkdir and O_EXCL.
        if (!PathExistsNoFollow(candidate)) return candidate;
    }
}

}   // namespace finder
