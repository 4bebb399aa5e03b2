#include "support/GuiFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include <functional>
#include <string>

#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/Thread.h"
#include "platform/fw/runtime/Timer.h"
#include "platform/fw/values/Ref.h"
#include "support/EventWait.h"
#include "support/LambdaThread.h"

using testsupport::WaitUntil;

namespace {

using testsupport::LambdaThread;

QMessageBox* ShownBox()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) return box;
    return nullptr;
}

struct ModalCase {
    const char* name;
    std::function<int32_t()> ask;   // runs on the asking thread
    QString press;                  // the button the user presses
    int32_t answer;                 // what the thread gets back
};
// Test names show the case, not its bytes.
void PrintTo(const ModalCase& c, std::ostream* out) { *out << c.name; }

class ModalFromThreadTest : public GuiTest, public ::testing::WithParamInterface<ModalCase> {};

// The box runs on the main context: the asking thread waits, a main-thread timer and another
// thread go on meanwhile, and the button pressed resumes the asker with its answer.
TEST_P(ModalFromThreadTest, ThreadWaitsWhileTheBoxRunsOnTheMainContext)
{
    const ModalCase& c = GetParam();
    int32_t answer = -1;
    bool resumed = false;
    bool boxOnFiber = true;
    auto asker = fw::New<LambdaThread>([&] {
        answer = c.ask();
        resumed = true;
    });
    int other = 0;
    auto runner = fw::New<LambdaThread>([&] {
        for (;;) {
            ++other;
            fw::Thread::YieldToNextThread();
        }
    });
    // The box's own loop runs inside whatever loop the test waits in, so everything is looked
    // at from a main-thread timer while the box is up.
    int ticks = 0, ticksAtBox = -1, otherAtBox = -1;
    int32_t askerState = -1;
    bool sawBoth = false, resumedWhileShown = true, pressed = false;
    fw::Timer timer(fw::Timer::ModeMultiple, 2);
    timer.Action = [&] {
        ++ticks;
        QMessageBox* box = ShownBox();
        if (!box || pressed) return;
        if (ticksAtBox < 0) {
            ticksAtBox = ticks;
            otherAtBox = other;
            askerState = asker->State();
            boxOnFiber = fw::Thread::Current() != nullptr;
            return;
        }
        if (ticks < ticksAtBox + 3 || other < otherAtBox + 3) return;
        sawBoth = true;
        resumedWhileShown = resumed;
        for (QAbstractButton* b : box->buttons())
            if (b->text() == c.press) {
                pressed = true;
                b->click();
            }
    };
    asker->Run();
    runner->Run();
    ASSERT_TRUE(WaitUntil([&] { return resumed; })) << c.name;
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(sawBoth);
    EXPECT_EQ(askerState, fw::Thread::Waiting);
    EXPECT_FALSE(resumedWhileShown);
    EXPECT_FALSE(boxOnFiber);
    EXPECT_EQ(answer, c.answer);
    runner->Kill();
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ModalFromThreadTest,
    ::testing::Values(ModalCase{"MsgBox",
                                [] {
                                    fw::MsgBox("Failed to Search Volume");
                                    return 1;
                                },
                                QStringLiteral("OK"), 1},
                      ModalCase{"MessageDialogCancel",
                                [] { return fw::MessageDialog("Replace it?", "", "Replace", "Keep", "Other"); },
                                QStringLiteral("Keep"), 2},
                      ModalCase{"MessageDialogOther",
                                [] { return fw::MessageDialog("Replace it?", "", "Replace", "Keep", "Other"); },
                                QStringLiteral("Other"), 3}),
    [](const auto& info) { return std::string(info.param.name); });

// On the main thread the box is still the plain nested one: the call returns with the answer.
TEST_F(GuiTest, RunOnMainContextOnTheMainThreadRunsAtOnce)
{
    bool ran = false;
    fw::RunOnMainContext([&] { ran = true; });
    EXPECT_TRUE(ran);
}

// A failure on the main context reaches the thread that asked.
TEST_F(GuiTest, RunOnMainContextRaisesTheWorksExceptionInTheThread)
{
    std::string caught;
    bool onMain = false;
    auto t = fw::New<LambdaThread>([&] {
        try {
            fw::RunOnMainContext([&] {
                onMain = fw::Thread::Current() == nullptr;
                throw fw::NilObjectException();
            });
        } catch (const fw::NilObjectException&) {
            caught = "nil";
        }
    });
    t->Run();
    ASSERT_TRUE(WaitUntil([&] { return t->State == fw::Thread::NotRunning; }));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(caught, "nil");
}

}   // namespace
