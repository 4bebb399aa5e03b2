/*
 * Copies, moves, creates, deletes and launches items, leaving each result in lastError_. Copy and
 * move share TargetPath to settle where the item lands, and neither replaces an existing entry.
 * Only a move changes path_; after a copy or a deletion the item keeps naming the same place.
 * Launching goes through one process-wide handler guarded by a mutex, or starts a detached child
 * when no handler is set.
 */
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/files/FolderItemInternal.h"
#include "platform/fw/files/DesktopApplications.h"
#include "platform/fw/files/StandardFolders.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <thread>

#include "platform/fw/values/Text.h"
#include "platform/fw/runtime/ChildSpawn.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/fsys/Fsys.h"

extern char** environ;

namespace fw {

using namespace fsys;

namespace {

// 8u << 20 is 8388608 bytes (8 MiB); a file of exactly this size already goes to the worker.
constexpr uint64_t kWorkerCopyBytes = 8u << 20;

std::mutex gLaunchMu;
LaunchHandler gLaunchHandler;

int32_t SpawnDetached(const std::vector<std::string>& argv)
{
    if (argv.empty()) return FileError::kParamError;
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // The spawn call finds the end of the vector by this null pointer. The other pointers borrow
    // from argv, which outlives the call.
    args.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads an empty input instead of sharing this program's standard input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const SpawnWithNoSignalBlocked attr;
    // The p variant searches PATH, which is how a bare name such as xdg-open is found. The error
    // comes back as the return value and not in errno.
    int rc = ::posix_spawnp(&pid, args[0], &actions, attr.Attributes(), args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return ErrnoToItemError(rc);
    // Reap the child whenever it ends, so no zombie is left behind.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return 0;
}

int32_t RunLaunch(const std::vector<std::string>& argv)
{
    LaunchHandler h;
    {
        std::lock_guard<std::mutex> lock(gLaunchMu);
        // Copied under the lock and called after its release, so a handler may itself call
        // SetLaunchHandler without deadlock.
        h = gLaunchHandler;
    }
    return h ? h(argv) : SpawnDetached(argv);
}

// Whether a test stands in for the desktop (and so for what its applications open).
bool DesktopReplaced()
{
    std::lock_guard<std::mutex> lock(gLaunchMu);
    return static_cast<bool>(gLaunchHandler);
}

std::string ReadLinkTarget(const std::string& path)
{
    std::vector<char> buf(PATH_MAX + 1);
    ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size() - 1);
    if (n < 0) return {};
    // readlink writes no terminating NUL, so the string is built from the returned length.
    return std::string(buf.data(), static_cast<size_t>(n));
}

}   // namespace

int32_t LaunchArgv(const std::vector<std::string>& argv) { return RunLaunch(argv); }

void SetLaunchHandler(LaunchHandler handler)
{
    std::lock_guard<std::mutex> lock(gLaunchMu);
    gLaunchHandler = std::move(handler);
}

// ---- changes -------------------------------------------------------------------------------------------

namespace {
// Where a copy or move of `item` to `destination` lands: inside it when it is a folder,
// else at its own path (whose folder must exist). "" with `code` set when there is none.
std::string TargetPath(const FolderItem& item, const Ref<FolderItem>& destination, int32_t& code)
{
    code = 0;
    if (!destination) {
        code = FileError::kDestDoesNotExist;
        return {};
    }
    const std::string& d = destination->NativePath();
    // Follows links, so a link to a folder counts as that folder. Item x.txt sent to folder /b
    // lands at /b/x.txt; sent to /b/y.txt, which is no folder, it lands at /b/y.txt itself.
    if (StatPath(d, true).IsDir()) return JoinPath(d, item.Name());
    if (!StatPath(ParentPath(d), true).IsDir()) {
        code = FileError::kDestDoesNotExist;
        return {};
    }
    return d;
}
}   // namespace

void FolderItem::CopyFileTo(const Ref<FolderItem>& destination)
{
    Stat src = StatPath(path_, false);
    if (!src.ok) {
        lastError_ = FileError::kFileNotFound;
        return;
    }
    int32_t code = 0;
    std::string target = TargetPath(*this, destination, code);
    if (code) {
        lastError_ = code;
        return;
    }
    // Not followed, so even a dangling link at the target counts as taken.
    if (StatPath(target, false).ok) {
        lastError_ = FileError::kDuplicateName;   // never overwritten
        return;
    }
    int err = 0;
    if (src.IsLink()) {
        std::string link = ReadLinkTarget(path_);
        // The link text is copied as it stands, so a relative link resolves from its new folder
        // afterwards.
        err = ::symlink(link.c_str(), target.c_str()) == 0 ? 0 : errno;
    } else if (src.IsReg()) {
        if (src.size >= kWorkerCopyBytes) {
            // A big copy runs on a worker so the event loop keeps turning meanwhile.
            const std::string from = path_;
            // The worker gets copies of both paths, because events handled meanwhile could rebind
            // this item. err is captured by reference and read below, so the call has to last
            // until the copy is done.
            RunOnWorkerThread([&err, from, target] { err = CopyRegularFile(from, target); });
        } else {
            err = CopyRegularFile(path_, target);
        }
    } else {
        lastError_ = FileError::kParamError;   // folders, FIFOs, devices and sockets
        return;
    }
    lastError_ = ErrnoToItemError(err);
}

void FolderItem::MoveFileTo(const Ref<FolderItem>& destination)
{
    Stat src = StatPath(path_, false);
    if (!src.ok) {
        lastError_ = FileError::kFileNotFound;
        return;
    }
    if (Locked()) {
        lastError_ = FileError::kLocked;
        return;
    }
    if (IsVolume()) {
        lastError_ = FileError::kAccessDenied;
        return;
    }
    int32_t code = 0;
    std::string target = TargetPath(*this, destination, code);
    if (code) {
        lastError_ = code;
        return;
    }
    // Must come before the rename, which would refuse this target as taken by the item itself.
    if (target == path_) {
        lastError_ = 0;
        return;
    }
    if (src.IsDir()) {
        // Never into itself or a descendant: compare identities up the target's ancestors.
        for (std::string p = ParentPath(target);; p = ParentPath(p)) {
            // Compares device and inode, not path text, so a folder reached under another path is
            // still recognised.
            Stat st = StatPath(p, false);
            if (st.ok && st.dev == src.dev && st.ino == src.ino) {
                lastError_ = FileError::kBadMove;
                return;
            }
            if (p == "/") break;
        }
    }
    // There is no fallback to copying: a target on another file system makes the rename fail, and
    // the item stays where it was.
    if (const int err = fsys::RenameNoReplace(path_, target)) {
        lastError_ = ErrnoToItemError(err);
        return;
    }
    // Runs before Rebind because path_ must still hold the old path here.
    fsys::NoteMove(path_, target);
    Rebind(target);
    lastError_ = 0;
}

void FolderItem::CreateAsFolder()
{
    // The mode is reduced by the process umask. Only the last component is made; a missing parent
    // is reported as kDestDoesNotExist.
    if (::mkdir(path_.c_str(), 0777) == 0) {
        lastError_ = 0;
        listing_.reset();
        return;
    }
    int err = errno;
    lastError_ = err == ENOENT ? FileError::kDestDoesNotExist : ErrnoToItemError(err);
}

void FolderItem::Delete()
{
    Stat st = StatPath(path_, false);
    if (!st.ok) {
        lastError_ = FileError::kFileNotFound;
        return;
    }
    if (Locked()) {
        lastError_ = FileError::kLocked;
        return;
    }
    // rmdir refuses a folder that is not empty, and unlink removes a link without touching its
    // target.
    int rc = st.IsDir() ? ::rmdir(path_.c_str()) : ::unlink(path_.c_str());
    lastError_ = rc == 0 ? 0 : ErrnoToItemError(errno);
}

void FolderItem::Launch(const std::string& arguments, bool)
{
    Stat st = StatPath(path_, true);
    if (!st.ok) {
        lastError_ = FileError::kFileNotFound;
        return;
    }
    std::vector<std::string> argv;
    // Some execute bit must be set and this user must be allowed to execute the file; anything
    // else is opened as a document.
    if (st.IsReg() && (st.mode & 0111) && ::access(path_.c_str(), X_OK) == 0) {
        argv = {path_};
        // Passed as one argument without splitting, so "a b" reaches the program as a single
        // string. The desktop opener below gets no arguments.
        if (!arguments.empty()) argv.push_back(arguments);
    } else {
        // The desktop's opener succeeds as it starts, whatever happens later: a document that
        // no application opens is told here, or the user would see nothing at all.
        if (!st.IsDir() && !DesktopReplaced() && !HasApplicationFor(path_)) {
            lastError_ = FileError::kNoApplication;
            return;
        }
        argv = {"xdg-open", path_};
    }
    lastError_ = RunLaunch(argv);
}

}   // namespace fw
