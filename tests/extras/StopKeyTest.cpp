// The stop keys and the progress window's close box stop a run that the delete window, shown
// modal over its browser window by its opener, started: whichever window the key is typed
// in, the rows not begun stay on disk.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <string>
#include <vector>

#include "extras/delete/DeleteWND.h"
#include "fs/CopyWND.h"
#include "platform/fw/runtime/EventLoop.h"
#include "support/BlockWatch.h"
#include "support/FileFixture.h"
#include "support/TestHarness.h"
#include "support/ToolWorld.h"

namespace {

using Names = std::vector<std::string>;

enum class Button { Delete, MoveToTrash };
enum class Stop { Escape, HeldEscape, CommandPeriod, CloseBox };
enum class Typed { InProgressWindow, InDeleteWindow };

struct StopCase {
    const char* name;
    Button button;
    Stop stop;
    Typed in;
};
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

const StopCase kCases[] = {
    {"DeleteEscape", Button::Delete, Stop::Escape, Typed::InProgressWindow},
    {"DeleteHeldEscape", Button::Delete, Stop::HeldEscape, Typed::InProgressWindow},
    {"DeleteCommandPeriod", Button::Delete, Stop::CommandPeriod, Typed::InProgressWindow},
    {"DeleteCloseBox", Button::Delete, Stop::CloseBox, Typed::InProgressWindow},
    {"DeleteEscapeInTheDeleteWindow", Button::Delete, Stop::Escape, Typed::InDeleteWindow},
    // Moving to the Trash shows no progress window: the delete window is in front.
    {"TrashEscape", Button::MoveToTrash, Stop::Escape, Typed::InDeleteWindow},
    {"TrashHeldEscape", Button::MoveToTrash, Stop::HeldEscape, Typed::InDeleteWindow},
    {"TrashCommandPeriod", Button::MoveToTrash, Stop::CommandPeriod, Typed::InDeleteWindow},
};

void PostKey(QWindow& window, int key, Qt::KeyboardModifiers modifiers, const QString& text, bool autoRepeat = false)
{
    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, key, modifiers, text, autoRepeat));
}

// The user's stop, as the window system delivers it to `window`.
void PressStop(Stop stop, QWindow& window)
{
    const QString esc = QStringLiteral("\x1B");
    switch (stop) {
    case Stop::Escape:
        PostKey(window, Qt::Key_Escape, Qt::NoModifier, esc);
        break;
    case Stop::HeldEscape:
        // The key's first press, then its repeats while it is held.
        PostKey(window, Qt::Key_Escape, Qt::NoModifier, esc);
        for (int i = 0; i < 4; ++i) PostKey(window, Qt::Key_Escape, Qt::NoModifier, esc, true);
        break;
    case Stop::CommandPeriod:
        PostKey(window, Qt::Key_Period, Qt::ControlModifier, QStringLiteral("."));
        break;
    case Stop::CloseBox:
        QCoreApplication::postEvent(&window, new QCloseEvent);
        return;
    }
    const int key = stop == Stop::CommandPeriod ? Qt::Key_Period : Qt::Key_Escape;
    const Qt::KeyboardModifiers modifiers = stop == Stop::CommandPeriod ? Qt::ControlModifier : Qt::NoModifier;
    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyRelease, key, modifiers, QString()));
}

class StopKeyTest : public tooltest::ToolWorld, public ::testing::WithParamInterface<StopCase> {
protected:
    void SetUp() override
    {
        ToolWorld::SetUp();
        src = *home / "src";
        browser = host.AddWindow();
        DeleteWND::SetConfirmForTesting([](const std::string&) { return 1; });
    }
    void TearDown() override
    {
        fw::test::OnModal(nullptr);
        fw::ReleaseWorker();
        DeleteWND::SetConfirmForTesting(nullptr);
        ToolWorld::TearDown();
    }

    // A folder `big` of many files, and the files f2 and f3 beside it.
    void MakeRows()
    {
        testfs::MakeDir(src);
        testfs::MakeDir(src + "/big");
        for (int i = 0; i < 1000; ++i) testfs::WriteFile(src + "/big/f" + std::to_string(i), "x");
        for (const char* n : {"f2", "f3"}) testfs::WriteFile(src + "/" + n, n);
    }

    std::string src;
    fw::Ref<fw::Window> browser;
};

// The run's first operation step waits on its worker until the stop is in: once the window
// to type in is up, the stop is pressed there, and the worker goes on only after Qt has
// delivered it. Rows go to the Trash first to last and are deleted last first: `big` is
// begun first either way, f2 and f3 are not begun when the stop comes.
TEST_P(StopKeyTest, TheRunEndsAndTheRowsNotBegunStay)
{
    const StopCase& c = GetParam();
    const bool trash = c.button == Button::MoveToTrash;
    // Each unlink takes 2 ms at least: a step of the deletion (some 50 ms, or one run of its
    // helpers) gets nowhere near the end of `big` before the stop comes.
    if (!trash && !testfs::InChild())
        return testfs::RunInChild(
            {"strace", "-f", "-o", "/dev/null", "-e", "trace=unlinkat", "-e", "inject=unlinkat:delay_exit=2000"});
    MakeRows();
    const Names rows = trash ? Names{"big", "f2", "f3"} : Names{"f2", "f3", "big"};
    fw::Array<fw::Ref<fw::FolderItem>> items;
    for (const std::string& n : rows) items.Append(fw::FolderItem::FromPath(src + "/" + n));

    fw::Ref<DeleteWND> shown;
    fw::test::OnModal([&](fw::Window& modal) {
        shown = DeleteWND::Instance();
        EXPECT_EQ(&modal, shown.get());
        // The user clicks the button; the click is handled in the window's own loop.
        auto button = trash ? shown->p3() : shown->p1();
        fw::test::PostClick(*shown, button->Left() + button->Width() / 2, button->Top() + button->Height() / 2);
    });

    testsupport::BlockWatch blocks;
    QElapsedTimer sinceHeld;
    bool pressed = false, delivered = false, released = false, targetBlocked = false, targetFocused = false;
    QWindow* target = nullptr;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (released || !fw::WorkerHeld()) return;
        if (!sinceHeld.isValid()) sinceHeld.start();
        if (!pressed) {
            const bool progressShows = CopyWND::InstanceOpen();
            if (!trash && !progressShows) {
                // The deletion shows its window half a second after it began, at the end of a
                // step: one more step runs once that time has passed.
                if (sinceHeld.elapsed() < 600) return;
                fw::ReleaseWorker();
                fw::HoldWorkerAt(1);
                return;
            }
            target = c.in == Typed::InProgressWindow ? CopyWND::Instance()->host()->windowHandle()
                                                     : shown->host()->windowHandle();
            // The progress window takes the keyboard as it shows; the user types once it has.
            targetFocused = QGuiApplication::focusWindow() == target;
            if (c.in == Typed::InProgressWindow && !targetFocused && sinceHeld.elapsed() < 10000) return;
            targetBlocked = blocks.Blocked(target);
            PressStop(c.stop, *target);
            pressed = true;
            // Posted after the stop: it runs once Qt has delivered the stop.
            QMetaObject::invokeMethod(
                qApp, [&] { delivered = true; }, Qt::QueuedConnection);
            return;
        }
        if (!delivered) return;
        fw::ReleaseWorker();
        released = true;
    });
    user.start(1);
    fw::HoldWorkerAt(1);
    DeleteWND::OpenFor(items, *browser);
    user.stop();
    fw::ReleaseWorker();

    ASSERT_TRUE(shown) << "the opener showed the delete window modal";
    EXPECT_TRUE(pressed && released) << "the stop was pressed while the run went on";
    EXPECT_FALSE(targetBlocked) << "Qt keeps the user's stop from a window blocked by a modal one";
    EXPECT_TRUE(targetFocused || c.in != Typed::InProgressWindow) << "the progress window has the keyboard";
    for (const char* n : {"f2", "f3"}) EXPECT_EQ(testfs::ReadFile(src + "/" + n), n) << n << " was not begun";
    EXPECT_FALSE(testfs::Exists(TrashFiles() + "/f2"));
    // The row under way when the stop came: a deletion stops part way, a move to the Trash
    // (one rename) is done.
    EXPECT_TRUE(testfs::Exists(trash ? TrashFiles() + "/big" : src + "/big"));
    EXPECT_FALSE(shown->IsOpen());
    EXPECT_FALSE(CopyWND::InstanceOpen());
    EXPECT_TRUE(dialogs->texts.empty()) << dialogs->All();
}

INSTANTIATE_TEST_SUITE_P(Runs, StopKeyTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}   // namespace
