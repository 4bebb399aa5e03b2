// A box opened while input is held back takes its own keys; the windows the hold protects
// still get nothing until it ends, and a hold entered again from inside the box holds the
// box's keys as well.
#include "support/GuiFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <condition_variable>
#include <mutex>

#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/runtime/EventLoop.h"
#include "support/EventWait.h"
#include "support/ModalKeys.h"

namespace {

class KeyCounter : public QWidget {
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

class HeldInputModalTest : public GuiTest {
protected:
    void TearDown() override
    {
        fw::SetYieldInterval(10);
        GuiTest::TearDown();
    }
};

TEST_F(HeldInputModalTest, AHoldInsideTheBoxHoldsItsKeysAndOtherWindowsWaitForTheOuterHold)
{
    KeyCounter other;
    other.setFocusPolicy(Qt::StrongFocus);
    other.resize(200, 100);
    other.show();
    other.setFocus();

    bool answered = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            fw::MsgBox("The folder could not be read.");
            answered = true;
        },
        Qt::QueuedConnection);

    bool boxUpAfterInnerHold = false;
    int otherKeysWhileBoxUp = -1;
    testsupport::ModalWatch user([&](QWidget& modal) {
        QPointer<QWidget> box = &modal;
        testsupport::KeyToWindow(*other.windowHandle(), Qt::Key_A, QStringLiteral("a"));
        // The box's own handler waits for a worker, holding input; the user presses Return
        // meanwhile.
        std::mutex mu;
        std::condition_variable cv;
        bool pressed = false;
        QTimer::singleShot(0, [&] {
            if (box) testsupport::KeyToWindow(*box->windowHandle(), Qt::Key_Return, QStringLiteral("\r"));
            std::lock_guard<std::mutex> lock(mu);
            pressed = true;
            cv.notify_all();
        });
        fw::RunOnWorkerThread(
            [&] {
                std::unique_lock<std::mutex> lock(mu);
                cv.wait(lock, [&] { return pressed; });
            },
            fw::WorkerWait::HoldInput);
        boxUpAfterInnerHold = box && box->isVisible();
        otherKeysWhileBoxUp = other.keys;
    });

    fw::SetYieldInterval(0);
    while (!answered) fw::YieldToEventLoop();

    EXPECT_TRUE(user.Acted());
    EXPECT_FALSE(user.GaveUp()) << "Return did not answer the box";
    EXPECT_TRUE(boxUpAfterInnerHold) << "a key reached the box while a hold inside it ran";
    EXPECT_EQ(otherKeysWhileBoxUp, 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return other.keys == 1; }));
}

}   // namespace
