/*
 * Mounts a small tmpfs, unmounts it again and checks that the listener reports each event once,
 * with the number of that volume. The events arrive through the event loop, so the test runs it
 * until they show up or five seconds pass.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <vector>

#include "bars/MyCarbonAppevents.h"
#include "platform/fw/fsys/Volumes.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"

namespace {

// The window's listener, with a record of what reached its handlers.
class RecordingAppevents : public MyCarbonAppevents {
public:
    std::vector<int32_t> mounted, unmounted;

protected:
    void Event_VolumeMounted(int32_t v) override
    {
        mounted.push_back(v);
        // Passes the event on, so the usual handling still runs after it is recorded.
        MyCarbonAppevents::Event_VolumeMounted(v);
    }
    void Event_VolumeUnmounted(int32_t v) override
    {
        unmounted.push_back(v);
        MyCarbonAppevents::Event_VolumeUnmounted(v);
    }
};

}   // namespace

// In a mount namespace of its own, so the host's mounts never change.
TEST(VolumeEvents, MountingAndUnmountingATmpfsRaisesBothEvents)
{
    // Outside the child this hands the test over and returns, so everything below runs only under
    // unshare.
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m", "--propagation", "private"});
    testfs::TempDir dir;
    dir.Dir("vol");
    const std::string point = dir / "vol";
    RecordingAppevents events;
    ASSERT_TRUE(events.Listen());
    // If this registered a second time, the exact comparisons below would find the volume twice.
    ASSERT_TRUE(events.Listen()) << "listening again changes nothing";
    testsupport::RunEventsFor(50);
    EXPECT_TRUE(events.mounted.empty()) << "the mounts present at Listen are no news";

    if (!testfs::MountTmpfs(point, "size=1m")) return testfs::SkipInChild("tmpfs cannot be mounted here");
    struct stat st {};
    ASSERT_EQ(stat(point.c_str(), &st), 0);
    // Worked out while the tmpfs is mounted: before the mount and after umount the same path leads
    // to another device.
    const int32_t vRef = fw::fsys::VRefNumForDevice(st.st_dev);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !events.mounted.empty(); }, 5000));
    EXPECT_EQ(events.mounted, std::vector<int32_t>{vRef});
    EXPECT_TRUE(events.unmounted.empty());

    ASSERT_EQ(umount(point.c_str()), 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !events.unmounted.empty(); }, 5000));
    EXPECT_EQ(events.unmounted, std::vector<int32_t>{vRef});
    EXPECT_EQ(events.mounted.size(), 1u);
}
