#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "support/ScopedEnv.h"
#include "support/FileFixture.h"
#include "platform/finder/FileOps.h"
#include "platform/finder/Trash.h"
#include "platform/fw/fsys/Directory.h"

using namespace testfs;

// A copy and a move between file systems bring the tree over byte for byte, without
// following links or opening FIFOs; hard links stay one file. Only the move removes the source.
TEST(TreeCopierTest, CopyAndMoveBringTheTreeOverByteForByte)
{
    if (!InChild()) return RunInChild({"unshare", "-m"});
    enum class Op { Copy, Move };
    for (Op op : {Op::Copy, Op::Move}) {
        SCOPED_TRACE(op == Op::Copy ? "copy" : "move");
        TempDir a, b;
        if (!MountTmpfs(a.path()) || !MountTmpfs(b.path())) return SkipInChild("tmpfs mount failed");
        BuildOddTree(a / "t");
        Snapshot before = Snap(a / "t");
        ::alarm(60);   // a FIFO opened by mistake would block forever
        if (op == Op::Copy) {
            finder::TreeCopier copier(a / "t", b / "t");
            EXPECT_TRUE(copier.Run(nullptr));
            EXPECT_TRUE(copier.failures.empty());
        } else {
            EXPECT_EQ(finder::MoveItem(a / "t", b / "t", nullptr, nullptr), 0);
        }
        ::alarm(0);
        Snapshot after = Snap(b / "t");
        EXPECT_EQ(Diff(before, after), "");
        EXPECT_EQ(after["h1"].inode, after["h2"].inode) << "hard links stay one file";
        EXPECT_EQ(after["rootlink"].type, 'l');
        if (op == Op::Copy) EXPECT_EQ(Diff(before, Snap(a / "t")), "") << "the source changed";
        else {
            EXPECT_FALSE(Exists(a / "t"));
        }
    }
}

TEST(TreeCopierTest, RefusesAnExistingDestinationAndLeavesItAlone)
{
    TempDir dir;
    WriteFile(dir / "src", "new");
    WriteFile(dir / "dst", "old");
    finder::TreeCopier copier(dir / "src", dir / "dst");
    EXPECT_FALSE(copier.Run(nullptr));
    ASSERT_EQ(copier.failures.size(), 1u);
    EXPECT_EQ(copier.failures[0].error, EEXIST);
    EXPECT_EQ(ReadFile(dir / "dst"), "old");
}

TEST(TreeCopierTest, ReportsSocketsAndGoesOn)
{
    TempDir dir;
    MakeDir(dir / "t");
    WriteFile(dir / "t/a", "a");
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string sp = dir / "t/sock";
    ASSERT_LT(sp.size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, sp.c_str());
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    WriteFile(dir / "t/z", "z");
    finder::TreeCopier copier(dir / "t", dir / "c");
    EXPECT_FALSE(copier.Run(nullptr));
    ::close(s);
    ASSERT_EQ(copier.failures.size(), 1u);
    EXPECT_EQ(copier.failures[0].path, sp);
    EXPECT_EQ(ReadFile(dir / "c/a"), "a");
    EXPECT_EQ(ReadFile(dir / "c/z"), "z");
    EXPECT_FALSE(Exists(dir / "c/sock"));
}

TEST(TreeCopierTest, StoppedCopyLeavesNoPartialFile)
{
    TempDir dir;
    WriteFile(dir / "big", RandomBytes(4 << 20));
    std::atomic<bool> stop{true};
    finder::TreeCopier copier(dir / "big", dir / "copy");
    copier.Scan(nullptr);
    EXPECT_EQ(copier.CopyFile(0, &stop), ECANCELED);
    EXPECT_FALSE(Exists(dir / "copy"));
}

// A copy made by root keeps each file's owner and group, also where the new file already
// has root's and where the destination folder hands new files its own group.
TEST(TreeCopierTest, RootsCopyKeepsOwnersAndGroups)
{
    if (!IsRoot()) GTEST_SKIP() << "needs root";
    struct Owner {
        uid_t uid;
        gid_t gid;
    };
    const Owner owners[] = {{0, 0}, {1234, 1234}, {0, 1234}, {1234, 0}};
    for (bool setgidParent : {false, true}) {
        SCOPED_TRACE(setgidParent ? "folder with set-group-ID" : "plain folder");
        TempDir dir;
        MakeDir(dir / "t");
        MakeDir(dir / "t/sub");
        for (size_t i = 0; i < std::size(owners); ++i) {
            for (const char* folder : {"t/", "t/sub/"}) {
                const std::string f = dir / (folder + std::to_string(i));
                WriteFile(f, "x");
                ASSERT_EQ(::chown(f.c_str(), owners[i].uid, owners[i].gid), 0);
            }
        }
        MakeDir(dir / "into");
        if (setgidParent) {
            ASSERT_EQ(::chown((dir / "into").c_str(), 0, 4321), 0);
            ASSERT_EQ(::chmod((dir / "into").c_str(), 02755), 0);
        }
        finder::TreeCopier copier(dir / "t", dir / "into/t");
        EXPECT_TRUE(copier.Run(nullptr));
        for (size_t i = 0; i < std::size(owners); ++i) {
            for (const char* folder : {"t/", "t/sub/"}) {
                const struct stat st = LStat(dir / ("into/" + std::string(folder) + std::to_string(i)));
                EXPECT_EQ(st.st_uid, owners[i].uid) << folder << i;
                EXPECT_EQ(st.st_gid, owners[i].gid) << folder << i;
            }
        }
    }
}

// Folders of many files are copied a few at once: the copy is the same tree, hard links
// across those folders stay one file, entries that cannot be copied are reported in the
// walk's order, and a copy stopped before it began makes no file.
TEST(TreeCopierTest, FoldersCopiedAtOnceGiveTheSameTreeAndReportsInOrder)
{
    TempDir dir;
    MakeDir(dir / "t");
    std::vector<int> sockets;
    std::vector<std::string> expectedFailures;
    for (int d = 0; d < 5; ++d) {
        const std::string folder = dir / ("t/d" + std::to_string(d));
        MakeDir(folder);
        for (int i = 0; i < 300; ++i) WriteFile(folder + "/f" + std::to_string(i), std::to_string(d * 1000 + i), 0640);
        MakeLink("f1", folder + "/link");
        ASSERT_EQ(::link((dir / "t/d0/f7").c_str(), (folder + "/h" + std::to_string(d)).c_str()), 0);
        sockets.push_back(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string sp = folder + "/sock";
        ASSERT_LT(sp.size(), sizeof addr.sun_path);
        std::strcpy(addr.sun_path, sp.c_str());
        ASSERT_EQ(::bind(sockets.back(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    }
    Snapshot before = Snap(dir / "t");

    std::atomic<bool> stop{true};
    finder::TreeCopier stopped(dir / "t", dir / "s");
    stopped.Scan(nullptr);
    ASSERT_EQ(stopped.MakeFolder(0), 0);
    for (size_t i = 1; i < stopped.scan.folders.size(); ++i) ASSERT_EQ(stopped.MakeFolder(i), 0);
    EXPECT_EQ(stopped.CopyFiles(0, stopped.scan.files.size(), &stop), 0u);
    EXPECT_TRUE(stopped.failures.empty());
    for (int d = 0; d < 5; ++d) EXPECT_FALSE(Exists(dir / ("s/d" + std::to_string(d) + "/f0")));

    finder::TreeCopier copier(dir / "t", dir / "c");
    EXPECT_FALSE(copier.Run(nullptr));
    for (const auto& f : copier.scan.files)
        if (f.type == finder::EntryType::Socket) expectedFailures.push_back(copier.SourcePath(f));
    std::vector<std::string> failed;
    for (const auto& f : copier.failures) failed.push_back(f.path);
    EXPECT_EQ(failed, expectedFailures);
    EXPECT_EQ(failed.size(), 5u);
    for (int s : sockets) ::close(s);
    for (int d = 0; d < 5; ++d) before.erase("d" + std::to_string(d) + "/sock");
    Snapshot after = Snap(dir / "c");
    EXPECT_EQ(Diff(before, after), "");
    for (int d = 0; d < 5; ++d)
        EXPECT_EQ(after["d" + std::to_string(d) + "/h" + std::to_string(d)].inode, after["d0/f7"].inode) << d;
}

TEST(IsSameOrInsideTest, ComparesIdentityUpTheAncestors)
{
    TempDir dir;
    MakeDir(dir / "d");
    MakeDir(dir / "d/sub");
    MakeDir(dir / "a");
    MakeDir(dir / "aa");
    MakeLink(dir / "d", dir / "link");
    struct Row {
        std::string item, folder;
        bool inside;
    } rows[] = {
        {dir / "d", dir / "d", true},
        {dir / "d", dir / "d/sub", true},
        {dir / "d", dir / "link/sub", true},   // through a link to itself
        {dir / "a", dir / "aa", false},        // a name prefix is not an ancestor
        {dir / "d/sub", dir / "d", false},
        {dir / "link", dir / "d/sub", false},   // the link itself is not the folder
    };
    for (auto& r : rows) EXPECT_EQ(finder::IsSameOrInside(r.item, r.folder), r.inside) << r.item << " in " << r.folder;
}

TEST(IsSameOrInsideTest, SeesThroughBindMounts)
{
    if (!InChild()) return RunInChild({"unshare", "-m"});
    TempDir dir;
    MakeDir(dir / "d");
    MakeDir(dir / "d/inner");
    MakeDir(dir / "view");
    if (!BindMount(dir / "d", dir / "view")) return SkipInChild("bind mount failed");
    EXPECT_TRUE(finder::IsSameOrInside(dir / "d", dir / "view/inner"));
    ::umount2((dir / "view").c_str(), MNT_DETACH);
}

TEST(DeleteTreeTest, DeletesLinksNotWhatTheyPointAt)
{
    TempDir dir;
    MakeDir(dir / "outside");
    WriteFile(dir / "outside/keep", "keep me");
    MakeDir(dir / "t");
    MakeDir(dir / "t/sub");
    WriteFile(dir / "t/sub/f", "x");
    MakeLink(dir / "outside", dir / "t/sub/to-outside");
    MakeLink(dir / "outside/keep", dir / "t/to-file");
    MakeFifo(dir / "t/p");
    Snapshot outside = Snap(dir / "outside");
    finder::OpFailure f;
    EXPECT_TRUE(finder::DeleteTree(dir / "t", nullptr, &f)) << f.path;
    EXPECT_FALSE(Exists(dir / "t"));
    EXPECT_EQ(Diff(outside, Snap(dir / "outside")), "");
}

TEST(DeleteTreeTest, AStoppedWalkDeletesNothing)
{
    TempDir dir;
    MakeDir(dir / "t");
    for (int i = 0; i < 20; ++i) WriteFile(dir / ("t/f" + std::to_string(i)), "x");
    Snapshot before = Snap(dir / "t");
    std::atomic<bool> stop{true};
    EXPECT_FALSE(finder::DeleteTree(dir / "t", &stop, nullptr));
    EXPECT_EQ(Diff(before, Snap(dir / "t")), "");
}

TEST(DeleteTreeTest, AnUndeletableEntryIsReportedAndEverythingElseGoes)
{
    if (!InChild()) return RunInChild({"unshare", "-m"});
    TempDir dir;
    if (!MountTmpfs(dir.path(), "size=4m")) return SkipInChild("tmpfs mount failed");
    MakeDir(dir / "t");
    WriteFile(dir / "t/x", "x");
    WriteFile(dir / "t/y", "y");
    MakeDir(dir / "t/E");
    MakeDir(dir / "t/sub");
    WriteFile(dir / "t/sub/z", "z");
    if (RunProgram({"chattr", "+i", dir / "t/E"}) != 0) return SkipInChild("chattr +i not supported");
    finder::TreeDeleter deleter(dir / "t");
    finder::TreeDeleter::Result r;
    while ((r = deleter.Step(nullptr, 50)) == finder::TreeDeleter::Result::More) {}
    RunProgram({"chattr", "-i", dir / "t/E"});
    EXPECT_EQ(r, finder::TreeDeleter::Result::Failed);
    ASSERT_EQ(deleter.failures.size(), 1u) << "only E, not the folders that keep it";
    EXPECT_EQ(deleter.failures[0].path, dir / "t/E");
    EXPECT_EQ(deleter.failures[0].error, EPERM);
    Snapshot left = Snap(dir / "t");
    EXPECT_EQ(left.size(), 2u) << Diff(left, Snapshot{});   // t and t/E
    EXPECT_TRUE(Exists(dir / "t/E"));
    EXPECT_EQ(deleter.done, 4u);    // x, y, sub/z, sub
    EXPECT_EQ(deleter.found, 6u);   // t, its four entries, sub/z
}

// A deletion knows its total once it has read every folder of the tree: before then the total
// it has found is short of the tree's, from then on it stays, and it ends equal to what went.
TEST(DeleteTreeTest, TheTotalIsKnownOnceEveryFolderIsRead)
{
    for (const bool crew : {false, true}) {
        SCOPED_TRACE(crew ? "crew" : "alone");
        TempDir dir;
        MakeDir(dir / "t");
        for (int i = 0; i < 30; ++i) WriteFile(dir / ("t/r" + std::to_string(i)), "r");
        for (const std::string sub : {"t/a", "t/b", "t/c"}) {
            MakeDir(dir / sub);
            for (int i = 0; i < 100; ++i) WriteFile(dir / (sub + "/f" + std::to_string(i)), "f");
        }
        MakeDir(dir / "t/b/deep");
        for (int i = 0; i < 50; ++i) WriteFile(dir / ("t/b/deep/g" + std::to_string(i)), "g");
        const size_t tree = 1 + 30 + 3 + 300 + 1 + 50;

        finder::TreeDeleter deleter(dir / "t");
        if (crew) deleter.UseCrew();
        EXPECT_FALSE(deleter.TotalKnown());
        size_t knownTotal = 0, lastDone = 0, stepsUnknown = 0;
        finder::TreeDeleter::Result r;
        while ((r = deleter.Step(nullptr, 0)) == finder::TreeDeleter::Result::More) {
            EXPECT_GE(deleter.done, lastDone);
            lastDone = deleter.done;
            if (deleter.TotalKnown()) {
                if (knownTotal == 0) knownTotal = deleter.found;
                EXPECT_EQ(deleter.found, knownTotal);
            } else {
                EXPECT_EQ(knownTotal, 0u) << "known, then not";
                EXPECT_LT(deleter.found, tree);
                ++stepsUnknown;
            }
        }
        EXPECT_EQ(r, finder::TreeDeleter::Result::Done);
        EXPECT_TRUE(deleter.TotalKnown());
        EXPECT_EQ(deleter.done, tree);
        EXPECT_EQ(deleter.found, tree);
        EXPECT_GT(stepsUnknown, 0u);
        if (knownTotal != 0) {
            EXPECT_EQ(knownTotal, tree);
        }
    }
}

// Unlinks handed to several threads at once end as the ones done alone: everything goes but
// what cannot (reported once, its folders kept), links and FIFOs go themselves, and the
// counts are the same; a stop set before the first step deletes nothing.
TEST(DeleteTreeTest, UnlinksByTheCrewEndAsUnlinksDoneAlone)
{
    if (!InChild()) return RunInChild({"unshare", "-m"});
    TempDir dir;
    if (!MountTmpfs(dir.path(), "size=16m")) return SkipInChild("tmpfs mount failed");
    MakeDir(dir / "outside");
    WriteFile(dir / "outside/keep", "keep me");
    for (bool crew : {false, true}) {
        SCOPED_TRACE(crew ? "crew" : "alone");
        MakeDir(dir / "t");
        MakeDir(dir / "t/sub");
        // More files than one run of the crew, with folders, links and a FIFO among them.
        for (int i = 0; i < 600; ++i) {
            WriteFile(dir / ("t/f" + std::to_string(i)), "x");
            if (i % 150 == 0) MakeDir(dir / ("t/d" + std::to_string(i)));
        }
        for (int i = 0; i < 300; ++i) WriteFile(dir / ("t/sub/g" + std::to_string(i)), "y");
        MakeLink(dir / "outside", dir / "t/to-outside");
        MakeLink(dir / "outside/keep", dir / "t/sub/to-file");
        MakeFifo(dir / "t/sub/p");
        if (RunProgram({"chattr", "+i", dir / "t/sub/g123"}) != 0) return SkipInChild("chattr +i not supported");
        const Snapshot outside = Snap(dir / "outside");

        std::atomic<bool> stop{true};
        finder::TreeDeleter stopped(dir / "t");
        if (crew) stopped.UseCrew();
        EXPECT_EQ(stopped.Step(&stop, 50), finder::TreeDeleter::Result::Stopped);
        EXPECT_EQ(stopped.done, 0u);

        finder::TreeDeleter deleter(dir / "t");
        if (crew) deleter.UseCrew();
        finder::TreeDeleter::Result r;
        while ((r = deleter.Step(nullptr, 50)) == finder::TreeDeleter::Result::More) {}
        RunProgram({"chattr", "-i", dir / "t/sub/g123"});
        EXPECT_EQ(r, finder::TreeDeleter::Result::Failed);
        ASSERT_EQ(deleter.failures.size(), 1u);
        EXPECT_EQ(deleter.failures[0].path, dir / "t/sub/g123");
        EXPECT_EQ(deleter.failures[0].error, EPERM);
        const Snapshot left = Snap(dir / "t");
        EXPECT_EQ(left.size(), 3u) << Diff(left, Snapshot{});   // t, t/sub, t/sub/g123
        // f*, d*, the link, g*, the link and the FIFO in sub, less g123.
        EXPECT_EQ(deleter.done, 600u + 4 + 1 + 300 + 2 - 1);
        EXPECT_EQ(deleter.found, 1u + 600 + 4 + 1 + 1 + 300 + 2);
        EXPECT_EQ(Diff(outside, Snap(dir / "outside")), "");
        ASSERT_TRUE(finder::DeleteTree(dir / "t", nullptr, nullptr));
    }
}

// The crew that deletes keeps its helpers on one processor, one the caller may use, and the
// thread driving the deletion gets its own processors back after each run.
TEST(DeleteTreeTest, TheDeleteCrewSharesOneProcessorAndGivesTheCallerItsOwnBack)
{
    cpu_set_t mine;
    ASSERT_EQ(::sched_getaffinity(0, sizeof mine, &mine), 0);
    if (CPU_COUNT(&mine) < 2) GTEST_SKIP() << "a single processor shows nothing";
    // Where threads may not choose their processors the crew runs unpinned, as it should.
    if (::sched_setaffinity(0, sizeof mine, &mine) != 0) GTEST_SKIP() << "threads cannot be pinned here";
    TempDir dir;
    MakeDir(dir / "t");
    MakeDir(dir / "t/sub");
    for (int i = 0; i < 300; ++i) {
        WriteFile(dir / ("t/f" + std::to_string(i)), "x");
        WriteFile(dir / ("t/sub/g" + std::to_string(i)), "y");
    }
    auto threads = [] {
        std::vector<fw::fsys::DirEntry> tasks;
        fw::fsys::ReadDirectory("/proc/self/task", tasks);
        std::vector<pid_t> ids;
        for (const auto& t : tasks) ids.push_back(static_cast<pid_t>(std::stol(t.name)));
        return ids;
    };
    // A runtime that starts a thread of its own beside the program's first (ThreadSanitizer's)
    // has it running before the count.
    std::thread([] {}).join();
    const std::vector<pid_t> before = threads();
    finder::TreeDeleter deleter(dir / "t");
    deleter.UseCrew();
    finder::TreeDeleter::Result r;
    while ((r = deleter.Step(nullptr, 50)) == finder::TreeDeleter::Result::More) {}
    EXPECT_EQ(r, finder::TreeDeleter::Result::Done);
    EXPECT_FALSE(Exists(dir / "t"));
    EXPECT_EQ(deleter.done, 602u);

    cpu_set_t after;
    ASSERT_EQ(::sched_getaffinity(0, sizeof after, &after), 0);
    EXPECT_TRUE(CPU_EQUAL(&mine, &after)) << "the caller keeps " << CPU_COUNT(&after) << " processors";
    std::vector<int> helperCpus;
    for (pid_t id : threads()) {
        if (std::find(before.begin(), before.end(), id) != before.end()) continue;
        cpu_set_t set;
        ASSERT_EQ(::sched_getaffinity(id, sizeof set, &set), 0);
        ASSERT_EQ(CPU_COUNT(&set), 1);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set)) helperCpus.push_back(cpu);
    }
    ASSERT_FALSE(helperCpus.empty());
    EXPECT_EQ(std::count(helperCpus.begin(), helperCpus.end(), helperCpus[0]), std::ssize(helperCpus));
    EXPECT_TRUE(CPU_ISSET(helperCpus[0], &mine));
}

// A folder of the tree swapped for a link to another place while the deletion runs: what
// the link leads to is never touched. The first deletion is slowed down (strace holds it
// after it happened) and the swap comes in that pause.
TEST(DeleteTreeTest, AFolderSwappedForALinkDuringTheDeletionLeavesTheOutsideAlone)
{
    if (!InChild())
        return RunInChild({"strace", "-f", "-o", "/dev/null", "-e", "trace=unlinkat", "-e",
                           "inject=unlinkat:delay_exit=1500000:when=1"});
    TempDir dir;
    for (const char* d :
         {"R", "R/a", "R/a/s1", "R/a/s2", "R/a/s3", "outside", "outside/s1", "outside/s2", "outside/s3"})
        MakeDir(dir / d);
    for (const char* f : {"s1/f", "s2/f", "s3/f"}) {
        WriteFile(dir / ("R/a/" + std::string(f)), "inside");
        WriteFile(dir / ("outside/" + std::string(f)), "outside");
    }
    Snapshot outside = Snap(dir / "outside");
    std::atomic<bool> swapped{false};
    std::thread swapper([&] {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            if (!Exists(dir / "R/a/s1/f") || !Exists(dir / "R/a/s2/f") || !Exists(dir / "R/a/s3/f")) {
                swapped = ::rename((dir / "R/a").c_str(), (dir / "R/aside").c_str()) == 0 &&
                          ::symlink((dir / "outside").c_str(), (dir / "R/a").c_str()) == 0;
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::thread deleting([&] {
        finder::OpFailure f;
        EXPECT_FALSE(finder::DeleteTree(dir / "R", nullptr, &f)) << "the swapped folder cannot go";
        EXPECT_EQ(f.path, dir / "R/a");
    });
    deleting.join();
    swapper.join();
    ASSERT_TRUE(swapped);
    EXPECT_EQ(Diff(outside, Snap(dir / "outside")), "");
    EXPECT_EQ(Snap(dir / "R/aside").size(), 1u) << "the folder that was listed is emptied";
}

// Far deeper than the descriptors the process may open: the deletion still goes to the end,
// and leaves no descriptor open.
TEST(DeleteTreeTest, ATreeDeeperThanTheDescriptorLimitIsDeleted)
{
    if (!InChild()) return RunInChild({"prlimit", "--nofile=64:64"}, {}, false);
    TempDir dir;
    std::string p = dir / "t";
    for (int depth = 0; depth < 150; ++depth) {
        MakeDir(p);
        WriteFile(p + "/f", "x");
        p += "/d";
    }
    auto openFds = [] {
        std::vector<fw::fsys::DirEntry> fds;
        fw::fsys::ReadDirectory("/proc/self/fd", fds);
        return fds.size();
    };
    const size_t before = openFds();
    finder::OpFailure f;
    EXPECT_TRUE(finder::DeleteTree(dir / "t", nullptr, &f)) << f.path << ": " << std::strerror(f.error);
    EXPECT_FALSE(Exists(dir / "t"));
    EXPECT_EQ(openFds(), before);
}

TEST(MoveItemTest, AFailedCrossDeviceCopyKeepsTheSourceAndLeavesNoPartialCopy)
{
    if (!InChild()) return RunInChild({"unshare", "-m"});
    TempDir a, b;
    if (!MountTmpfs(a.path()) || !MountTmpfs(b.path(), "size=1m")) return SkipInChild("tmpfs mount failed");
    MakeDir(a / "t");
    WriteFile(a / "t/a", RandomBytes(600 << 10, 1));
    WriteFile(a / "t/b", RandomBytes(600 << 10, 2));
    Snapshot before = Snap(a / "t");
    std::vector<finder::OpFailure> failures;
    EXPECT_EQ(finder::MoveItem(a / "t", b / "t", nullptr, &failures), ENOSPC);
    EXPECT_EQ(Diff(before, Snap(a / "t")), "");
    Snapshot rest = Snap(b.path());
    EXPECT_EQ(rest.size(), 1u) << "only the empty mount remains: " << Diff(rest, Snapshot{});
}

namespace {

void Rename(const std::string& from, const std::string& to)
{
    ASSERT_EQ(::rename(from.c_str(), to.c_str()), 0) << from;
}

struct DataHome : testfs::ScopedEnv {
    explicit DataHome(const std::string& dir) : ScopedEnv("XDG_DATA_HOME", dir) {}
};

}   // namespace

// A deletion or a trashing given the item as it was listed takes only that item, from the
// folder it was listed in: whatever now stands in its place, or in its folder's place, stays,
// and the job says so instead of failing. The folder is never reached through a link in its
// place, even without an expected item.
TEST(ExpectedItemTest, OnlyTheListedItemGoesFromTheFolderItWasListedIn)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& dir)> change;   // after listing dir/D/f
        bool goes;
    };
    const Case cases[] = {
        {"unchanged", [](const std::string&) {}, true},
        {"folder renamed, a link to it in its place",
         [](const std::string& dir) {
             Rename(dir + "/D", dir + "/D2");
             MakeLink(dir + "/D2", dir + "/D");
         },
         false},
        {"a new file renamed over it",
         [](const std::string& dir) {
             WriteFile(dir + "/D/.new", "new");
             Rename(dir + "/D/.new", dir + "/D/f");
         },
         false},
        {"a link in its place",
         [](const std::string& dir) {
             ASSERT_EQ(::unlink((dir + "/D/f").c_str()), 0);
             MakeLink(dir + "/E/f", dir + "/D/f");
         },
         false},
        {"its folder swapped for a link to another",
         [](const std::string& dir) {
             Rename(dir + "/D", dir + "/D2");
             MakeLink(dir + "/E", dir + "/D");
         },
         false},
    };
    for (const bool trash : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(trash ? "trash: " : "delete: ") + c.name);
            TempDir dir, data;
            DataHome home(data.path());
            MakeDir(dir / "D");
            MakeDir(dir / "E");
            WriteFile(dir / "D/f", "listed");
            WriteFile(dir / "E/f", "other");
            fw::fsys::ItemRecord listed;
            ASSERT_TRUE(fw::fsys::MakeItemRecord(dir / "D/f", listed));
            c.change(dir.path());
            const Snapshot before = Snap(dir.path());
            const int listedBefore = CountContent({dir.path()}, "listed");
            const finder::ExpectedItem expected = finder::ExpectedItem::Of(listed);
            bool notListed = false;
            if (trash) {
                const finder::TrashOutcome r = finder::MoveToTrash(dir / "D/f", &expected);
                EXPECT_EQ(r.ok, c.goes) << r.message;
                notListed = r.notListed;
            } else {
                finder::TreeDeleter d(dir / "D/f", expected);
                while (d.Step(nullptr, 1000) == finder::TreeDeleter::Result::More) {}
                EXPECT_EQ(d.failures.empty(), c.goes);
                notListed = d.notListed;
            }
            EXPECT_EQ(notListed, !c.goes);
            EXPECT_EQ(CountContent({dir.path(), data.path()}, "listed"), listedBefore - (c.goes && !trash));
            if (c.goes) {
                EXPECT_FALSE(Exists(dir / "D/f"));
                if (trash) {
                    EXPECT_EQ(ReadFile(data / "Trash/files/f"), "listed");
                }
            } else {
                EXPECT_EQ(Diff(before, Snap(dir.path())), "");
                for (const auto& [rel, node] : Snap(data.path())) EXPECT_EQ(rel.find(".trashinfo"), std::string::npos);
            }
        }
    }
    // Without an expected item too, a link in the folder's place is not followed.
    TempDir dir;
    MakeDir(dir / "E");
    WriteFile(dir / "E/f", "other");
    MakeLink(dir / "E", dir / "D");
    finder::OpFailure f;
    EXPECT_FALSE(finder::DeleteTree(dir / "D/f", nullptr, &f));
    EXPECT_EQ(ReadFile(dir / "E/f"), "other");
}
