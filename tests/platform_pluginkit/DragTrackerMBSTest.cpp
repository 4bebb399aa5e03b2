/*
 * Drives DragTrackerMBS with simulated file drags over real windows and checks which messages its
 * Dragging handler receives. A DragSession reports the drag entering when it is constructed and
 * leaving when it is destroyed, so the inner braces in each test decide when the leave message
 * comes. Handlers either record each message with the pointer position at that moment or just
 * count calls. Trackers are attached before a drag starts, and windows are closed at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/fw/controls/Canvas.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Window.h"
#include "platform/pluginkit/DragTrackerMBS.h"
#include "support/EventWait.h"
#include "support/TestHarness.h"

using fw::Ref;
using pluginkit::DragTrackerMBS;

namespace {

// A window with one drop target at (100, 50), 200 x 100.
class DropWindow : public fw::Window {
public:
    // Called from this constructor because virtual calls made while the base class is being
    // constructed would not reach the Layout and CreateControls overrides below.
    DropWindow() { Construct(); }
    Ref<fw::Canvas> Target;

protected:
    void Layout() override
    {
        Width = 400;
        Height = 300;
        Left = 70;
        Top = 90;
    }
    void CreateControls() override
    {
        Target = fw::New<fw::Canvas>();
        Target->Left = 100;
        Target->Top = 50;
        Target->Width = 200;
        Target->Height = 100;
        Target->AcceptFileDrop("any");
        AddControl(Target);
    }
};

// One call of the handler; the pointer is sampled inside the call, since it follows the drag only
// while the drag lasts.
struct Seen {
    int32_t message;
    int32_t mouseX, mouseY;
    bool hasItem;
};

Ref<fw::DragItem> FileDrag()
{
    auto d = fw::New<fw::DragItem>(0, 0, 16, 16);
    d->FolderItem = fw::New<fw::FolderItem>("/tmp");
    return d;
}

}   // namespace

TEST(DragTrackerMBS, ReportsEachMoveAndRepeatsWhileTheDragRests)
{
    auto win = fw::New<DropWindow>();
    DragTrackerMBS tracker;
    std::vector<Seen> seen;
    tracker.Dragging = [&](int32_t message, Ref<fw::DragItem> item) {
        seen.push_back({message, fw::MouseX(), fw::MouseY(), static_cast<bool>(item)});
        return true;
    };
    ASSERT_TRUE(tracker.AttachWindow(*win));
    // The pointer is expected in screen coordinates, the window's origin plus the point moved to:
    // with Left at 70, a move to 120 reads as 190.
    const int32_t left = win->Left(), top = win->Top();
    {
        fw::test::DragSession drag(*win, FileDrag());
        drag.MoveTo(120, 60);
        drag.MoveTo(130, 70);
        // Two moves give three messages, because entering the window is reported first.
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0].message, DragTrackerMBS::kDragTrackingEnterWindow);
        for (size_t i = 1; i < 3; ++i) {
            EXPECT_EQ(seen[i].message, DragTrackerMBS::kDragTrackingInWindow);
            EXPECT_TRUE(seen[i].hasItem);
        }
        EXPECT_EQ(seen[1].mouseX, left + 120);
        EXPECT_EQ(seen[1].mouseY, top + 60);
        EXPECT_EQ(seen[2].mouseX, left + 130);
        EXPECT_EQ(seen[2].mouseY, top + 70);
        // Emptied so that what arrives next can only be repeats, as the drag is not moved again.
        seen.clear();
        // However late a loaded machine runs the repeats, they keep coming while it rests.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return seen.size() >= 2; }))
            << "the resting drag keeps being reported";
        for (const Seen& s : seen) {
            EXPECT_EQ(s.message, DragTrackerMBS::kDragTrackingInWindow);
            EXPECT_EQ(s.mouseX, left + 130);
        }
        // Emptied just before the session ends, so the single message expected below is the leave.
        seen.clear();
    }
    // Leaving ends the repeats, and the pointer is no longer the drag's.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, DragTrackerMBS::kDragTrackingLeaveWindow);
    seen.clear();
    testsupport::RunEventsFor(DragTrackerMBS::kRestRepeatMs * 3);
    EXPECT_TRUE(seen.empty());
    EXPECT_NE(std::make_pair(fw::MouseX(), fw::MouseY()), std::make_pair(left + 130, top + 70));
    win->Close();
}

TEST(DragTrackerMBS, OnlyDragsOverItsOwnWindowCount)
{
    auto mine = fw::New<DropWindow>();
    auto other = fw::New<DropWindow>();
    DragTrackerMBS tracker;
    int32_t messages = 0;
    // The comma operator counts the call and then returns true.
    tracker.Dragging = [&](int32_t, Ref<fw::DragItem>) { return ++messages, true; };
    ASSERT_TRUE(tracker.AttachWindow(*mine));
    {
        fw::test::DragSession drag(*other, FileDrag());
        drag.MoveTo(150, 80);
        // Resting for two repeat periods covers the repeated messages as well as the moves.
        drag.Rest(DragTrackerMBS::kRestRepeatMs * 2);
    }
    EXPECT_EQ(messages, 0);
    other->Close();
    // The Ref still holds the object after Close, so dereferencing it here is valid.
    EXPECT_FALSE(tracker.AttachWindow(*other)) << "a closed window cannot be tracked";
    mine->Close();
}

// Every window's tracker shares one way in; each still hears only its own window, and one
// that goes leaves the others hearing theirs.
TEST(DragTrackerMBS, TrackersOfSeveralWindowsEachHearTheirOwn)
{
    auto first = fw::New<DropWindow>();
    auto second = fw::New<DropWindow>();
    auto gone = std::make_unique<DragTrackerMBS>();
    DragTrackerMBS kept;
    int32_t goneHeard = 0, keptHeard = 0;
    gone->Dragging = [&](int32_t, Ref<fw::DragItem>) { return ++goneHeard, true; };
    kept.Dragging = [&](int32_t, Ref<fw::DragItem>) { return ++keptHeard, true; };
    ASSERT_TRUE(gone->AttachWindow(*first));
    ASSERT_TRUE(kept.AttachWindow(*second));
    {
        fw::test::DragSession drag(*second, FileDrag());
        drag.MoveTo(150, 80);
    }
    EXPECT_EQ(goneHeard, 0);
    EXPECT_EQ(keptHeard, 3) << "enter, move, leave";
    {
        fw::test::DragSession drag(*first, FileDrag());
        drag.MoveTo(150, 80);
    }
    EXPECT_EQ(goneHeard, 3);
    // Destroys one tracker while its window stays open; the next drag must raise keptHeard from 3
    // to 6, again by enter, move and leave.
    gone.reset();
    {
        fw::test::DragSession drag(*second, FileDrag());
        drag.MoveTo(160, 90);
    }
    EXPECT_EQ(keptHeard, 6);
    first->Close();
    second->Close();
}
