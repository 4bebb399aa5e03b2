// Drawers docked in a window on a small screen: the window makes room for them inside the
// screen's available area and gets it back when they leave; a window fitted on the screen.

#include "support/GuiFixture.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>

#include "platform/fw/gui/Window.h"
#include "platform/fw/runtime/EventLoop.h"
#include "support/FakeScreen.h"

using namespace fw;

namespace {

// The area ends at 30 + 770 = 800, level with the bottom of the screen, so only the top 30 rows
// are out of bounds.
const QRect kWhole(0, 0, 1280, 800);
const QRect kArea(0, 30, 1280, 770);   // a panel along the top

// Serves as a document window or as a drawer, depending on the frame it is given.
class BoxWindow : public Window {
public:
    // Both members are set in the initialiser list because Layout reads them during construction.
    // A class derived from this one is not built yet at that time, so its overrides take effect
    // only later.
    BoxWindow(int32_t frame, const QRect& bounds) : frame_(frame), bounds_(bounds) { Construct(); }

protected:
    void Layout() override
    {
        Frame = frame_;
        // Just the document window gets a minimum size. It limits how far the window may shrink to
        // make room.
        if (frame_ == kFrameDocument) {
            MinWidth = 200;
            MinHeight = 150;
        }
        Left = bounds_.x();
        Top = bounds_.y();
        Width = bounds_.width();
        Height = bounds_.height();
        // Stays hidden until the test calls Show or ShowWithin, so its first appearance is under
        // the test's control.
        Visible = false;
    }

private:
    int32_t frame_;
    QRect bounds_;
};

// The content rectangle by the window's own properties. OnScreen asks the Qt widget instead, and
// the tests compare the two to catch them drifting apart.
QRect ContentOf(const Window& w) { return QRect(w.Left(), w.Top(), w.Width(), w.Height()); }
QRect Unsaved(const Window::Bounds& b) { return QRect(b.left, b.top, b.width, b.height); }
QRect OnScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// Runs the event loop once after showing, so that the position the window system chose is known
// before anyone reads it.
Ref<BoxWindow> ShownWindow(const QRect& bounds)
{
    auto w = fw::New<BoxWindow>(Window::kFrameDocument, bounds);
    w->Show();
    QCoreApplication::processEvents();
    return w;
}

class DrawerRoomTest : public GuiTest {};

// A drawer whose Resizing lays its controls out again, which asks its window for a new layout,
// and runs the event loop meanwhile, as a busy one's yields do.
class YieldingDrawer : public BoxWindow {
public:
    using BoxWindow::BoxWindow;
    int32_t resizings = 0;

protected:
    void Event_Resizing() override
    {
        ++resizings;
        // There is no parent before the drawer is docked. Invalidating the layout queues the
        // request that the yield below then delivers, in the middle of the window's own layout.
        if (DrawerParent()) DrawerParent()->host()->layout()->invalidate();
        fw::YieldToEventLoop();
    }
};

// With an interval of 0 every yield runs events at once, so the test does not depend on timing.
// The destructor puts 10 back even when an ASSERT leaves the test early.
struct EveryYieldRunsEvents {
    EveryYieldRunsEvents() { fw::SetYieldInterval(0); }
    ~EveryYieldRunsEvents() { fw::SetYieldInterval(10); }
};

}   // namespace

TEST_F(DrawerRoomTest, ADrawerTakesItsRoomInsideTheScreenAndGivesItBack)
{
    test::FakeScreen screen(kWhole, kArea);
    // What the content does when a drawer comes: it stays put while the host grows, it shifts at
    // full size, or it gets smaller. Across: 100 + 600 + 300 = 1000 fits in 1280; 300 + 800 + 309
    // = 1409 does not, but 800 + 309 = 1109 does after a move; 1000 + 309 = 1309 never does.
    enum Room { Grows, Moves, Shrinks };
    // Downwards the limit is the area's end at 800 and its height of 770: 60 + 400 + 120 = 580
    // fits, 300 + 400 + 120 = 820 needs a move, and 700 + 120 = 820 is too tall anywhere. The left
    // drawer would start at 100 - 300 = -200, so the window moves right.
    struct Case {
        const char* what;
        int32_t facing;
        QRect before;   // the window's content
        QSize drawer;
        Room room;
    } cases[] = {
        {"right, room beside", Window::kFacingDefault, {100, 100, 600, 400}, {300, 200}, Grows},
        {"right, near the edge", Window::kFacingDefault, {300, 100, 800, 400}, {309, 200}, Moves},
        {"right, wider than the screen leaves", Window::kFacingDefault, {1, 100, 1000, 400}, {309, 200}, Shrinks},
        {"bottom, room below", Window::kFacingBottom, {100, 60, 800, 400}, {800, 120}, Grows},
        {"bottom, near the edge", Window::kFacingBottom, {100, 300, 800, 400}, {800, 120}, Moves},
        {"bottom, taller than the screen leaves", Window::kFacingBottom, {100, 60, 1000, 700}, {1000, 120}, Shrinks},
        {"left, near the edge", Window::kFacingLeft, {100, 100, 600, 400}, {300, 200}, Moves},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Tells which dimension the drawer takes from the window: width at the sides, height at
        // the bottom.
        const bool horizontal = c.facing != Window::kFacingBottom;
        auto w = ShownWindow(c.before);
        // Where the window system put it: a frame of its own may have moved it a little.
        const QRect before = ContentOf(*w);
        ASSERT_EQ(before.size(), c.before.size());
        const QRect hostBefore = w->host()->geometry();
        // A window that began outside the area would make the checks below meaningless.
        ASSERT_TRUE(kArea.contains(hostBefore));

        auto drawer = fw::New<BoxWindow>(Window::kFrameDrawer, QRect(QPoint(0, 0), c.drawer));
        drawer->ShowWithin(*w, c.facing);
        QCoreApplication::processEvents();
        const QRect content = ContentOf(*w);
        EXPECT_TRUE(kArea.contains(w->host()->geometry())) << "window with its drawer inside the screen";
        EXPECT_EQ(OnScreen(w->content()), content);
        const QRect dock = OnScreen(drawer->content());
        // Only the drawer's own depth is compared, since its other side follows the window.
        EXPECT_EQ(horizontal ? dock.width() : dock.height(), horizontal ? c.drawer.width() : c.drawer.height());
        EXPECT_FALSE(dock.intersects(content)) << "the drawer lies beside the content";
        switch (c.room) {
        case Grows:
            EXPECT_EQ(content, before);
            break;
        case Moves:
            EXPECT_EQ(content.size(), before.size());
            EXPECT_NE(content.topLeft(), before.topLeft());
            break;
        case Shrinks:
            // Room is taken in the drawer's direction alone; the other dimension must stay as it
            // was.
            EXPECT_LT(horizontal ? content.width() : content.height(), horizontal ? before.width() : before.height());
            EXPECT_EQ(horizontal ? content.height() : content.width(), horizontal ? before.height() : before.width());
            break;
        }
        // While the drawer is docked, the window must still report the rectangle it had before,
        // whether it grew, moved or shrank.
        EXPECT_EQ(Unsaved(w->BoundsWithoutDrawers()), before);

        drawer->Close();
        QCoreApplication::processEvents();
        EXPECT_EQ(ContentOf(*w), before) << "back as before the drawer";
        EXPECT_EQ(w->host()->geometry(), hostBefore);
        EXPECT_EQ(OnScreen(w->content()), before);
        w->Close();
    }
}

// The filter column and the banks drawer at once, closed in either order.
TEST_F(DrawerRoomTest, TwoDrawersGiveBackAllTheyTookInEitherOrder)
{
    test::FakeScreen screen(kWhole, kArea);
    for (bool rightFirst : {true, false}) {
        SCOPED_TRACE(rightFirst);
        // Too large for either drawer: 1000 + 309 = 1309 exceeds 1280 and 700 + 120 = 820 exceeds
        // 770. The window therefore has to give way in both directions at once.
        auto w = ShownWindow(QRect(1, 60, 1000, 700));
        const QRect before = ContentOf(*w);
        const QRect hostBefore = w->host()->geometry();
        auto right = fw::New<BoxWindow>(Window::kFrameDrawer, QRect(0, 0, 309, 495));
        auto bottom = fw::New<BoxWindow>(Window::kFrameDrawer, QRect(0, 0, 1000, 120));
        right->ShowWithin(*w, Window::kFacingRight);
        bottom->ShowWithin(*w, Window::kFacingBottom);
        QCoreApplication::processEvents();
        EXPECT_TRUE(kArea.contains(w->host()->geometry()));
        EXPECT_EQ(Unsaved(w->BoundsWithoutDrawers()), before);
        (rightFirst ? right : bottom)->Close();
        // No events are run after the closing, so the window must be back inside the area when
        // Close returns.
        EXPECT_TRUE(kArea.contains(w->host()->geometry()));
        // One drawer is still docked, and closing the other must not overwrite the remembered
        // rectangle with an in-between one.
        EXPECT_EQ(Unsaved(w->BoundsWithoutDrawers()), before);
        (rightFirst ? bottom : right)->Close();
        // Everything is back, though the first drawer to leave was in one pass the first to come
        // and in the other the last.
        EXPECT_EQ(ContentOf(*w), before);
        EXPECT_EQ(w->host()->geometry(), hostBefore);
        w->Close();
    }
}

// The window's layout sizes the drawer before the content; the window system delivers the
// window's geometry changes later. Events that the drawer's handler runs meanwhile must not lay
// the window out again halfway: the window and its drawer get the size asked for.
TEST_F(DrawerRoomTest, ADrawerThatYieldsWhileSizedLeavesItsWindowTheSizeAskedFor)
{
    test::FakeScreen screen(kWhole, kArea);
    EveryYieldRunsEvents busy;
    // The first two set the window's own property; the last resizes the host widget from outside,
    // as a user pulling the frame does.
    enum Change { SetWidth, SetHeight, UserResize };
    struct Case {
        const char* what;
        int32_t facing;
        Change change;
    } cases[] = {
        {"bottom, Width set", Window::kFacingBottom, SetWidth},
        {"right, Height set", Window::kFacingRight, SetHeight},
        {"bottom, the user widens the window", Window::kFacingBottom, UserResize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool bottom = c.facing == Window::kFacingBottom;
        auto w = ShownWindow(QRect(100, 60, 600, 400));
        auto drawer =
            fw::New<YieldingDrawer>(Window::kFrameDrawer, bottom ? QRect(0, 0, 600, 120) : QRect(0, 0, 300, 400));
        drawer->ShowWithin(*w, c.facing);
        QCoreApplication::processEvents();
        const QSize before = ContentOf(*w).size();
        // Docking has already caused some of these, so only a rise from here on counts.
        const int32_t resizings = drawer->resizings;
        QSize want = before;
        switch (c.change) {
        case SetWidth:
            want.setWidth(800);
            w->Width = 800;
            break;
        case SetHeight:
            want.setHeight(500);
            w->Height = 500;
            break;
        case UserResize:
            want.setWidth(before.width() + 200);
            // The drawer lies at the bottom and takes no width, so all 200 pixels go to the
            // content.
            w->host()->resize(w->host()->width() + 200, w->host()->height());
            break;
        }
        // Delivers the late geometry changes. A layout done halfway would show up as a wrong size
        // in the checks that follow.
        QCoreApplication::processEvents();
        EXPECT_EQ(ContentOf(*w).size(), want);
        EXPECT_EQ(w->content()->size(), want);
        // The drawer must follow along the shared edge: a bottom drawer gets the new width of 800,
        // a right one the new height of 500.
        EXPECT_EQ(bottom ? drawer->Width() : drawer->Height(), bottom ? want.width() : want.height());
        EXPECT_GT(drawer->resizings, resizings) << "the drawer heard of its new size";
        drawer->Close();
        w->Close();
    }
}

TEST_F(DrawerRoomTest, FitOnScreenMovesThenShrinksAWindowIntoTheAvailableArea)
{
    test::FakeScreen screen(kWhole, kArea);
    // 900 + 600 = 1500 passes 1280, 600 + 400 = 1000 passes 800, and -300 lies left of the screen;
    // these windows fit once moved. 1400 by 900 exceeds 1280 by 770 both ways, so it has to lose
    // width and height.
    enum Fit { Stays, Moves, Shrinks };
    struct Case {
        const char* what;
        QRect before;
        Fit fit;
    } cases[] = {
        {"inside already", {100, 100, 600, 400}, Stays},
        {"over the right edge", {900, 100, 600, 400}, Moves},
        {"over the bottom edge", {100, 600, 600, 400}, Moves},
        {"over the left edge", {-300, 100, 600, 400}, Moves},
        {"wider and taller than the area", {200, 100, 1400, 900}, Shrinks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = ShownWindow(c.before);
        const QRect before = ContentOf(*w);
        w->FitOnScreen();
        // Read without running events first, so FitOnScreen must have updated the properties
        // itself.
        const QRect after = ContentOf(*w);
        EXPECT_TRUE(kArea.contains(w->host()->geometry()));
        EXPECT_EQ(OnScreen(w->content()), after);
        switch (c.fit) {
        case Stays:
            EXPECT_EQ(after, before);
            break;
        case Moves:
            EXPECT_EQ(after.size(), c.before.size());
            break;
        case Shrinks:
            // Compared with the size asked for, as the window may have been altered when it was
            // shown.
            EXPECT_LT(after.width(), c.before.width());
            EXPECT_LT(after.height(), c.before.height());
            break;
        }
        w->Close();
    }
}
