/*
 * Checks the routines for double-click time, event flushing and window transitions by setting
 * process-wide state, making the call and reading back what changed. The double-click interval and
 * CarbonModule::IsOSX outlive a test, so the tests that change them save the old value and put it
 * back at the end. Their checks are EXPECT, not ASSERT, so that a failed one still lets the test
 * reach the restore.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <memory>

#include "core/CarbonModule.h"
#include "core/MGlobals.h"
#include "core/ToolBoxRoutines.h"
#include "platform/fw/gui/Window.h"

namespace {

class CountingWidget : public QWidget {
public:
    int presses = 0, releases = 0, keys = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

// Only queues the events: nothing reaches w until the event loop runs, which leaves room for a
// flush in between. postEvent takes ownership of the events, so they must come from new and must
// not be deleted here.
void PostClickAndKey(QWidget& w)
{
    const QPointF p(5, 5);
    QCoreApplication::postEvent(&w, new QMouseEvent(QEvent::MouseButtonPress, p, w.mapToGlobal(p), Qt::LeftButton,
                                                    Qt::LeftButton, Qt::NoModifier));
    // The buttons argument is the state after the event, hence NoButton on a release where the
    // press has LeftButton.
    QCoreApplication::postEvent(&w, new QMouseEvent(QEvent::MouseButtonRelease, p, w.mapToGlobal(p), Qt::LeftButton,
                                                    Qt::NoButton, Qt::NoModifier));
    QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
}

class PlainWindow : public fw::Window {
public:
    // Called in this constructor's body, where a virtual call already reaches this class's
    // Layout().
    PlainWindow() { Construct(); }

protected:
    void Layout() override
    {
        Left = 40;
        Top = 50;
        Width = 300;
        Height = 200;
    }
};

}   // namespace

TEST(ToolboxTest, DoubleClickTimeIsTheDesktopsIntervalInTicks)
{
    const int saved = QApplication::doubleClickInterval();
    struct Case {
        int ms;
        int32_t ticks;
    } cases[] = {{500, 30}, {400, 24}, {250, 15}, {1000, 60}};
    for (const auto& c : cases) {
        QApplication::setDoubleClickInterval(c.ms);
        // An impossible value, so that a call that stores nothing fails instead of passing on the
        // previous case's result.
        MGlobals::DblTime = -1;
        ToolBoxRoutines::TBGetDblTime();
        EXPECT_EQ(MGlobals::DblTime, c.ticks) << c.ms;
    }
    QApplication::setDoubleClickInterval(saved);
}

TEST(ToolboxTest, FlushDropsPendingClicksAndKeysButNotReleases)
{
    CountingWidget w;
    w.resize(50, 50);
    w.show();
    PostClickAndKey(w);
    ToolBoxRoutines::TBFlushEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.presses, 0);
    EXPECT_EQ(w.keys, 0);
    // The release posted before the flush stayed in the queue and is delivered here.
    EXPECT_EQ(w.releases, 1);
    // Input after the flush arrives as usual.
    PostClickAndKey(w);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.presses, 1);
    EXPECT_EQ(w.keys, 1);
}

TEST(ToolboxTest, TransitionResizesOnlyWithAqua)
{
    const bool saved = CarbonModule::IsOSX;
    auto w = fw::New<PlainWindow>();
    CarbonModule::IsOSX = false;
    // Without Aqua the call still reports success (0) but leaves the window as Layout() made it.
    EXPECT_EQ(ToolBoxRoutines::Transition_Window(*w, MGlobals::MakeRect(40, 50, 500, 260)), 0);
    EXPECT_EQ(w->Width(), 300);
    EXPECT_EQ(w->Height(), 200);

    CarbonModule::IsOSX = true;
    // With Aqua the window takes the whole rectangle, position as well as size; MakeRect takes
    // left, top, width and height.
    EXPECT_EQ(ToolBoxRoutines::Transition_Window(*w, MGlobals::MakeRect(60, 70, 500, 260)), 0);
    EXPECT_EQ(w->Left(), 60);
    EXPECT_EQ(w->Top(), 70);
    EXPECT_EQ(w->Width(), 500);
    EXPECT_EQ(w->Height(), 260);
    CarbonModule::IsOSX = saved;
    w->Close();
    QCoreApplication::processEvents();   // the closed window's deferred release runs now
}
