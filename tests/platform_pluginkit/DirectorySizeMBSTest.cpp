#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QTimer>

#include <cstdlib>
#include <string>

#include "support/FileFixtureImpl.h"
#include "support/FileTestSupport.h"
#include "platform/fw/runtime/Thread.h"
#include "platform/pluginkit/DirectorySizeMBS.h"

using fstest::TempDir;
using fstest::WriteFile;

namespace {

// du -sB1 of the folder, or -1 when du cannot be run.
double DuBytes(const std::string& path)
{
    QProcess du;
    du.start("du", {"-s", "-B1", QString::fromStdString(path)});
    if (!du.waitForFinished(30000) || du.exitCode() != 0) return -1;
    return QString::fromUtf8(du.readAllStandardOutput()).section('\t', 0, 0).toDouble();
}

void MakeFixture(const TempDir& t)
{
    fstest::MakeDir(t / "tree");
    fstest::MakeDir(t / "tree/sub");
    fstest::MakeDir(t / "tree/sub/deeper");
    WriteFile(t / "tree/one", std::string(1, 'a'));
    WriteFile(t / "tree/sub/big", std::string(300000, 'b'));
    WriteFile(t / "tree/sub/deeper/mid", std::string(5000, 'c'));
    WriteFile(t / "tree/name \xff\xfe", std::string(9000, 'd'));
    // Hard links count once, a symlink counts itself and is never followed.
    ASSERT_EQ(::link((t / "tree/sub/big").c_str(), (t / "tree/big-link").c_str()), 0);
    ASSERT_EQ(::link((t / "tree/sub/big").c_str(), (t / "tree/sub/deeper/big-link2").c_str()), 0);
    fstest::MakeDir(t / "outside");
    WriteFile(t / "outside/huge", std::string(2000000, 'e'));
    ASSERT_EQ(::symlink((t / "outside").c_str(), (t / "tree/to-outside").c_str()), 0);
    ASSERT_EQ(::symlink((t / "outside/huge").c_str(), (t / "tree/to-huge").c_str()), 0);
    // A sparse file: its blocks, not its length, count.
    int fd = ::open((t / "tree/sparse").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 50 * 1024 * 1024), 0);
    ::close(fd);
}

}  // namespace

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
    ASSERT_TRUE(fstest::WaitUntil([&] { return walk->done; }));
    EXPECT_TRUE(walk->ok);
    EXPECT_EQ(walk->bytes, du);
}

TEST(DirectorySizeMBS, CancelEndsAWalkInProgress)
{
    TempDir t;
    fstest::MakeDir(t / "many");
    for (int d = 0; d < 200; ++d) {
        const std::string dir = t / ("many/d" + std::to_string(d));
        fstest::MakeDir(dir);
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

// Another file system mounted inside the tree is not entered (a private mount namespace).
TEST(DirectorySizeMBS, OtherMountsAreNotEntered)
{
    if (testfs::InChild()) {
        const std::string t = std::getenv("TROVEX_SIZE_DIR");
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", (t + "/tree/mnt").c_str(), "tmpfs", 0, "size=4m") != 0)
            return testfs::SkipInChild("mounting is not permitted here");
        WriteFile(t + "/tree/mnt/big", std::string(2000000, 'x'));
        pluginkit::DirectorySizeMBS size;
        ASSERT_TRUE(size.Update(fw::FolderItem::FromPath(t + "/tree")));
        EXPECT_LT(size.PhysicalTotalSize(), 1000000.0);
        EXPECT_EQ(size.ItemCount(), 1);   // the file beside the mount point only
        return;
    }
    TempDir t;
    fstest::MakeDir(t / "tree");
    fstest::MakeDir(t / "tree/mnt");
    WriteFile(t / "tree/small", "x");
    testfs::RunInChild({"unshare", "-m"}, {{"TROVEX_SIZE_DIR", t.Path()}});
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
    fstest::MakeDir(t / "tree");
    fstest::MakeDir(t / "tree/sub");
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
