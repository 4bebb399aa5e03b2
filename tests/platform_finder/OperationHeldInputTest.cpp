// Keys typed while an operation runs wait for it and then reach the widget they were typed
// into, in order; an operation that ends inside another one, or inside a stretch of the main
// thread that holds input, leaves them to that one, which lets them go when it ends. Keys typed
// into a window shown meanwhile and closed by the end go to the window that had the keyboard
// when it began. Drags, which cannot wait, are refused meanwhile.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/finder/Operation.h"
#include "platform/fw/runtime/EventLoop.h"
#include "support/EventWait.h"
#include "support/GuiFixture.h"

namespace {

// Logs the text of the keys it takes and counts the drags that reach it.
class KeyLog : public QWidget {
public:
    KeyLog() { setAcceptDrops(true); }
    std::string typed;
    int drags = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override { typed += e->text().toStdString(); }
    void dragEnterEvent(QDragEnterEvent*) override { ++drags; }
};

enum class Around { Nothing, AnOperation, AHeldStretch };
// The keys are typed into the window that has the keyboard as the operation begins, or into a
// window shown while it runs, which stays open or closes before it ends.
enum class Into { TheWindow, AWindowShownThatStays, AWindowShownThatCloses };

struct HoldCase {
    Around around;
    Into into;
    const char* name;
};
void PrintTo(const HoldCase& c, std::ostream* out) { *out << c.name; }

const HoldCase kCases[] = {
    {Around::Nothing, Into::TheWindow, "AloneTheKeysComeAtItsEnd"},
    {Around::AnOperation, Into::TheWindow, "InsideAnOperationTheKeysComeAtTheOuterEnd"},
    {Around::AHeldStretch, Into::TheWindow, "InsideAHeldStretchTheKeysComeAtTheStretchEnd"},
    {Around::Nothing, Into::AWindowShownThatStays, "AWindowShownMeanwhileKeepsItsKeys"},
    {Around::Nothing, Into::AWindowShownThatCloses, "KeysForAWindowClosedMeanwhileGoToTheWindowBefore"},
};

class OperationHeldInputTest : public GuiTest, public ::testing::WithParamInterface<HoldCase> {
protected:
    void TearDown() override
    {
        fw::ReleaseWorker();
        GuiTest::TearDown();
    }

    // An operation whose worker step waits until "a", "b" and a drag have been posted to a
    // widget and Qt has delivered them.
    void TypeDuringAnOperation(Into into)
    {
        QMimeData mime;
        finder::Operation op;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (typedDuring || !fw::WorkerHeld()) return;
            typedDuring = true;
            KeyLog* target = &log;
            if (into != Into::TheWindow) {
                shown.show();
                target = &shown;
            }
            for (const char* text : {"a", "b"})
                QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_A + (text[0] - 'a'),
                                                                  Qt::NoModifier, QString::fromLatin1(text)));
            QCoreApplication::postEvent(
                target, new QDragEnterEvent(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier));
            QMetaObject::invokeMethod(
                qApp, [] { fw::ReleaseWorker(); }, Qt::QueuedConnection);
        });
        user.start(1);
        fw::HoldWorkerAt(1);
        op.RunOnWorker([] {});
        if (into == Into::AWindowShownThatCloses) shown.hide();
    }

    // The operation, then what its end handed on, delivered at once: an outer hold takes it again.
    void RunOperationTyping(Into into)
    {
        TypeDuringAnOperation(into);
        QCoreApplication::sendPostedEvents();
        typedAfterEnd = log.typed + shown.typed;
    }

    KeyLog log, shown;
    bool typedDuring = false;
    std::string typedAfterEnd;   // what the widget took as the operation ended
};

TEST_P(OperationHeldInputTest, TheKeysWaitForTheOutermostHold)
{
    const HoldCase& c = GetParam();
    log.show();
    log.activateWindow();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return QGuiApplication::focusWindow() == log.windowHandle(); }));
    std::string typedInside = "<none>";   // what the widget took before the outer hold ended
    switch (c.around) {
    case Around::Nothing:
        RunOperationTyping(c.into);
        break;
    case Around::AnOperation: {
        finder::Operation outer;
        RunOperationTyping(c.into);
        outer.Pump(true);
        typedInside = log.typed;
        break;
    }
    case Around::AHeldStretch: {
        // A timer that fires while the main thread waits on a worker with input held runs the
        // operation; the worker goes on once the operation is over.
        std::atomic<bool> over{false};
        QTimer::singleShot(0, [&] {
            RunOperationTyping(c.into);
            typedInside = log.typed;
            over = true;
        });
        fw::RunOnWorkerThread(
            [&] {
                while (!over.load()) std::this_thread::yield();
            },
            fw::WorkerWait::HoldInput);
        break;
    }
    }
    EXPECT_TRUE(typedDuring) << "the keys were typed while the operation ran";
    EXPECT_EQ(typedAfterEnd, c.around == Around::Nothing ? "ab" : "");
    if (c.around != Around::Nothing) {
        EXPECT_EQ(typedInside, "") << "the outer hold let the keys through";
    }
    // The widget that takes the keys, and the other one.
    KeyLog& taker = c.into == Into::AWindowShownThatStays ? shown : log;
    KeyLog& other = &taker == &log ? shown : log;
    EXPECT_TRUE(testsupport::WaitUntil([&] { return taker.typed == "ab"; })) << taker.typed;
    EXPECT_EQ(other.typed, "");
    EXPECT_EQ(log.drags + shown.drags, 0) << "a drag reached a widget";
}

INSTANTIATE_TEST_SUITE_P(Holds, OperationHeldInputTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}   // namespace
