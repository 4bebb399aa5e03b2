#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "controls/cColumnWidths.h"
#include "fileview/model/DragPic.h"
#include "fs/FastFolderItem.h"
#include "platform/pluginkit/FolderChangedNotificationMBS.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/StatCount.h"

using fw::New;
using fw::Ref;
using testfs::TempDir;

namespace {

class LookReadsTest : public ::testing::Test {
protected:
    std::unique_ptr<DragPic> Item(const std::string& rel) const
    {
        auto item = std::make_unique<DragPic>(New<FastFolderItem>(dir.Item(rel)));
        item->Width = 600;
        item->Height = 20;
        item->iconSize = 16;
        auto widths = New<cColumnWidths>();
        for (int32_t w : {221, 421, 621, 721, 921, 922}) widths->ColumnWidths.Append(w);
        for (int32_t m : {66, 100, 100, 50, 75, 100}) widths->MinColumnWidths.Append(m);
        item->cWidths = widths;
        return item;
    }

    // Draws each item, as views do, and waits until every look asked for is in.
    static bool LooksIn(const std::vector<DragPic*>& items)
    {
        for (DragPic* item : items) {
            item->Image();
            // Each view asks for the looks of what it drew.
            DragPic::ReadLooks({item}, [] {});
        }
        return testsupport::WaitUntil([&] {
            for (DragPic* item : items)
                if (item->LookPending()) return false;
            return true;
        });
    }

    TempDir dir;
};

}   // namespace

// A look asks the disk about the item once, and a link once more, about what it leads to: on a
// disk that answers slowly each read is a wait. What it shows stays as it was.
TEST_F(LookReadsTest, ALookReadsTheItemsStatusOnceAndALinksTargetOnce)
{
    dir.File("notes.txt", "x");
    dir.File("tool", "#!/bin/sh\n", 0755);
    dir.Dir("folder");
    dir.Dir("Tool.app");
    dir.Dir("Tool.app/Contents");
    dir.Link(dir / "folder", "to-folder");
    dir.Link(dir / "notes.txt", "to-notes");
    struct Case {
        std::string item;
        int reads;
        std::string icon;
        bool takesDrops;
    } cases[] = {
        {"notes.txt", 1, "text-plain", false}, {"tool", 1, "", true},
        {"folder", 1, "folder", false},        {"Tool.app", 1, "application-x-executable", false},
        {"to-folder", 2, "folder", true},      {"to-notes", 2, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const auto item = Item(c.item);
        testsupport::StatCount count(dir / c.item);
        ASSERT_TRUE(LooksIn({item.get()}));
        EXPECT_EQ(count.Reads(), c.reads);
        const DragPic::Look look = DragPic::ReadLook(DragPic::WhereaboutsOf(*item->GetNativeFileRecord()));
        ASSERT_TRUE(look.icon.has_value());
        if (!c.icon.empty()) {
            EXPECT_EQ(look.icon->IconName(), c.icon);
        }
        EXPECT_EQ(look.takesDrops, c.takesDrops);
        EXPECT_EQ(item->LookTakesDrops(), c.takesDrops);
    }
}

// The views that show one file (the pane's row, the tree's row) share one read of its look, and
// drawing them again reads nothing while the watch of its folder hears of no change; a change
// there makes the next drawing read it again, and every view shows the new look.
TEST_F(LookReadsTest, ViewsShowingAFileShareOneLookUntilItsFolderChanges)
{
    dir.File("script", "#!/bin/sh\n", 0644);
    pluginkit::FolderChangedNotificationMBS watch;
    ASSERT_TRUE(watch.Subscribe(dir.Item()));
    ASSERT_TRUE(watch.IsLive()) << "no live watch here: nothing to share looks by";
    const auto pane = Item("script");
    const auto tree = Item("script");
    testsupport::StatCount count(dir / "script");

    ASSERT_TRUE(LooksIn({pane.get(), tree.get()}));
    EXPECT_EQ(count.Reads(), 1) << "each view read the look for itself";
    EXPECT_FALSE(pane->LookTakesDrops());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(LooksIn({pane.get(), tree.get()}));
    EXPECT_EQ(count.Reads(), 1) << "drawing again read the unchanged file again";

    // It becomes a program: a drag may rest on it now.
    ASSERT_EQ(::chmod((dir / "script").c_str(), 0755), 0);
    ASSERT_TRUE(LooksIn({pane.get(), tree.get()}));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return pane->LookTakesDrops() && tree->LookTakesDrops(); }))
        << "a view still shows the look from before the change";
    EXPECT_EQ(count.Reads(), 2);
}

// A row whose item left its folder (a temporary folder deleted, a folder moved away) is gone
// from it, and finding that out reads that folder alone: the other folders the program knows
// of, one maybe on a disk that does not answer, are not searched for it, not even the one it
// went to. One renamed in its folder is still found there.
TEST_F(LookReadsTest, AnItemGoneFromItsFolderIsLookedForThereAlone)
{
    dir.Dir("near");
    dir.Dir("near/moved");
    dir.Dir("near/renamed");
    dir.Dir("far");
    dir.File("far/shown", "x");
    const auto shownFar = Item("far/shown");   // a view shows `far`: the program knows that folder
    const auto moved = Item("near/moved");
    const auto renamed = Item("near/renamed");
    ASSERT_EQ(std::rename((dir / "near/moved").c_str(), (dir / "far/moved").c_str()), 0);
    ASSERT_EQ(std::rename((dir / "near/renamed").c_str(), (dir / "near/now named").c_str()), 0);

    testsupport::StatCount count(dir / "far/moved");
    ASSERT_TRUE(LooksIn({moved.get(), renamed.get()}));
    EXPECT_EQ(count.Reads(), 0) << "the look of a row gone from its folder searched another folder";
    EXPECT_EQ(moved->Image(), nullptr);
    EXPECT_EQ(moved->LastImageState(), DragPic::ImageState::Gone);
    EXPECT_NE(renamed->Image(), nullptr);
    EXPECT_EQ(renamed->GetNativeFileRecord()->Name, "now named");
}
