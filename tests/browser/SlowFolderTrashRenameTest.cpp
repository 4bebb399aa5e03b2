// Trashing, deleting and renaming in place a folder whose disk does not answer: with every status
// read of the folder held (a network mount that stopped answering), the window reads nothing of
// it on its own thread, goes on painting, keeps the keys typed meanwhile, and once the disk
// answers the folder is in the Trash, deleted, handed to the delete window or renamed to exactly
// what was typed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <string>
#include <vector>

#include "BrowserWorld.h"
#include "PaintCount.h"
#include "SlowFolderPlace.h"
#include "ViewRows.h"
#include "browser/BrowserHostImpl.h"
#include "controls/RenameCell.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/finder/Trash.h"
#include "platform/fw/gui/CommandKeys.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Window.h"
#include "prefs/mPreferences.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/RecordingHost.h"
#include "support/StatWatch.h"
#include "support/TestHarness.h"

namespace {

class SlowFolderTrashRenameTest : public BrowserWorld {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        mPreferences::SelectExpanded = false;
        mPreferences::SingleClickBrowsing = false;
        // The desktop's keys for the Trash and for renaming, as the application sets them.
        fw::SetCommandKeys(
            {{QKeyCombination(Qt::Key_Delete), {"FileMoveToTrash"}}, {QKeyCombination(Qt::Key_F2), {"RenameInPlace"}}});
        previous_ = fw::SetDialogAnswererForTesting([this](const fw::DialogRequest& r) {
            asked.push_back(r.text);
            return fw::DialogAnswer{};   // the default button
        });
    }
    void TearDown() override
    {
        fw::SetDialogAnswererForTesting(previous_);
        fw::SetCommandKeys({});
        BrowserWorld::TearDown();
    }

    std::vector<std::string> asked;

private:
    fw::DialogAnswerer previous_;
};

enum class Row { Pane, Tree, PaneWithB };
enum class After { Trashed, Deleted, HandedOn, Renamed };

struct Case {
    const char* what;
    Row selected;
    // Starts a rename (nil: none): the field is then typed into while the disk holds the folder.
    std::function<void(TrovexWND&)> open;
    // The command that waits on the disk.
    std::function<void(TrovexWND&)> command;
    After after;
};

void Select(TrovexWND& w, Row row, const SlowFolderPlace& world)
{
    if (row == Row::Tree) {
        const auto tree = w.List1();
        tree->SetFocus();
        const auto item = tree->Item(TreeRowOf(*tree, world.slow));
        ASSERT_TRUE(item);
        tree->RemoveAllSelections();
        tree->SelectFile(item, true);
        tree->ListIndex(item->SortOrder);
        return;
    }
    const auto pane = w.CanvFileList();
    pane->SetFocus();
    pane->RemoveAllSelections();
    const auto item = pane->Item(PaneIndexOf(*pane, "slow"));
    ASSERT_TRUE(item);
    pane->SelectFile(item, true);
    pane->ListIndex(item->SortOrder);
    if (row == Row::PaneWithB) pane->SelectFile(pane->Item(PaneIndexOf(*pane, "b")), true);
}

// A key as the window system delivers it: to whatever has the focus when it arrives.
void PostToWindow(TrovexWND& w, int key, const QString& text)
{
    QWindow* window = w.host()->windowHandle();
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

void TypeIntoWindow(TrovexWND& w, const std::string& text)
{
    for (const char c : text) PostToWindow(w, QChar(c).toUpper().unicode(), QString(QChar(c)));
}

// A press and release on the name of the pane's row `name`.
void ClickName(TrovexWND& w, const std::string& name)
{
    const auto pane = w.CanvFileList();
    const auto item = pane->Item(PaneIndexOf(*pane, name));
    const cRect r = item->GetTextRect();
    const int32_t x = pane->Left + item->x + r.Left - pane->ScrollPositionX + 3;
    const int32_t y = pane->Top + item->y + r.Top + r.Height / 2 - pane->ScrollPositionY;
    fw::test::MouseDown(w, x, y);
    fw::test::MouseUp(w, x, y);
}

// `path` is `folder` or an item below it.
bool Below(const std::string& path, const std::string& folder)
{
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

// Whether the Trash holds the item that was at `path`, with what was inside it.
bool InTrash(const std::string& trash, const std::string& path)
{
    for (const auto& [name, node] : testfs::Snap(trash + "/info")) {
        if (name.empty()) continue;
        const std::string info = testfs::ReadFile(trash + "/info/" + name);
        if (info.find("Path=" + finder::EncodeTrashPath(path) + "\n") == std::string::npos) continue;
        const std::string stem = name.substr(0, name.size() - std::string(".trashinfo").size());
        return testfs::Exists(trash + "/files/" + stem + "/x");
    }
    return false;
}

}   // namespace

TEST_F(SlowFolderTrashRenameTest, AFolderWhoseDiskDoesNotAnswerIsTrashedDeletedAndRenamedOnWorkers)
{
    using testsupport::OpenerCall;
    testsupport::RecordingOpeners<BrowserHostImpl> host;
    const std::string typed = "renamed it";
    const auto deleteKey = [](TrovexWND& w) { fw::test::KeyPress(w, Qt::Key_Delete); };
    const auto permanentlyDelete = [](TrovexWND& w) { w.RunMenuHandler("ToolsPermanentlyDelete", -1); };
    // Return ends the rename; the field's loss of the focus commits it.
    const auto commit = [](TrovexWND& w) { fw::test::KeyPress(w, Qt::Key_Return); };
    const Case cases[] = {
        {"the Trash key on its pane row", Row::Pane, nullptr, deleteKey, After::Trashed},
        {"the Trash key on its tree row", Row::Tree, nullptr, deleteKey, After::Trashed},
        {"Permanently Delete on its pane row", Row::Pane, nullptr, permanentlyDelete, After::Deleted},
        {"Permanently Delete on its tree row", Row::Tree, nullptr, permanentlyDelete, After::Deleted},
        {"Permanently Delete on it and another", Row::PaneWithB, nullptr, permanentlyDelete, After::HandedOn},
        {"F2 on its pane row", Row::Pane, [](TrovexWND& w) { fw::test::KeyPress(w, Qt::Key_F2); }, commit,
         After::Renamed},
        {"Return on its tree row", Row::Tree, [](TrovexWND& w) { fw::test::KeyPress(w, Qt::Key_Return); }, commit,
         After::Renamed},
        {"a slow click on its selected pane row's name", Row::Pane, [](TrovexWND& w) { ClickName(w, "slow"); }, commit,
         After::Renamed},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SlowFolderPlace world(temp / ("case" + std::to_string(n++)));
        auto w = NewWindow();
        w->Show();
        const auto tree = w->List1();
        const auto pane = w->CanvFileList();
        const auto cell = w->EditableCell1();
        ASSERT_TRUE(ShowPlace(*w, world, world.p));
        ASSERT_EQ(PaneRows(*pane), (std::vector<std::string>{"b", "slow"}));
        Select(*w, c.selected, world);
        asked.clear();
        host.calls.clear();

        bool seen = false, painted = false;
        std::vector<std::string> windowReads;
        {
            PaintCount paints(pane->widget());
            testsupport::StatWatch watch(world.slow);
            if (c.open) {
                c.open(*w);
                // The field is there at once (after the slow click's delay), with nothing read of
                // the item, and what is typed into it arrives, in order.
                ASSERT_TRUE(testsupport::WaitUntil([&] { return cell->Visible() && cell->HasFocus(); }));
                TypeIntoWindow(*w, typed);
                EXPECT_TRUE(testsupport::WaitUntil([&] { return cell->Text() == typed; })) << cell->Text();
            }
            bool commandBegun = false;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (seen || !commandBegun || !watch.Holding()) return;
                seen = true;
                poll.stop();
                // While a worker waits on the disk the window paints, and a key typed now is
                // kept for afterwards.
                paints.painted = 0;
                pane->widget()->update();
                painted = testsupport::WaitUntil([&] { return paints.painted > 0; });
                pane->KeyPressed = false;
                tree->KeyPressed = false;
                PostToWindow(*w, Qt::Key_Space, " ");
                watch.LetGo();
            });
            poll.start(1);
            commandBegun = true;
            c.command(*w);
            EXPECT_TRUE(seen) << "the command did not wait for the disk on a worker";
            windowReads = watch.OnWindowThread();
        }
        for (const std::string& path : windowReads)
            EXPECT_FALSE(Below(path, world.slow)) << "the window's thread read " << path;
        EXPECT_TRUE(painted) << "the window did not paint";
        // A deletion's own progress takes what is typed while it runs, as its window would.
        if (c.after != After::Deleted) {
            EXPECT_TRUE(testsupport::WaitUntil([&] { return pane->KeyPressed || tree->KeyPressed; }))
                << "the key typed meanwhile was lost";
        }

        switch (c.after) {
        case After::Trashed:
            EXPECT_TRUE(InTrash(DataPath() + "/Trash", world.slow));
            EXPECT_FALSE(testfs::Exists(world.slow));
            EXPECT_TRUE(asked.empty()) << asked.front();
            break;
        case After::Deleted:
            EXPECT_FALSE(testfs::Exists(world.slow));
            EXPECT_EQ(asked.size(), 1u);
            break;
        case After::HandedOn:
            EXPECT_TRUE(testfs::Exists(world.slow + "/x"));
            EXPECT_EQ(host.calls, (std::vector<OpenerCall>{{"deleteWindow", {"slow", "b"}, 0, w.get()}}));
            break;
        case After::Renamed:
            EXPECT_TRUE(testfs::Exists(world.p + "/" + typed + "/x"));
            EXPECT_FALSE(testfs::Exists(world.slow));
            EXPECT_FALSE(cell->Visible());
            EXPECT_TRUE(asked.empty()) << asked.front();
            break;
        }
        const std::vector<std::string> rows = c.after == After::Renamed    ? std::vector<std::string>{"b", typed}
                                              : c.after == After::HandedOn ? std::vector<std::string>{"b", "slow"}
                                                                           : std::vector<std::string>{"b"};
        EXPECT_TRUE(testsupport::WaitUntil([&] { return PaneRows(*pane) == rows; }));
        w->Close();
    }
}
