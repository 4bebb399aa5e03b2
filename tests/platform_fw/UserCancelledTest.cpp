/*
 * Checks UserCancelled, which a long loop calls again and again to learn whether a stop key was
 * pressed, and System::MouseDown, which tells the state of the mouse buttons. A key reaches the
 * check in two ways: still waiting in Qt's queue, as PostKey leaves it, or already delivered to a
 * widget between two checks, as sendEvent does. What counts depends on the previous check, so the
 * tests that call it directly make one call first, as a running loop would have done. One test
 * runs the loop on a framework thread while the event loop delivers the key.
 */
#include "support/GuiFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/fw/controls/Canvas.h"
#include "platform/fw/controls/TextField.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/Thread.h"
#include "support/EventWait.h"
#include "support/TestHarness.h"

using namespace fw;

namespace {

// A window with a text field that takes keys and a canvas that takes presses.
struct FieldWindow {
    // Declared first because members are initialised in this order and the two controls are put
    // into this window.
    Ref<EmptyWindow> window = fw::New<EmptyWindow>(300, 200);
    Ref<TextField> field = Put<TextField>(*window, 10, 10, 200, 22);
    Ref<Canvas> canvas = Put<Canvas>(*window, 10, 50, 100, 100);
};

// Checks UserCancelled in a loop, as a copy on a cooperative thread would.
class CheckingThread : public Thread {
public:
    // Lets a test wait until the loop is well under way before it sends a key.
    int checks = 0;
    bool stopped = false;

protected:
    void Event_Run() override
    {
        // The limit ends the thread even if no stop key is ever seen.
        for (int i = 0; i < 1000000 && !stopped; ++i) {
            stopped = UserCancelled();
            ++checks;
        }
    }
};

void PostKey(QWidget* to, int key, Qt::KeyboardModifiers mods, const QString& text = {})
{
    // Qt takes ownership of posted events and deletes them, hence the plain new. They stay in the
    // queue until events are processed.
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, mods, text));
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, mods, text));
}

class UserCancelledTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The setting outlives the fixture object, so TearDown puts 10 back for the tests that
        // follow.
        SetYieldInterval(0);
    }
    void TearDown() override
    {
        SetYieldInterval(10);
        GuiTest::TearDown();
    }
};

}   // namespace

TEST_F(UserCancelledTest, AStopKeyWaitingInTheQueueCancelsOnceAndOtherKeysDoNot)
{
    FieldWindow w;
    w.field->SetFocus();
    QWidget* to = w.field->widget();
    // On macOS Qt reports the Command key as ControlModifier and the Control key as MetaModifier;
    // a period with either cancels. A bare period and Ctrl with a comma show that key and modifier
    // are both needed.
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        bool cancels;
    } cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, true},      {Qt::Key_Period, Qt::ControlModifier, true},
        {Qt::Key_Period, Qt::MetaModifier, true},    {Qt::Key_Period, Qt::NoModifier, false},
        {Qt::Key_Comma, Qt::ControlModifier, false}, {Qt::Key_Q, Qt::NoModifier, false},
    };
    for (const auto& c : cases) {
        UserCancelled();   // the loop's earlier check
        PostKey(to, c.key, c.mods);
        EXPECT_EQ(UserCancelled(), c.cancels) << std::hex << c.key;
        EXPECT_FALSE(UserCancelled()) << "only once per press";
        // Delivers what the checks left in the queue, so the next case starts with none of these
        // keys.
        QCoreApplication::processEvents();
    }
}

TEST_F(UserCancelledTest, OtherInputWaitsInOrderAndTheStopKeyIsUsedUp)
{
    FieldWindow w;
    w.field->SetFocus();
    QWidget* to = w.field->widget();
    UserCancelled();
    PostKey(to, Qt::Key_A, Qt::NoModifier, "a");
    // The stop key sits between two letters, so the check has to look past the "a" to find it.
    PostKey(to, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    PostKey(to, Qt::Key_B, Qt::NoModifier, "b");
    EXPECT_TRUE(UserCancelled());
    // Nothing reached the field while the loop checked.
    EXPECT_EQ(w.field->Text(), "");
    // "ab" shows that the letters kept their order and that the Escape character never got into
    // the text.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w.field->Text() == "ab"; }, 2000)) << w.field->Text();
    // Delivering the letters must not bring the used Escape back.
    EXPECT_FALSE(UserCancelled());
}

TEST_F(UserCancelledTest, AStopKeyHandledBetweenChecksCountsButOneFromBeforeTheLoopDoesNot)
{
    FieldWindow w;
    QWidget* to = w.field->widget();
    UserCancelled();
    // The loop let input through itself (DoEvents) and the key went by.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so one event on the stack serves for
    // both sends.
    QApplication::sendEvent(to, &esc);
    EXPECT_TRUE(UserCancelled());

    // Esc closed something long before a new loop's first check.
    QApplication::sendEvent(to, &esc);
    // After 1200 ms without a check, the next call starts a new loop and the old key no longer
    // counts, though it would have right after the press.
    testsupport::RunEventsFor(1200);
    EXPECT_FALSE(UserCancelled());
}

TEST_F(UserCancelledTest, AThreadSeesAStopKeyThatTheEventLoopDeliveredBetweenItsChecks)
{
    FieldWindow w;
    auto t = fw::New<CheckingThread>();
    t->Run();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return t->checks > 20; }, 5000));
    // Checks alone must not stop the loop, or the wait below would prove nothing about the key.
    EXPECT_FALSE(t->stopped);
    PostKey(w.field->widget(), Qt::Key_Escape, Qt::NoModifier);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return t->stopped; }, 5000)) << t->checks;
}

TEST_F(UserCancelledTest, MouseDownAnswersWhetherAButtonIsDownNow)
{
    FieldWindow w;
    std::vector<bool> downInHandlers;
    w.canvas->MouseDown = [&](int32_t, int32_t) {
        downInHandlers.push_back(System::MouseDown());
        return true;
    };
    w.canvas->MouseUp = [&](int32_t, int32_t) { downInHandlers.push_back(System::MouseDown()); };
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
        downInHandlers.clear();
        // The point lies inside the canvas, which spans 10 to 110 across and 50 to 150 down.
        test::MouseDown(*w.window, 30, 70, b);
        EXPECT_TRUE(System::MouseDown()) << b;
        test::MouseUp(*w.window, 30, 70);
        EXPECT_FALSE(System::MouseDown()) << b;
        // The button already reads as down inside the MouseDown handler and as up inside MouseUp.
        // For the right button just the state after the calls is checked.
        if (b == Qt::LeftButton) {
            EXPECT_EQ(downInHandlers, (std::vector<bool>{true, false}));
        }
    }
    // A move with no button held must not read as a press.
    test::MouseMove(*w.window, 40, 80);
    EXPECT_FALSE(System::MouseDown());
}
