// The automatic wait cursor belongs to the GUI thread: work on a worker (a listing's sort
// switches it off around its moves) leaves it as the GUI thread set it.
#include "support/GuiFixture.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>

#include <optional>

#include "platform/fw/gui/GuiInternal.h"
#include "platform/fw/runtime/EventLoop.h"

namespace {

class WaitCursorThreadTest : public GuiTest {};

// A handler keeps the GUI thread busy (the wait cursor shows); a worker meanwhile goes
// through the calls a sort makes and is held half-way, where the GUI thread looks.
TEST_F(WaitCursorThreadTest, AWorkerLeavesTheCounterAndTheOverrideCursorAlone)
{
    std::optional<fw::gui::BusyScope> busy;
    busy.emplace();
    ASSERT_TRUE(fw::AutoWaitCursorEnabled());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    bool looked = false, enabledMeanwhile = false;
    Qt::CursorShape shapeMeanwhile = Qt::BlankCursor;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (looked || !fw::WorkerHeld()) return;
        looked = true;
        enabledMeanwhile = fw::AutoWaitCursorEnabled();
        if (QCursor* cursor = QApplication::overrideCursor()) shapeMeanwhile = cursor->shape();
        fw::ReleaseWorker();
    });
    poll.start(1);
    fw::HoldWorkerAt(1);
    fw::RunOnWorkerThread([] {
        fw::AutoWaitCursorOff outer;
        fw::AutoWaitCursorOff inner;
        fw::WorkerCheckpoint();
    });
    poll.stop();

    ASSERT_TRUE(looked);
    EXPECT_TRUE(enabledMeanwhile);
    EXPECT_EQ(shapeMeanwhile, Qt::WaitCursor);
    EXPECT_TRUE(fw::AutoWaitCursorEnabled());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    busy.reset();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}   // namespace
