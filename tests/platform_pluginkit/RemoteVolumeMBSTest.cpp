#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cstdlib>
#include <string>

#include "platform/pluginkit/RemoteVolumeMBS.h"
#include "support/FileFixture.h"

// The mount table's names of the network and FUSE file systems count as remote, no others.
TEST(RemoteVolumeMBS, RemoteFileSystemNames)
{
    struct Case {
        const char* type;
        bool remote;
    } cases[] = {
        {"nfs", true},    {"nfs4", true},   {"cifs", true},     {"smb3", true},       {"9p", true},
        {"ceph", true},   {"fuse", true},   {"fuseblk", true},  {"fuse.sshfs", true}, {"ext4", false},
        {"tmpfs", false}, {"btrfs", false}, {"overlay", false}, {"fusectl", false},   {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(pluginkit::IsRemoteFileSystemName(c.type), c.remote) << c.type;
}

// The mount table tells two mounts of one tree as one, and a mount of a folder inside it apart;
// a folder where nothing is mounted is not found.
TEST(RemoteVolumeMBS, MountedVolumesByTheirTree)
{
    if (testfs::InChild()) {
        const std::string r = std::getenv("TROVEX_MOUNT_DIR");
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            !testfs::MountTmpfs(r + "/a", "size=1M"))
            return testfs::SkipInChild("mounting is not permitted here");
        testfs::MakeDir(r + "/a/inner");
        ASSERT_EQ(::mount((r + "/a").c_str(), (r + "/b").c_str(), nullptr, MS_BIND, nullptr), 0);
        ASSERT_EQ(::mount((r + "/a/inner").c_str(), (r + "/c").c_str(), nullptr, MS_BIND, nullptr), 0);
        const auto a = pluginkit::MountedVolumeAt(r + "/a");
        const auto b = pluginkit::MountedVolumeAt(r + "/b");
        const auto c = pluginkit::MountedVolumeAt(r + "/c");
        EXPECT_TRUE(a.found && b.found && c.found);
        EXPECT_FALSE(a.remote);
        EXPECT_EQ(a.tree, b.tree);
        EXPECT_NE(a.tree, c.tree);
        EXPECT_FALSE(pluginkit::MountedVolumeAt(r + "/d").found);
        return;
    }
    testfs::TempDir t;
    for (const char* d : {"a", "b", "c", "d"}) t.Dir(d);
    testfs::RunInChild({"unshare", "-m"}, {{"TROVEX_MOUNT_DIR", t.path()}});
}
