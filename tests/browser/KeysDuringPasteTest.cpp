// Keys typed while a paste's copy runs, its progress window showing, are kept: once the copy is
// done they take effect in the pane, in the order they were typed, whether they were typed into
// the pane or into the progress window (which takes the keyboard as it shows). A stop key among
// them stops the copy and takes none of the other keys with it.
#include <gtest/gtest.h>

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

#include "BrowserWorld.h"
#include "SlowFolderWindow.h"
#include "ViewRows.h"
#include "core/MGlobals.h"
#include "fs/CopyWND.h"
#include "fs/FileCommands.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/Time.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/TestHarness.h"

namespace {

struct Key {
    Qt::Key key;
    const char* text;
};
const Key kB{Qt::Key_B, "b"};
const Key k2{Qt::Key_2, "2"};
const Key kUp{Qt::Key_Up, ""};
const Key kDown{Qt::Key_Down, ""};
const Key kEscape{Qt::Key_Escape, "\x1B"};

enum class Into { Pane, ProgressWindow };

struct Case {
    const char* name;
    Into into;
    std::vector<Key> keys;
    const char* selected;   // the pane's selection once the keys are in, starting from a1
    bool copied;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// "b2" selects b2 and Up goes on to b1; in another order, or with a key lost, the selection ends
// elsewhere.
const Case kCases[] = {
    {"TypeSelectThenArrowInThePane", Into::Pane, {kB, k2, kUp}, "b1", true},
    {"TypeSelectThenArrowInTheProgressWindow", Into::ProgressWindow, {kB, k2, kUp}, "b1", true},
    {"EscapeAmongKeysInThePane", Into::Pane, {kB, kEscape, kDown}, "b2", false},
    {"EscapeAmongKeysInTheProgressWindow", Into::ProgressWindow, {kB, kEscape, kDown}, "b2", false},
};

const std::vector<std::string> kRows{"a1", "a2", "b1", "b2", "b3"};

std::string SelectedRows(const cFileLister& pane)
{
    std::string out;
    for (int32_t i = 0; i <= pane.ListCount(); ++i)
        if (pane.IsSelected(i)) out += (out.empty() ? "" : " ") + pane.List(i);
    return out;
}

// The keys as the window system delivers them to `target`, each pressed and let go.
void PostKeys(QObject& target, const std::vector<Key>& keys)
{
    for (const Key& k : keys)
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(&target,
                                        new QKeyEvent(type, k.key, Qt::NoModifier, QString::fromLatin1(k.text)));
}

class KeysDuringPasteTest : public BrowserWorld, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        // The keys of a type-select join however long the machine takes between them.
        fw::SetTicksForTesting([] { return 1000; });
    }
    void TearDown() override
    {
        fw::ReleaseWorker();
        fw::SetTicksForTesting(nullptr);
        MGlobals::ToPaste.Clear();
        BrowserWorld::TearDown();
    }
};

// The copy's scan waits on its worker until the keys are typed and Qt has delivered them.
TEST_P(KeysDuringPasteTest, TheKeysTakeEffectInOrderOnceTheCopyIsDone)
{
    const Case& c = GetParam();
    const std::string dest = temp / "dest";
    const std::string source = temp / "zz.txt";
    testfs::MakeDir(dest);
    for (const std::string& name : kRows) testfs::WriteFile(dest + "/" + name, name);
    testfs::WriteFile(source, "payload");

    auto w = WindowShowing(dest, dest);
    const auto pane = w->CanvFileList();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !pane->ShowsBusyWheel() && PaneRows(*pane) == kRows; }));
    ASSERT_TRUE(SelectPaneRow(*w, "a1"));
    QWindow* browser = w->host()->windowHandle();
    w->host()->activateWindow();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return QGuiApplication::focusWindow() == browser; }));
    QWidget* paneWidget = w->host()->focusWidget();
    ASSERT_TRUE(paneWidget);
    MGlobals::ToPaste.Append(FileCommands::CreateAliasRecord(Item(source)));
    MGlobals::FilesCut = false;

    bool typed = false, delivered = false, progressFocused = false;
    QElapsedTimer sinceShown;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (typed || !fw::WorkerHeld() || !CopyWND::InstanceOpen()) return;
        if (!sinceShown.isValid()) sinceShown.start();
        QWindow* progress = CopyWND::Instance()->host()->windowHandle();
        progressFocused = QGuiApplication::focusWindow() == progress;
        if (c.into == Into::ProgressWindow && !progressFocused && sinceShown.elapsed() < 10000) return;
        if (c.into == Into::ProgressWindow) PostKeys(*progress, c.keys);
        else PostKeys(*paneWidget, c.keys);
        typed = true;
        // Posted after the keys: it runs once Qt has delivered them.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                delivered = true;
                fw::ReleaseWorker();
            },
            Qt::QueuedConnection);
    });
    user.start(1);
    // The first worker step of the copy finds a free name, the second scans.
    fw::HoldWorkerAt(2);
    fw::test::KeyPress(*w, Qt::Key_V, Qt::ControlModifier);
    user.stop();
    fw::ReleaseWorker();

    EXPECT_TRUE(typed && delivered) << "the keys were typed while the copy ran";
    EXPECT_TRUE(progressFocused || c.into != Into::ProgressWindow) << "the progress window has the keyboard";
    EXPECT_FALSE(CopyWND::InstanceOpen());
    EXPECT_EQ(testfs::Exists(dest + "/zz.txt"), c.copied);
    std::vector<std::string> rowsAfter = kRows;
    if (c.copied) rowsAfter.push_back("zz.txt");
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        return PaneRows(*pane) == rowsAfter && SelectedRows(*pane) == c.selected;
    })) << "selected: "
        << SelectedRows(*pane) << "; rows: " << testing::PrintToString(PaneRows(*pane));
    w->Close();
}

INSTANTIATE_TEST_SUITE_P(Keys, KeysDuringPasteTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}   // namespace
