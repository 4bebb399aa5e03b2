// Keys typed while an operation runs wait for it and then reach the widget they were typed
// into, in order; an operation that ends inside another one, or inside a stretch of the main
// thread that holds input, leaves them to that one, which lets them go when it ends. Drags,
// which cannot wait, are refused meanwhile.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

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

struct HoldCase {
    Around around;
    const char* name;
};
void PrintTo(const HoldCase& c, std::ostream* out) { *out << c.name; }

const HoldCase kCases[] = {
    {Around::Nothing, "AloneTheKeysComeAtItsEnd"},
    {Around::AnOperation, "InsideAnOperationTheKeysComeAtTheOuterEnd"},
    {Around::AHeldStretch, "InsideAHeldStretchTheKeysComeAtTheStretchEnd"},
};

class OperationHeldInputTest : public GuiTest, public ::testing::WithParamInterface<HoldCase> {
protected:
    void TearDown() override
    {
        fw::ReleaseWorker();
        GuiTest::TearDown();
    }

    // An operation whose worker step waits until "a", "b" and a drag have been posted to the
    // widget and Qt has delivered them.
    void TypeDuringAnOperation()
    {
        QMimeData mime;
        finder::Operation op;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (typedDuring || !fw::WorkerHeld()) return;
            typedDuring = true;
            for (const char* text : {"a", "b"})
                QCoreApplication::postEvent(&log, new QKeyEvent(QEvent::KeyPress, Qt::Key_A + (text[0] - 'a'),
                                                                Qt::NoModifier, QString::fromLatin1(text)));
            QCoreApplication::postEvent(
                &log, new QDragEnterEvent(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier));
            QMetaObject::invokeMethod(
                qApp, [] { fw::ReleaseWorker(); }, Qt::QueuedConnection);
        });
        user.start(1);
        fw::HoldWorkerAt(1);
        op.RunOnWorker([] {});
    }

    // The operation, then what its end handed on, delivered at once: an outer hold takes it again.
    void RunOperationTyping()
    {
        TypeDuringAnOperation();
        QCoreApplication::sendPostedEvents();
        typedAfterEnd = log.typed;
    }

    KeyLog log;
    bool typedDuring = false;
    std::string typedAfterEnd;   // what the widget took as the operation ended
};

TEST_P(OperationHeldInputTest, TheKeysWaitForTheOutermostHold)
{
    const HoldCase& c = GetParam();
    log.show();
    std::string typedInside = "<none>";   // what the widget took before the outer hold ended
    switch (c.around) {
    case Around::Nothing:
        RunOperationTyping();
        break;
    case Around::AnOperation: {
        finder::Operation outer;
        RunOperationTyping();
        outer.Pump(true);
        typedInside = log.typed;
        break;
    }
    case Around::AHeldStretch: {
        // A timer that fires while the main thread waits on a worker with input held runs the
        // operation; the worker goes on once the operation is over.
        std::atomic<bool> over{false};
        QTimer::singleShot(0, [&] {
            RunOperationTyping();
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
    EXPECT_TRUE(testsupport::WaitUntil([&] { return log.typed == "ab"; })) << log.typed;
    EXPECT_EQ(log.drags, 0) << "a drag reached the widget";
}

INSTANTIATE_TEST_SUITE_P(Holds, OperationHeldInputTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}   // namespace
