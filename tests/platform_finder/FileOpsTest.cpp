#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "support/FileFixture.h"
#include "platform/finder/FileOps.h"

using namespace testfs;

TEST(TreeCopierTest, CopiesTreeByteForByteWithoutFollowingLinksOrOpeningFifos)
{
    ::alarm(60);   // a FIFO opened by mistake would block forever
    TempDir dir;
    BuildOddTree(dir / "t");
    Snapshot before = Snap(dir / "t");
    finder::TreeCopier copier(dir / "t", dir / "copy");
    EXPECT_TRUE(copier.Run(nullptr));
    ::alarm(0);
    EXPECT_TRUE(copier.failures.empty());
    EXPECT_EQ(Diff(before, Snap(dir / "copy")), "");
    EXPECT_EQ(Diff(before, Snap(dir / "t")), "") << "the source changed";
    Snapshot copy = Snap(dir / "copy");
    EXPECT_EQ(copy["h1"].inode, copy["h2"].inode) << "hard links stay one file";
    EXPECT_EQ(copy["rootlink"].type, 'l');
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
    sockaddr_un addr {};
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
        {dir / "link", dir / "d/sub", false},  // the link itself is not the folder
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

TEST(DeleteTreeTest, AnUndeletableEntryStopsBeforeAnyFolderGoes)
{
    if (!InChild()) return RunInChild({"unshare", "-m"});
    TempDir dir;
    if (!MountTmpfs(dir.path(), "size=4m")) return SkipInChild("tmpfs mount failed");
    MakeDir(dir / "t");
    MakeDir(dir / "t/a");
    WriteFile(dir / "t/a/locked", "x");
    MakeDir(dir / "t/b");
    WriteFile(dir / "t/b/z", "z");
    if (RunProgram({"chattr", "+i", dir / "t/a/locked"}) != 0) return SkipInChild("chattr +i not supported");
    finder::OpFailure f;
    EXPECT_FALSE(finder::DeleteTree(dir / "t", nullptr, &f));
    EXPECT_EQ(f.path, dir / "t/a/locked");
    EXPECT_EQ(f.error, EPERM);
    EXPECT_TRUE(Exists(dir / "t/b")) << "folders go only after all files";
    RunProgram({"chattr", "-i", dir / "t/a/locked"});
}

TEST(MoveItemTest, AcrossFileSystemsCopiesThenDeletes)
{
    if (!InChild()) return RunInChild({"unshare", "-m"});
    TempDir a, b;
    if (!MountTmpfs(a.path()) || !MountTmpfs(b.path())) return SkipInChild("tmpfs mount failed");
    BuildOddTree(a / "t");
    Snapshot before = Snap(a / "t");
    ::alarm(60);
    EXPECT_EQ(finder::MoveItem(a / "t", b / "t", nullptr, nullptr), 0);
    ::alarm(0);
    EXPECT_FALSE(Exists(a / "t"));
    EXPECT_EQ(Diff(before, Snap(b / "t")), "");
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
