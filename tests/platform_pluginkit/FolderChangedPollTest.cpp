#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/pluginkit/FolderChangedNotificationMBS.h"
#include "platform/pluginkit/RemoteVolumeMBS.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"

using pluginkit::FolderChangedNotificationMBS;
using testfs::TempDir;

namespace {

constexpr uint32_t kRamfs = 0x858458F6u;

struct Watcher {
    std::unique_ptr<FolderChangedNotificationMBS> w = std::make_unique<FolderChangedNotificationMBS>();
    int calls = 0;
    Watcher()
    {
        w->DirectoryChanged = [this](int32_t, int32_t) { ++calls; };
    }
};

// Another program changes the folder: nothing of this process announces it.
void TouchFromOutside(const std::string& path) { ASSERT_EQ(testfs::RunProgram({"touch", path}), 0); }

// A polled folder sees another program's change, reports its own deletion once and is then
// no longer watched, not even when a new folder takes its name.
void ExpectPolledFolderFollowsChanges(Watcher& polled, const std::string& folder)
{
    ASSERT_TRUE(polled.w->IsPolled());
    EXPECT_FALSE(polled.w->IsLive());
    testsupport::RunEventsFor(300);
    EXPECT_EQ(polled.calls, 0) << "an unchanged folder raises nothing";

    TouchFromOutside(folder + "/made-elsewhere");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return polled.calls == 1; }));
    TouchFromOutside(folder + "/made-elsewhere");   // a file's time is no change of the folder
    testsupport::RunEventsFor(400);
    EXPECT_EQ(polled.calls, 1);

    ASSERT_EQ(::unlink((folder + "/made-elsewhere").c_str()), 0);
    ASSERT_EQ(::rmdir(folder.c_str()), 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return polled.calls == 2 && !polled.w->IsPolled(); }));
    testfs::MakeDir(folder);
    TouchFromOutside(folder + "/in-the-new-folder");
    testsupport::RunEventsFor(500);
    EXPECT_EQ(polled.calls, 2) << "the new folder of that name is not the watched one";
}

}   // namespace

TEST(RemoteVolume, NetworkAndFuseTypesAreRemote)
{
    struct Case {
        const char* name;
        uint32_t type;   // statfs f_type
        bool remote;
    } cases[] = {
        {"nfs", 0x6969u, true},          {"cifs", 0xFF534D42u, true},
        {"smb2", 0xFE534D42u, true},     {"fuse (sshfs, ...)", 0x65735546u, true},
        {"9p", 0x01021997u, true},       {"ceph", 0x00C36400u, true},
        {"ext4", 0xEF53u, false},        {"tmpfs", 0x01021994u, false},
        {"btrfs", 0x9123683Eu, false},   {"xfs", 0x58465342u, false},
        {"ramfs", 0x858458F6u, false},   {"overlay", 0x794C7630u, false},
        {"fusectl", 0x65735543u, false}, {"none", 0u, false},
    };
    for (const auto& c : cases) EXPECT_EQ(pluginkit::IsRemoteFileSystemType(c.type), c.remote) << c.name;

    TempDir t;
    EXPECT_FALSE(pluginkit::IsOnRemoteVolumeMBS(t.Item()));
    EXPECT_FALSE(pluginkit::IsOnRemoteVolumeMBS(t.Item("missing")));
    EXPECT_FALSE(pluginkit::IsOnRemoteVolumeMBS(nullptr));
}

// Where no inotify watch can be had, the folder is polled. Each row runs in its own user
// namespace with one limit lowered before this process makes its inotify instance.
TEST(FolderChangedPoll, WithoutAWatchTheFolderIsPolled)
{
    struct Row {
        const char* limit;   // the file under /proc/sys/user lowered
        const char* value;
        bool firstLive;   // the first folder still gets a watch
    } rows[] = {
        {"max_inotify_watches", "1", true},      // the second folder finds the watch limit
        {"max_inotify_instances", "0", false},   // no inotify at all
    };
    if (!testfs::InChild()) {
        for (const auto& r : rows) {
            SCOPED_TRACE(r.limit);
            testfs::RunInChild({"unshare", "-U", "-r"}, {{"POLL_LIMIT", r.limit}}, false);
        }
        return;
    }
    const std::string limitName = std::getenv("POLL_LIMIT");
    const Row* row = nullptr;
    for (const auto& r : rows)
        if (limitName == r.limit) row = &r;
    ASSERT_TRUE(row);
    {
        std::ofstream limit("/proc/sys/user/" + limitName);
        limit << row->value;
        limit.close();
        if (!limit) return testfs::SkipInChild("cannot lower " + limitName + " here");
    }
    FolderChangedNotificationMBS::SetPollInterval(100);
    TempDir t;
    testfs::MakeDir(t / "first");
    testfs::MakeDir(t / "second");
    Watcher first, second;
    ASSERT_TRUE(first.w->Subscribe(t.Item("first")));
    ASSERT_TRUE(second.w->Subscribe(t.Item("second")));
    EXPECT_EQ(first.w->IsLive(), row->firstLive);
    EXPECT_EQ(first.w->IsPolled(), !row->firstLive);
    ExpectPolledFolderFollowsChanges(second, t / "second");

    // The program's own announcements still arrive, live or polled (the helper made the new folder).
    Watcher again;
    ASSERT_TRUE(again.w->Subscribe(t.Item("second")));
    FolderChangedNotificationMBS::NotifyFolder(t.Item("second"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return again.calls > 0; }));
}

// A folder on a network or FUSE mount is polled even though a watch could be had: the kernel
// would not report changes made on the server. A ramfs mount stands in for one.
TEST(FolderChangedPoll, RemoteVolumesArePolled)
{
    TempDir t;
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"}, {{"DIR", t.path()}});
    const std::string dir = std::getenv("DIR");
    testfs::MakeDir(dir + "/share");
    if (!testfs::MountVirtual("ramfs", dir + "/share")) return testfs::SkipInChild("ramfs cannot be mounted here");
    pluginkit::SetExtraRemoteFileSystemType(kRamfs);
    FolderChangedNotificationMBS::SetPollInterval(100);
    testfs::MakeDir(dir + "/share/folder");
    auto folder = fw::FolderItem::FromPath(dir + "/share/folder");
    EXPECT_TRUE(pluginkit::IsOnRemoteVolumeMBS(folder));
    EXPECT_FALSE(pluginkit::IsOnRemoteVolumeMBS(fw::FolderItem::FromPath(dir)));

    Watcher local, remote;
    ASSERT_TRUE(local.w->Subscribe(fw::FolderItem::FromPath(dir)));
    EXPECT_TRUE(local.w->IsLive());
    ASSERT_TRUE(remote.w->Subscribe(folder));
    ExpectPolledFolderFollowsChanges(remote, dir + "/share/folder");
    pluginkit::SetExtraRemoteFileSystemType(0);
}
