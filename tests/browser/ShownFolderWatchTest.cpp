// Following a shown folder from the moment the window begins to: the first read of where the
// folder is finds it by its record, then reads its whereabouts.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "browser/ShownFolderWatch.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"

namespace {

// What the watch told its owner.
struct Heard {
    std::string moved;   // the last path Moved named
    int gone = 0;
};

}   // namespace

// Renamed after its record found it and before its whereabouts were read (the rename lands
// between the two reads on the worker), the folder is found under its new name, not taken for
// gone, as it is when renamed once it is followed.
TEST(ShownFolderWatchTest, AFolderRenamedAsItsFollowingBeginsIsFoundUnderItsNewName)
{
    for (const bool between : {false, true}) {
        SCOPED_TRACE(between ? "renamed between the two reads" : "renamed once followed");
        testfs::TempDir t;
        t.Dir("P");
        t.Dir("P/k");
        const std::string p = t / "P", k = t / "P/k", k2 = t / "P/k2";
        auto record = fw::New<pluginkit::MacAliasMBS>();
        ASSERT_EQ(record->Create(nullptr, fw::FolderItem::FromPath(k)), 0);

        // The record's read looks at the folder itself; the whereabouts' read then goes down from
        // the root, through P: the rename comes as the worker reaches P after the folder.
        struct Seen {
            std::atomic<bool> folder{false}, done{false};
        };
        const auto seen = std::make_shared<Seen>();
        if (between)
            fw::fsys::SetStatHook([seen, p, k, k2, window = std::this_thread::get_id()](const std::string& path) {
                if (std::this_thread::get_id() == window || seen->done) return;
                if (path == k) seen->folder = true;
                if (path == p && seen->folder && !seen->done.exchange(true)) std::rename(k.c_str(), k2.c_str());
            });

        Heard heard;
        ShownFolderWatch watch;
        watch.Moved = [&](const std::string& path, const fw::Ref<pluginkit::MacAliasMBS>&, bool) {
            heard.moved = path;
        };
        watch.Gone = [&] { ++heard.gone; };
        watch.Follow(k, record);
        if (between) EXPECT_TRUE(testsupport::WaitUntil([&] { return seen->done.load(); }));
        else ASSERT_EQ(std::rename(k.c_str(), k2.c_str()), 0);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !heard.moved.empty() || heard.gone > 0; }));
        EXPECT_EQ(heard.moved, k2);
        EXPECT_EQ(heard.gone, 0);
        EXPECT_FALSE(watch.FolderGone());
        fw::fsys::SetStatHook(nullptr);
    }
}
