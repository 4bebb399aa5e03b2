#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QTimer>

#include <cstdlib>
#include <map>
#include <string>

#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "platform/fw/runtime/Thread.h"
#include "platform/pluginkit/DirectorySizeMBS.h"

using testfs::TempDir;
using testfs::WriteFile;

namespace {

// du -sB1 of the folder, or -1 when du cannot be run. Started with posix_spawn, as the
// program starts its children: QProcess starts its child with a clone the thread sanitizer
// does not follow, and the child's calls in the shared memory make it report false races.
double DuBytes(const std::string& path)
{
    std::string output;
    if (testfs::RunProgram({"du", "-s", "-B1", path}, &output) != 0) return -1;
    return std::strtod(output.c_str(), nullptr);
}

void MakeFixture(const TempDir& t)
{
    testfs::MakeDir(t / "tree");
    testfs::MakeDir(t / "tree/sub");
    testfs::MakeDir(t / "tree/sub/deeper");
    WriteFile(t / "tree/one", std::string(1, 'a'));
    WriteFile(t / "tree/sub/big", std::string(300000, 'b'));
    WriteFile(t / "tree/sub/deeper/mid", std::string(5000, 'c'));
    WriteFile(t / "tree/name \xff\xfe", std::string(9000, 'd'));
    // Hard links count once, a symlink counts itself and is never followed.
    ASSERT_EQ(::link((t / "tree/sub/big").c_str(), (t / "tree/big-link").c_str()), 0);
    ASSERT_EQ(::link((t / "tree/sub/big").c_str(), (t / "tree/sub/deeper/big-link2").c_str()), 0);
    testfs::MakeDir(t / "outside");
    WriteFile(t / "outside/huge", std::string(2000000, 'e'));
    ASSERT_EQ(::symlink((t / "outside").c_str(), (t / "tree/to-outside").c_str()), 0);
    ASSERT_EQ(::symlink((t / "outside/huge").c_str(), (t / "tree/to-huge").c_str()), 0);
    // A sparse file: its blocks, not its length, count.
    int fd = ::open((t / "tree/sparse").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 50 * 1024 * 1024), 0);
    ::close(fd);
}

}   // namespace

TEST(DirectorySizeMBS, AgreesWithDuOnLinksAndSparseFiles)
{
    TempDir t;
    MakeFixture(t);
    const double du = DuBytes(t / "tree");
    if (du < 0) GTEST_SKIP() << "du is not available";

    pluginkit::DirectorySizeMBS size;
    ASSERT_TRUE(size.Update(t.Item("tree"), true, 6));
    EXPECT_EQ(size.PhysicalTotalSize(), du);
    // one, big, mid, the odd name, two hard links, two symlinks, sparse + 2 folders.
    EXPECT_EQ(size.ItemCount(), 11);
    EXPECT_EQ(size.FolderCount(), 2);
    EXPECT_LT(size.PhysicalTotalSize(), 2000000.0);   // the link to outside/ was not followed
}

TEST(DirectorySizeMBS, WorksFromACooperativeThread)
{
    TempDir t;
    MakeFixture(t);
    const double du = DuBytes(t / "tree");
    if (du < 0) GTEST_SKIP() << "du is not available";

    struct Walk : fw::Thread {
        fw::Ref<fw::FolderItem> folder;
        bool done = false, ok = false;
        double bytes = 0;
        void Event_Run() override
        {
            pluginkit::DirectorySizeMBS size;
            ok = size.Update(folder, true, 6);
            bytes = size.PhysicalTotalSize();
            done = true;
        }
    };
    auto walk = fw::New<Walk>();
    walk->folder = t.Item("tree");
    walk->Run();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return walk->done; }));
    EXPECT_TRUE(walk->ok);
    EXPECT_EQ(walk->bytes, du);
}

TEST(DirectorySizeMBS, CancelEndsAWalkInProgress)
{
    TempDir t;
    testfs::MakeDir(t / "many");
    for (int d = 0; d < 200; ++d) {
        const std::string dir = t / ("many/d" + std::to_string(d));
        testfs::MakeDir(dir);
        for (int f = 0; f < 100; ++f) WriteFile(dir + "/f" + std::to_string(f), "x");
    }
    pluginkit::DirectorySizeMBS size;
    QTimer::singleShot(0, [&] { size.SetCancel(true); });
    EXPECT_FALSE(size.Update(t.Item("many"), false, 0));
    EXPECT_EQ(size.ItemCount(), 0);
    EXPECT_EQ(size.PhysicalTotalSize(), 0);

    // A later walk is not held back by the earlier cancel.
    ASSERT_TRUE(size.Update(t.Item("many"), false, 0));
    EXPECT_EQ(size.ItemCount(), 200 * 101);
}

TEST(DirectorySizeMBS, NilOrMissingFolderFails)
{
    TempDir t;
    pluginkit::DirectorySizeMBS size;
    EXPECT_FALSE(size.Update(nullptr));
    EXPECT_FALSE(size.Update(t.Item("missing")));
}

// Mounts inside the tree are not entered, nor is the mount point counted: another file
// system, a bind mount of a folder of the same file system (same device number), and a bind
// mount of the tree itself. The tree's total is then what it was before the mounts, less
// the empty mount-point folders (a private mount namespace).
TEST(DirectorySizeMBS, OtherMountsAreNotEntered)
{
    const char* kPoints[] = {"tmp", "view", "self"};
    if (testfs::InChild()) {
        const std::string t = std::getenv("TROVEX_SIZE_DIR");
        const std::string tree = t + "/tree";
        const double before = DuBytes(tree);
        ASSERT_GT(before, 0);
        double points = 0;
        for (const char* p : kPoints) {
            struct stat st {};
            ASSERT_EQ(::stat((tree + "/" + p).c_str(), &st), 0);
            points += static_cast<double>(st.st_blocks) * 512.0;
        }
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            !testfs::MountTmpfs(tree + "/tmp", "size=4m") || !testfs::BindMount(tree + "/data", tree + "/view") ||
            !testfs::BindMount(tree, tree + "/self"))
            return testfs::SkipInChild("mounting is not permitted here");
        WriteFile(tree + "/tmp/big", std::string(2000000, 'x'));
        pluginkit::DirectorySizeMBS size;
        ASSERT_TRUE(size.Update(fw::FolderItem::FromPath(tree), false, 0));
        EXPECT_EQ(size.PhysicalTotalSize(), before - points);
        EXPECT_EQ(size.ItemCount(), 3);   // small, data and data/big
        return;
    }
    TempDir t;
    testfs::MakeDir(t / "tree");
    for (const char* p : kPoints) testfs::MakeDir(t / ("tree/" + std::string(p)));
    testfs::MakeDir(t / "tree/data");
    WriteFile(t / "tree/small", "x");
    WriteFile(t / "tree/data/big", std::string(300000, 'b'));
    testfs::RunInChild({"unshare", "-m"}, {{"TROVEX_SIZE_DIR", t.path()}});
}

// The walk needs no descriptor per folder: with few descriptors left, a wide folder and a
// deep chain of folders are still sized in full (run under a limit of 64 descriptors).
TEST(DirectorySizeMBS, ManyFoldersNeedFewDescriptors)
{
    struct Shape {
        const char* name;
        int wide, deep;
    };
    const Shape kShapes[] = {{"wide", 200, 1}, {"deep", 1, 150}, {"both", 40, 40}};
    if (testfs::InChild()) {
        const std::string t = std::getenv("TROVEX_SIZE_DIR");
        for (const Shape& s : kShapes) {
            SCOPED_TRACE(s.name);
            const double du = std::atof(std::getenv((std::string("TROVEX_SIZE_DU_") + s.name).c_str()));
            pluginkit::DirectorySizeMBS size;
            ASSERT_TRUE(size.Update(fw::FolderItem::FromPath(t + "/" + s.name), false, 0));
            EXPECT_EQ(size.PhysicalTotalSize(), du);
            EXPECT_EQ(size.FolderCount(), s.wide * s.deep);
            EXPECT_EQ(size.FileCount(), s.wide * s.deep);
        }
        return;
    }
    TempDir t;
    std::map<std::string, std::string> env{{"TROVEX_SIZE_DIR", t.path()}};
    for (const Shape& s : kShapes) {
        testfs::MakeDir(t / s.name);
        for (int w = 0; w < s.wide; ++w) {
            std::string dir = t / s.name + "/w" + std::to_string(w);
            for (int d = 0; d < s.deep; ++d) {
                testfs::MakeDir(dir);
                WriteFile(dir + "/f", std::string(5000, 'x'));
                dir += "/d";
            }
        }
        const double du = DuBytes(t / s.name);
        if (du < 0) GTEST_SKIP() << "du is not available";
        env[std::string("TROVEX_SIZE_DU_") + s.name] = QString::number(du, 'f', 0).toStdString();
    }
    testfs::RunInChild({"prlimit", "--nofile=64"}, env, false);
}

// The resource-fork attribute adds to the logical total only when asked for; the physical
// total is the same either way.
TEST(DirectorySizeMBS, ResourceForksAddToTheLogicalTotalWhenAsked)
{
    TempDir t;
    testfs::MakeDir(t / "tree");
    testfs::MakeDir(t / "tree/sub");
    WriteFile(t / "tree/plain", std::string(100, 'p'));
    WriteFile(t / "tree/sub/forked", std::string(200, 'f'));
    const std::string fork(3000, 'r');
    if (::setxattr((t / "tree/sub/forked").c_str(), "user.com.apple.ResourceFork", fork.data(), fork.size(), 0) != 0)
        GTEST_SKIP() << "no extended attributes here";
    struct Row {
        bool forks;
        double logical;
    };
    double physical = -1;
    for (const Row& r : {Row{false, 300}, Row{true, 3300}}) {
        SCOPED_TRACE(r.forks);
        pluginkit::DirectorySizeMBS size;
        ASSERT_TRUE(size.Update(t.Item("tree"), r.forks, 0));
        EXPECT_EQ(size.LogicalTotalSize(), r.logical);
        if (physical >= 0) {
            EXPECT_EQ(size.PhysicalTotalSize(), physical);
        }
        physical = size.PhysicalTotalSize();
    }
}

// A folder whose listing fails part way (EIO injected into getdents64 below `sub`) gives no
// total at all, never a smaller one that looks right.
TEST(DirectorySizeMBS, AFolderThatCannotBeReadGivesNoTotal)
{
    if (testfs::InChild()) {
        pluginkit::DirectorySizeMBS size;
        EXPECT_FALSE(size.Update(fw::FolderItem::FromPath(std::getenv("TROVEX_SIZE_TREE"))));
        return;
    }
    TempDir t;
    testfs::MakeDir(t / "tree");
    testfs::MakeDir(t / "tree/sub");
    for (int i = 0; i < 5; ++i) WriteFile(t / ("tree/sub/f" + std::to_string(i)), std::string(8192, 'x'));
    WriteFile(t / "tree/top", "x");
    {
        pluginkit::DirectorySizeMBS size;
        ASSERT_TRUE(size.Update(t.Item("tree")));   // readable, the same tree answers
        EXPECT_EQ(size.FileCount(), 6);
    }
    testfs::RunInChild({"strace", "-f", "-o", "/dev/null", "-P", t / "tree/sub", "-e", "trace=getdents64", "-e",
                        "inject=getdents64:error=EIO"},
                       {{"TROVEX_SIZE_TREE", t / "tree"}}, false);
}
