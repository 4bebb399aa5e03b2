/*
 * Checks that a file's status tells mounts apart where device and inode cannot. The test body
 * plays two roles: the first run builds the folders and starts a child under unshare -m with their
 * path in the environment, and the child bind-mounts /src on /view and compares the status taken
 * by path and by descriptor.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/FileFixture.h"
#include "platform/fw/fsys/Stat.h"

using testfs::TempDir;

// A bind mount shows the same folder (same device and inode) through another mount; only the
// mount ID tells them apart. Within one mount, path and descriptor agree on it.
TEST(StatMountId, TellsABindMountFromItsSource)
{
    if (testfs::InChild()) {
        const std::string t = std::getenv("TROVEX_STAT_DIR");
        // Making the whole tree private keeps the bind mount from spreading to the namespace
        // outside, so it has to come before BindMount.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            !testfs::BindMount(t + "/src", t + "/view"))
            return testfs::SkipInChild("mounting is not permitted here");
        struct Row {
            const char* a;
            const char* b;
            bool sameMount;
        };
        const Row kRows[] = {
            {"/src", "/view", false},       {"/src/inner", "/view/inner", false}, {"/src", "", true},
            {"/src/inner", "/other", true}, {"/view", "/view/inner", true},
        };
        for (const Row& r : kRows) {
            SCOPED_TRACE(std::string(r.a) + " vs " + r.b);
            const fw::fsys::Stat a = fw::fsys::StatPath(t + r.a, false), b = fw::fsys::StatPath(t + r.b, false);
            ASSERT_TRUE(a.ok && b.ok);
            EXPECT_NE(a.mntId, 0u);
            EXPECT_EQ(a.dev, b.dev);
            EXPECT_EQ(a.mntId == b.mntId, r.sameMount);
        }
        const fw::fsys::Stat src = fw::fsys::StatPath(t + "/src", false);
        const fw::fsys::Stat view = fw::fsys::StatPath(t + "/view", false);
        EXPECT_EQ(src.ino, view.ino);
        int fd = ::open((t + "/view").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(fw::fsys::StatFd(fd).mntId, view.mntId);
        // A relative path is resolved against the descriptor, so "inner" means /view/inner here
        // and reports the mount of /view.
        EXPECT_EQ(fw::fsys::StatPath("inner", false, fd).mntId, view.mntId);
        ::close(fd);
        return;
    }
    TempDir t;
    for (const char* d : {"src", "src/inner", "other", "view"}) testfs::MakeDir(t / d);
    testfs::RunInChild({"unshare", "-m"}, {{"TROVEX_STAT_DIR", t.path()}});
}
