#pragma once

// Byte-path file operations behind the program's copy, move, delete and Trash, on the
// fw::fsys core (its directory reader, copy loop and paths): no symbolic link ever
// followed, FIFOs recreated instead of opened, devices and sockets reported instead of
// copied, new files made with O_EXCL.
// Every function here may run on a worker OS thread: none touches Qt or program state.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/fw/fsys/ItemRecords.h"
#include "platform/fw/fsys/Paths.h"

namespace fw {
class WorkCrew;   // a few threads sharing out a list of calls
}

namespace finder {

enum class EntryType { Folder, File, Symlink, Fifo, Device, Socket, Other };

struct TreeEntry {
    std::string rel;    // components below the walk's root joined by "/"; "" for the root
    std::string name;   // last component (raw bytes)
    EntryType type = EntryType::Other;
    mode_t mode = 0;
    int64_t size = 0;
    uint64_t dev = 0, ino = 0, nlink = 1;
    size_t parent = 0;   // index of the holding folder in ScanResult::folders
    struct timespec atime {
    }, mtime{};
};

struct OpFailure {
    std::string path;   // full path of the item that failed (raw bytes)
    int error = 0;      // errno
};

// The item a deletion or a trashing was asked for, as it was listed: its identity (device,
// inode, kind, birth time) and that of the folder it was listed in (0, 0 when unknown).
struct ExpectedItem {
    fw::fsys::ItemIdentity item;
    uint64_t folderDev = 0, folderIno = 0;
    static ExpectedItem Of(const fw::fsys::ItemRecord& listed)
    {
        return {listed.Identity(), listed.parentDev, listed.parentIno};
    }
};

// The folder holding `path`, opened without following a link in its place; with `expected`,
// only while that folder and the item named in it are the ones listed. The descriptor, or
// -errno: -ESTALE when the folder or the item is another one now.
int OpenHolderOf(const std::string& path, const ExpectedItem* expected);
// Whether the item `name` in the open folder is still the expected one (see OpenHolderOf).
bool HoldsExpected(int folderFd, const std::string& name, const ExpectedItem& expected);

// lstat of a path into an entry (rel and name left empty); 0 or errno.
int StatNoFollow(const std::string& path, TreeEntry& out);
bool PathExistsNoFollow(const std::string& path);

// A breadth-first walk below root (root included as folders[0] when it is a folder, else as
// files[0]). Entries of each folder are in directory order. Links are entries, not followed.
struct ScanResult {
    std::vector<TreeEntry> folders;
    std::vector<TreeEntry> files;   // everything that is not a folder
    std::vector<OpFailure> failures;
    bool cancelled = false;
};
void ScanTree(const std::string& root, ScanResult& out, const std::atomic<bool>* cancel);

// True when `folder` is `item` itself or lies below it, by (device, inode) of folder and each
// of its ancestors (symlinks in folder's path followed, bind mounts seen through).
bool IsSameOrInside(const std::string& item, const std::string& folder);

// Copies one tree (or a single entry) to dstRoot, which must not exist. Drive it step by step
// (Scan, MakeFolder for each folder in order, CopyFile for each file, Finish), or call Run.
class TreeCopier {
public:
    TreeCopier(std::string srcRoot, std::string dstRoot);
    ~TreeCopier();
    TreeCopier(const TreeCopier&) = delete;
    TreeCopier& operator=(const TreeCopier&) = delete;

    ScanResult scan;
    std::vector<OpFailure> failures;   // per-entry failures (copy goes on)
    // Entries copied whole whose extended attributes the destination refused (in part); the
    // copy still counts as done.
    std::vector<OpFailure> warnings;
    std::atomic<int64_t> bytesCopied{0};
    // Called on the copying thread after each chunk of a file's bytes, when set.
    std::function<void()> chunkCopied;

    void Scan(const std::atomic<bool>* cancel);
    bool RootIsFolder() const { return !scan.folders.empty() && scan.folders[0].rel.empty(); }
    std::string DestPath(const TreeEntry& e) const { return e.rel.empty() ? dst_ : fw::fsys::JoinPath(dst_, e.rel); }
    std::string SourcePath(const TreeEntry& e) const { return e.rel.empty() ? src_ : fw::fsys::JoinPath(src_, e.rel); }
    // 0 or errno; the folder is made 0700 until Finish gives it its own mode.
    int MakeFolder(size_t index);
    // 0, errno or ECANCELED; a failed or stopped file leaves nothing behind.
    int CopyFile(size_t index, const std::atomic<bool>* cancel);
    // Files [from, from + count) as CopyFile copies them, a few folders' files at once on as
    // many threads (`chunkCopied` then runs on those); failures and warnings are kept in the
    // files' order. Answers how many of them it went through before a stop.
    size_t CopyFiles(size_t from, size_t count, const std::atomic<bool>* cancel);
    // Gives the folders made their modes and times (deepest first).
    void Finish();
    // The whole copy at once; True when every entry was copied.
    bool Run(const std::atomic<bool>* cancel);

private:
    // The source and destination folders of the files at hand, kept open while consecutive
    // files share them, so each file is opened by its name alone.
    struct Folders {
        size_t index = SIZE_MAX;
        int src = -1, dst = -1;
        bool dstGroupIsOurs = false;   // a new file in dst gets our group
    };
    bool OpenFolders(Folders& folders, size_t index) const;
    static void CloseFolders(Folders& folders);
    int CopyOne(size_t index, const std::atomic<bool>* cancel, Folders& folders, int& refused);
    void Note(size_t index, int err, int refused);
    static constexpr int kUntried = -1;
    static constexpr size_t kCopyRun = 128;   // files of one folder given to one thread
    static constexpr unsigned kCopyHelpers = 3;

    std::string src_, dst_;
    uid_t euid_;
    gid_t egid_;
    Folders folders_;
    std::vector<bool> made_;
    std::unordered_map<std::string, std::string> linked_;   // "dev:ino" -> first copy's path
    std::unique_ptr<fw::WorkCrew> crew_;
};

// Test seam: every TreeCopier calls `hook` on its copying thread after each chunk of a file's
// bytes, before it looks at its stop flag, until it is reset with nullptr.
void SetChunkCopiedHookForTesting(std::function<void()> hook);

// Deletes a tree depth first, never leaving it: every folder is opened relative to the one
// holding it (never through a link) and must be the folder its listing showed, entries go
// with unlinkat on those descriptors, and at most a short chain of descriptors stays open
// (a deeper tree reopens its folders through "..", checked the same way). It stays on the
// mount it started on: a folder of another mount inside (a bind mount too) is a failure
// (EXDEV) and stays with what it holds. An entry that
// cannot go is kept in `failures` and the rest goes on; the folders holding it stay. So do a
// folder that cannot be read to its end (nothing in it goes) and one swapped since it was
// listed (ESTALE). The folder holding the root is opened without following a link there; given
// the item expected at the root, nothing goes unless the root and its folder are those (else
// `notListed`). Drive it with Step until it answers Done, Failed or Stopped.
class TreeDeleter {
public:
    explicit TreeDeleter(std::string root, std::optional<ExpectedItem> expected = std::nullopt);
    ~TreeDeleter();
    TreeDeleter(const TreeDeleter&) = delete;
    TreeDeleter& operator=(const TreeDeleter&) = delete;
    enum class Result { More, Done, Failed, Stopped };
    std::vector<OpFailure> failures;
    size_t done = 0;          // entries deleted
    size_t found = 0;         // entries seen so far: it grows as folders are read
    bool notListed = false;   // the root or its folder is not the expected one: nothing went
    // Works for about `budgetMs`; nothing is deleted once cancel is set.
    Result Step(const std::atomic<bool>* cancel, int budgetMs);
    const std::string& CurrentName() const { return current_; }
    // Whether `found` is the whole tree: every folder in it has been read (a folder made
    // inside it meanwhile may still add to it).
    bool TotalKnown() const { return started_ && foldersUnread_ == 0; }
    // Unlinks go by the crew from the first file on (tests).
    void UseCrew();

private:
    struct Frame;
    bool Start();
    bool Enter(int parentFd, const std::string& name, uint64_t dev, uint64_t ino);
    bool Leave();
    int OpenChecked(int parentFd, const char* name, uint64_t dev, uint64_t ino);
    std::string PathOf(size_t depth, const std::string& name) const;
    void Fail(std::string path, int err);
    void NoteUnlinkPace();
    void PaceFrom();
    void PaceUntilNow();
    void UnlinkRun(Frame& f, const std::atomic<bool>* cancel);

    std::string root_, rootName_;
    std::optional<ExpectedItem> expected_;
    std::string current_;
    int parentFd_ = -1;
    bool started_ = false;
    std::vector<Frame> stack_;
    size_t foldersUnread_ = 0;   // listed in a folder read, not read themselves yet
    size_t openFds_ = 0, maxOpen_ = 64;
    uint64_t rootDev_ = 0, rootMount_ = 0;
    bool rootMountKnown_ = false;
    // Where each unlink waits on the device rather than the processor (a discard on every
    // freed block, a remote server), several go at once, each folder's files by a crew.
    std::unique_ptr<fw::WorkCrew> crew_;
    unsigned paced_ = 0;
    long long paceWallNs_ = 0, paceCpuNs_ = 0, stepWallNs_ = 0, stepCpuNs_ = 0;
};

// The whole deletion at once; True when all is gone. `failure` receives the first failure.
bool DeleteTree(const std::string& path, const std::atomic<bool>* cancel, OpFailure* failure);

// Copies (when needed) and moves; rename when possible. Answers 0, or errno (EXDEV never:
// a move between file systems copies completely first and deletes the source afterwards; a
// failed copy is removed again and the source is kept). EEXIST when the target is taken.
// `warnings` (when given) receives the entries of a completed move between file systems
// whose extended attributes the destination refused.
int MoveItem(const std::string& src, const std::string& dst, const std::atomic<bool>* cancel,
             std::vector<OpFailure>* failures, std::vector<OpFailure>* warnings = nullptr);

// Free bytes for an unprivileged user on the file system holding path; -1 when unknown.
int64_t FreeSpace(const std::string& path);

// A unique, unused name beside `path` for temporary work (".trovex-<tag>-XXXXXX").
std::string TemporarySibling(const std::string& path, const std::string& tag);

}   // namespace finder
