#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <string>

#include "bars/HIToolbar.h"
#include "browser/OneWindowTest.h"
#include "browser/TrovexWNDToolbarMember.h"
#include "fileview/listers/cFileLister.h"
#include "platform/fw/values/Array.h"

namespace {

class TrovexWNDToolbarTest : public OneWindowTest {};

}  // namespace

TEST_F(TrovexWNDToolbarTest, TheToolbarIsAMemberOwnedByItsWindow)
{
    auto member = win->HIToolbar1().As<TrovexToolbarMember>();
    ASSERT_TRUE(member);
    EXPECT_EQ(member->Window().get(), win.get());
    EXPECT_EQ(member->_Index(), 0);
    member->_SetIndex(3);
    EXPECT_EQ(member->Index, 3);

    // Another window's member knows that window, not this one.
    auto other = fw::New<TrovexWND>(false);
    auto otherMember = other->HIToolbar1().As<TrovexToolbarMember>();
    ASSERT_TRUE(otherMember);
    EXPECT_EQ(otherMember->Window().get(), other.get());
    EXPECT_NE(otherMember.get(), member.get());

    // The member does not keep a closed window alive.
    std::weak_ptr<fw::Window> gone = other->weak_from_this();
    other->Close();
    other = nullptr;
    QCoreApplication::processEvents();
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(otherMember->Window());
}

TEST_F(TrovexWNDToolbarTest, TheMembersEventsReachTheWindow)
{
    auto toolbar = win->HIToolbar1();
    ASSERT_TRUE(toolbar);
    fw::Array<std::string> fromEvent, fromWindow;
    toolbar->DefaultItems(fromEvent);
    win->HIToolbar1_DefaultItems(fromWindow);
    ASSERT_GT(fromWindow.Count(), 0);
    EXPECT_EQ(fromEvent.Count(), fromWindow.Count());
    for (int64_t i = 0; i < fromWindow.Count() && i < fromEvent.Count(); ++i) EXPECT_EQ(fromEvent[i], fromWindow[i]);
}

TEST_F(TrovexWNDToolbarTest, ListingAFolderLeavesTheViewsItemsAlone)
{
    testfs::MakeDir(temp / "shown");
    for (const char* name : {"a", "b", "c"}) testfs::WriteFile(temp / ("shown/" + std::string(name)), name);
    testfs::MakeDir(temp / "other");
    testfs::WriteFile(temp / "other/x", "x");
    auto pane = win->CanvFileList();
    pane->ListFolderContents(Item(temp / "shown"));
    const int32_t shown = pane->ListCount();   // the last row's index: three rows
    ASSERT_EQ(shown, 2);
    pane->HeadingIndex = 2;

    struct Case {
        const char* what;
        fw::Ref<fw::FolderItem> folder;
        bool collect;
        int32_t heading;   // the view's sorted column afterwards
    } cases[] = {
        {"another folder", Item(temp / "other"), false, -1},
        {"with subfolders", Item(temp / "other"), true, -1},
        {"a vanished folder", Item(temp / "never-made"), false, -1},
        {"no folder", nullptr, false, 2},
    };
    for (const Case& c : cases) {
        pane->HeadingIndex = 2;
        win->ListFolder(0, c.folder, c.collect);
        EXPECT_EQ(pane->ListCount(), shown) << c.what;
        EXPECT_EQ(pane->HeadingIndex, c.heading) << c.what;
    }
}
