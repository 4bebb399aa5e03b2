// A move from another program whose two ends the folder watches see is known to the program: a
// record of the moved folder, or of an item inside it, finds it where it went. A move into a
// folder that nothing watches is not seen, and its records find nothing.

#include <gtest/gtest.h>

#include <string>

#include "platform/fw/fsys/ItemRecords.h"
#include "platform/pluginkit/FolderChangedNotificationMBS.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"

using pluginkit::FolderChangedNotificationMBS;

TEST(FolderMovesSeen, AMoveBetweenWatchedFoldersIsFollowedByRecords)
{
    struct Case {
        const char* what;
        bool toWatched;   // the folder moved into is watched too
    };
    for (const Case& c : {Case{"into a watched folder", true}, Case{"into a folder nothing watches", false}}) {
        SCOPED_TRACE(c.what);
        testfs::TempDir t;
        for (const char* d : {"from", "to", "from/k", "from/k/deep"}) testfs::MakeDir(t / d);
        fw::fsys::ItemRecord k, deep;
        ASSERT_TRUE(fw::fsys::MakeItemRecord(t / "from/k", k));
        ASSERT_TRUE(fw::fsys::MakeItemRecord(t / "from/k/deep", deep));
        FolderChangedNotificationMBS from, to;
        int heard = 0;
        from.DirectoryChanged = [&](int32_t, int32_t) { ++heard; };
        ASSERT_TRUE(from.Subscribe(t.Item("from")));
        if (c.toWatched) {
            ASSERT_TRUE(to.Subscribe(t.Item("to")));
        }

        ASSERT_EQ(testfs::RunProgram({"mv", t / "from/k", t / "to/"}), 0);
        // The move is noted before its folder hears of the change.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return heard > 0; }));

        for (const auto& [record, now] : {std::pair{&k, t / "to/k"}, std::pair{&deep, t / "to/k/deep"}}) {
            std::string path;
            bool changed = false;
            const bool found = fw::fsys::ResolveItemRecord(*record, path, changed);
            EXPECT_EQ(found ? path : std::string(), c.toWatched ? now : std::string()) << record->path;
        }
    }
}
