// While an operation waits on its worker, a stop key typed in the modal window it was started
// from stops it, and a box that the operation asks meanwhile takes the keys meant for it. So it
// is too while a step of the operation waits on a worker of its own, holding input (a row's move
// to the Trash): the stop is in as that wait ends.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMetaObject>
#include <QTimer>
#include <QWindow>

#include <string>

#include "platform/finder/Operation.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/runtime/EventLoop.h"
#include "support/EventWait.h"
#include "support/GuiFixture.h"
#include "support/ModalKeys.h"

namespace {

enum class Starter { WindowModal, ApplicationModal };
enum class Act { StopKeyInStarter, ReturnAnswersABox, EscapeAnswersABox };
// The operation's own wait on its worker, or a wait of one of its steps that holds input.
enum class Wait { Operation, HeldStep };

// The modal window the operation is started from, what the user does while it runs, and
// whether that stops it.
struct KeyCase {
    Starter starter;
    Act act;
    bool stops;
    Wait wait;
    const char* name;
};
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

const KeyCase kCases[] = {
    {Starter::WindowModal, Act::StopKeyInStarter, true, Wait::Operation, "EscapeInAWindowModalStarter"},
    {Starter::ApplicationModal, Act::StopKeyInStarter, true, Wait::Operation, "EscapeInAnApplicationModalStarter"},
    {Starter::WindowModal, Act::ReturnAnswersABox, false, Wait::Operation, "ReturnAnswersABoxOverAWindowModalStarter"},
    {Starter::WindowModal, Act::EscapeAnswersABox, false, Wait::Operation, "EscapeAnswersABoxOverAWindowModalStarter"},
    {Starter::ApplicationModal, Act::EscapeAnswersABox, false, Wait::Operation,
     "EscapeAnswersABoxOverAnApplicationModalStarter"},
    {Starter::WindowModal, Act::StopKeyInStarter, true, Wait::HeldStep, "EscapeInAWindowModalStarterDuringAStep"},
    {Starter::ApplicationModal, Act::StopKeyInStarter, true, Wait::HeldStep,
     "EscapeInAnApplicationModalStarterDuringAStep"},
    {Starter::WindowModal, Act::EscapeAnswersABox, false, Wait::HeldStep, "EscapeAnswersABoxDuringAStep"},
};

class OperationStopKeysTest : public GuiTest, public ::testing::WithParamInterface<KeyCase> {
protected:
    void TearDown() override
    {
        fw::ReleaseWorker();
        GuiTest::TearDown();
    }
};

// The worker is held at its start while the user acts, and goes on only once the act is done.
TEST_P(OperationStopKeysTest, TheStarterTakesNoKeysAndTheBoxTakesItsOwn)
{
    const KeyCase& c = GetParam();
    auto browser = fw::New<EmptyWindow>(400, 300);
    auto tool = fw::New<EmptyWindow>(300, 200);
    tool->ShowModalReturning(c.starter == Starter::WindowModal ? browser.get() : nullptr);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return tool->host()->windowHandle()->isVisible(); }));

    finder::Operation op;
    bool acting = false, done = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (acting || !fw::WorkerHeld()) return;
        acting = true;
        if (c.act == Act::StopKeyInStarter) {
            QWindow* window = tool->host()->windowHandle();
            QCoreApplication::postEvent(
                window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1B")));
            QMetaObject::invokeMethod(
                qApp, [&] { done = true; }, Qt::QueuedConnection);
            return;
        }
        // A box the operation asks, answered with a key.
        const bool escape = c.act == Act::EscapeAnswersABox;
        testsupport::ModalWatch answer([&](QWidget& box) {
            testsupport::KeyToWindow(*box.windowHandle(), escape ? Qt::Key_Escape : Qt::Key_Return,
                                     escape ? QStringLiteral("\x1B") : QStringLiteral("\r"));
        });
        fw::MsgBox("The item could not be read.");
        EXPECT_TRUE(answer.Acted());
        EXPECT_FALSE(answer.GaveUp()) << "the key did not reach the box";
        done = true;
    });
    QTimer release;
    QObject::connect(&release, &QTimer::timeout, [&] {
        if (done) fw::ReleaseWorker();
    });
    user.start(1);
    release.start(1);
    fw::HoldWorkerAt(1);
    if (c.wait == Wait::Operation) op.RunOnWorker([] {});
    else fw::RunOnWorkerThread([] { fw::WorkerCheckpoint(); });
    user.stop();
    release.stop();

    EXPECT_TRUE(done);
    // Read before any more events run: the stop was taken as it came, not held for later.
    EXPECT_EQ(op.StopFlag()->load(), c.stops);
    EXPECT_EQ(op.Stopped(), c.stops);
    tool->Close();
}

INSTANTIATE_TEST_SUITE_P(Keys, OperationStopKeysTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}   // namespace
