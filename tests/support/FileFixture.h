#pragma once

// Test helpers for file operations: temporary folders, byte-level snapshots of a tree, and
// re-running the current test in a child process (inside `unshare -m`, under strace or
// setpriv) so mounts and injected faults stay out of the host.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/fw/files/FolderItem.h"

namespace testfs {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it at the end, even
// when the test left folders without write or search rights or a mount on it. Paths are raw
// bytes; `rel` is relative to the folder.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

    // Creating entries fails the test (not the process) when the entry cannot be made.
    void File(const std::string& rel, const std::string& bytes = "", unsigned mode = 0644) const;
    void Dir(const std::string& rel, unsigned mode = 0755) const;
    void Link(const std::string& target, const std::string& rel) const;
    void Fifo(const std::string& rel) const;
    // The bytes of a file, "" for a FIFO without a writer, "<missing>" when it cannot be
    // opened (so a missing file never reads as an empty one).
    std::string Read(const std::string& rel) const;
    bool Exists(const std::string& rel) const;   // lstat
    // The folder itself for "".
    fw::Ref<fw::FolderItem> Item(const std::string& rel = "") const;

private:
    std::string path_;
};

// Writing fixtures.
void WriteFile(const std::string& path, const std::string& bytes, unsigned mode = 0644);
std::string ReadFile(const std::string& path);
void MakeDir(const std::string& path, unsigned mode = 0755);
void MakeLink(const std::string& target, const std::string& path);
void MakeFifo(const std::string& path);
std::string RandomBytes(size_t n, unsigned seed = 1);
void SetMtime(const std::string& path, int64_t seconds);
// A tree with everything a copy or move must carry over: empty files and folders, hidden
// files, links (dangling, relative, to "/", to a folder outside), a FIFO, hard links, names
// that are not UTF-8 or hold ":" or a newline, odd modes and an old mtime.
void BuildOddTree(const std::string& t);
bool Exists(const std::string& path);   // lstat
// Makes an item at `path` through `make` that takes the inode `ino` freed just before, as
// file systems such as ext4 hand a freed inode to the next new item at once (new items are
// tried beside `path` until one gets it). False where the file system does not reuse it
// (tmpfs of recent kernels): the item at `path` then has another inode.
bool MakeReusingInode(uint64_t ino, const std::string& path, const std::function<void(const std::string&)>& make);
struct stat LStat(const std::string& path);   // all zero when it fails

// One entry of a snapshot: everything that tells two trees apart.
struct Node {
    char type = '?';   // f file, d folder, l link, p fifo, s socket, c device
    unsigned mode = 0;
    int64_t size = 0;
    int64_t mtime = 0;
    std::string content;   // file bytes, link target
    uint64_t inode = 0;    // to compare hard-link groups
    bool operator==(const Node& o) const
    {
        return type == o.type && mode == o.mode && size == o.size && content == o.content &&
               (type == 'd' || type == 'l' || mtime == o.mtime);
    }
};
using Snapshot = std::map<std::string, Node>;   // relative path (raw bytes) -> node
// Walks with readdir/lstat, never following links; the root itself is "".
Snapshot Snap(const std::string& root);
// Human-readable difference, "" when equal.
std::string Diff(const Snapshot& a, const Snapshot& b);
// How many regular files under these roots hold exactly these bytes.
int CountContent(const std::vector<std::string>& roots, const std::string& bytes);

// ---- child processes --------------------------------------------------------------------
bool IsRoot();
bool InChild();
// Marks the child's test as skipped (the parent reports the skip).
void SkipInChild(const std::string& reason);
// Runs the current test again as `prefix... <this binary> --gtest_filter=<this test>`, with
// `env` added; a child never shares the parent's threads, unlike fork() of this process. In
// the parent: skips when root is needed and missing, when `prefix` cannot run here (not
// installed, no namespaces) or when the child skips; fails when the child fails or runs no
// test. `childOutput` gets what the child printed. Use:
//     if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"}, {{"DIR", t.path()}});
// The prefix {"setpriv", "--reuid=U", "--regid=G", "--clear-groups"} is not run: the child
// starts as this user and drops to U and G before its tests run, so it also works where U
// cannot reach this binary.
void RunInChild(const std::vector<std::string>& prefix, const std::map<std::string, std::string>& env = {},
                bool needsRoot = true, std::string* childOutput = nullptr);
// Starts the current test again like RunInChild, without waiting and without a wrapper, its
// standard output going nowhere: for tests that stop, trace or pace their children. The child
// inherits the descriptors not marked close-on-exec. Answers its process id, -1 when it
// could not start.
pid_t StartChild(const std::map<std::string, std::string>& env);
// The environment entry that makes a child started with this binary drop to these ids first.
std::string RunAsEntry(unsigned uid, unsigned gid);
// Starts a program (argument vector, no shell) without waiting, its output going nowhere;
// answers its process id, -1 when it could not start.
pid_t StartProgram(const std::vector<std::string>& argv);
// Runs a program (argument vector, no shell); answers its exit status, -1 when it could not run.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

// Inside a child in its own mount namespace.
bool MountTmpfs(const std::string& path, const std::string& options = "size=16m");
// Any file system without a device (ramfs: one without extended attributes).
bool MountVirtual(const std::string& fsType, const std::string& path, const std::string& options = "");
bool BindMount(const std::string& from, const std::string& to);
bool RemountReadOnly(const std::string& path);

// Answers every dialog: records the texts and gives the scripted button (default 1).
class DialogRecorder {
public:
    explicit DialogRecorder(int32_t button = 1);
    ~DialogRecorder();
    std::vector<std::string> texts;   // message + "\n" + explanation
    std::vector<std::vector<std::string>> buttons;
    int32_t answer;
    std::string All() const;
};

}   // namespace testfs
