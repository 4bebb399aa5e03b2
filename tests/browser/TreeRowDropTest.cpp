// A file dragged from the pane onto a folder tree row and held there until the row springs
// open, with the mouse as the window system delivers it: the drag shows no rename field, no name
// changes, and the drop lands in the row's folder every time, a row whose folder is listed again
// meanwhile included. Beside the rows the tree takes no drop and tells of no missing folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BrowserWorld.h"
#include "SlowFolderWindow.h"
#include "ViewRows.h"
#include "controls/RenameCell.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/runtime/Timer.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/ReadsDone.h"
#include "support/TestHarness.h"

namespace {

// The window system's side of a drag the program starts, as a drag manager plays it: while the
// drag runs, the pointer's moves and its release, as Qt delivers them, go to the drag and not to
// the controls; a move takes the drag over the control under the pointer, the release drops it
// there. Once the drag is over, the release goes on to the control pressed, as Qt hands it back
// after its own drag loop. `user` moves the pointer, rests and lets go while the drag runs.
class SystemDragLoop : public QObject {
public:
    SystemDragLoop(TrovexWND& w, std::function<void()> user) : w_(w), user_(std::move(user))
    {
        previous_ = fw::DragItem::SetDragRunnerForTesting([this](fw::DragItem& drag) { return Run(drag); });
    }
    ~SystemDragLoop() override { fw::DragItem::SetDragRunnerForTesting(previous_); }

    bool started = false;   // the program started a drag
    int32_t dropped = fw::kDragActionDefault;

protected:
    bool eventFilter(QObject* target, QEvent* e) override
    {
        if (!session_) return false;
        switch (e->type()) {
        case QEvent::MouseMove: {
            const QPoint at = w_.content()->mapFromGlobal(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
            session_->MoveTo(at.x(), at.y());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            // Dropped where the last move left the drag, with no move of its own.
            const auto* release = static_cast<QMouseEvent*>(e);
            dropped = session_->Drop();
            session_.reset();
            releaseTo_ = qobject_cast<QWidget*>(target);
            release_.reset(release->clone());
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        default:
            return false;
        }
    }

private:
    int32_t Run(fw::DragItem& drag)
    {
        started = true;
        session_ = std::make_unique<fw::test::DragSession>(w_, drag.shared_from_this(), fw::kDragActionDefault);
        qApp->installEventFilter(this);
        user_();
        qApp->removeEventFilter(this);
        session_.reset();
        if (releaseTo_ && release_) QCoreApplication::postEvent(releaseTo_, release_.release());
        return dropped;
    }

    TrovexWND& w_;
    std::function<void()> user_;
    fw::DragItem::DragRunner previous_;
    std::unique_ptr<fw::test::DragSession> session_;
    QPointer<QWidget> releaseTo_;
    std::unique_ptr<QMouseEvent> release_;
};

class TreeRowDropTest : public BrowserWorld {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        p = temp / "P";
        dst = p + "/dst";
        for (const std::string& d : {p, dst, dst + "/inner"}) testfs::MakeDir(d);
        w = WindowShowing(p, p);
        pane = w->CanvFileList();
        tree = w->List1();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !pane->ShowsBusyWheel(); }));
    }
    void TearDown() override
    {
        if (w) w->Close();
        w = nullptr;
        BrowserWorld::TearDown();
    }

    // A view's point (its own coordinates) as the pane's widget sees it: the mouse goes there,
    // as a window system delivers it to the control that took the press.
    QPoint InPane(const DragCanvas& view, int32_t x, int32_t y) const
    {
        return pane->widget()->mapFrom(w->content(), QPoint(view.Left + x, view.Top + y));
    }
    // Within the row, on its name when `onName`.
    QPoint RowPoint(const DragCanvas& view, const DragPic& row, bool onName) const
    {
        const cRect text = const_cast<DragPic&>(row).GetTextRect();
        const int32_t x = onName ? row.x + text.Left + 3 : row.x + 30;
        return InPane(view, x - view.ScrollPositionX, row.y - view.ScrollPositionY + row.Height / 2);
    }
    std::vector<std::string> Names(const std::string& folder) const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string p, dst;
    fw::Ref<TrovexWND> w;
    fw::Ref<cFileLister> pane;
    fw::Ref<cFolderLister> tree;
};

}   // namespace

TEST_F(TreeRowDropTest, AFileHeldOnATreeRowUntilItSpringsOpenIsDroppedThereEveryTime)
{
    struct Case {
        const char* what;
        bool onSelectedName;   // the press is on the name of the file selected already (a slow click)
        bool heldOn;           // the pointer rests a while longer once the row is open
        bool relisted;         // the row's folder is listed again while the drag rests there
    } cases[] = {
        {"let go as the row springs open", false, false, false},
        {"pressed on the name of the selected file", true, false, false},
        {"held on once the row is open", false, true, false},
        {"the row's folder listed again meanwhile", false, false, true},
    };
    testfs::DialogRecorder alerts;
    const auto field = w->EditableCell1();
    const auto renameDelay = w->EditCellTimer();
    int n = 0;
    for (int round = 0; round < 5; ++round) {
        for (const Case& c : cases) {
            const std::string name = "f" + std::to_string(n) + ".txt", added = "zz" + std::to_string(n++);
            SCOPED_TRACE(std::string(c.what) + ", " + name);
            testfs::WriteFile(p + "/" + name, "payload");
            ASSERT_TRUE(testsupport::WaitUntil([&] { return PaneIndexOf(*pane, name) >= 0; }));
            const int32_t row = TreeRowOf(*tree, dst);
            ASSERT_GE(row, 0);
            if (tree->Expanded(row)) tree->Expanded(row, false);
            ASSERT_TRUE(testsupport::ReadsDone(*tree));
            pane->Update();
            // What the folders hold once the file went, and nothing else changed.
            std::vector<std::string> inP = Names(p), inDst = Names(dst);
            inP.erase(std::find(inP.begin(), inP.end(), name));
            if (c.relisted) inP.push_back(added);
            inDst.push_back(name);
            std::sort(inP.begin(), inP.end());
            std::sort(inDst.begin(), inDst.end());

            if (c.onSelectedName) {
                ASSERT_TRUE(SelectPaneRow(*w, name));
            }
            const QPoint press = RowPoint(*pane, *pane->Item(PaneIndexOf(*pane, name)), c.onSelectedName);
            const QPoint onRow = RowPoint(*tree, *tree->Item(row), false);
            bool fieldShown = false;
            SystemDragLoop system(*w, [&] {
                QTest::mouseMove(pane->widget(), onRow);
                // Resting on the row: the program's own timers repeat the drag-over and spring
                // the row open.
                EXPECT_TRUE(testsupport::WaitUntil([&] {
                    fieldShown = fieldShown || field->Visible();
                    return tree->Expanded(TreeRowOf(*tree, dst));
                }));
                if (c.heldOn) {
                    EXPECT_TRUE(testsupport::ReadsDone(*tree));
                    testsupport::RunEventsFor(1500);
                }
                if (c.relisted) {
                    testfs::MakeDir(p + "/" + added);
                    EXPECT_TRUE(testsupport::WaitUntil([&] {
                        return TreeRows(*tree).find(added) != std::string::npos;
                    })) << TreeRows(*tree);
                }
                fieldShown = fieldShown || field->Visible();
                QTest::mouseRelease(pane->widget(), Qt::LeftButton, {}, onRow);
            });
            QTest::mousePress(pane->widget(), Qt::LeftButton, {}, press);
            if (c.onSelectedName) {
                EXPECT_NE(renameDelay->Mode(), fw::Timer::ModeOff) << "the press armed no rename";
            }
            QTest::mouseMove(pane->widget(), press + QPoint(0, 12));
            ASSERT_TRUE(system.started);
            EXPECT_EQ(system.dropped, fw::kDragActionMove);
            EXPECT_TRUE(testsupport::WaitUntil([&] { return !tree->DropUnderWay() && !pane->DropUnderWay(); }));
            EXPECT_TRUE(testsupport::WaitUntil([&] { return Names(dst) == inDst; })) << alerts.All();
            EXPECT_EQ(Names(p), inP);
            EXPECT_EQ(alerts.All(), "");
            EXPECT_FALSE(fieldShown) << "a rename field showed during the drag";
            EXPECT_FALSE(field->Visible());
            EXPECT_EQ(renameDelay->Mode(), fw::Timer::ModeOff) << "a rename is waiting to start";
            alerts.texts.clear();
        }
    }
}

// Beside the rows there is no folder to drop into: the tree refuses the drag there, and a drop
// moves nothing and tells of no missing folder.
TEST_F(TreeRowDropTest, BesideTheRowsTheTreeTakesNoDrop)
{
    testfs::WriteFile(p + "/f.txt", "payload");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return PaneIndexOf(*pane, "f.txt") >= 0; }));
    testfs::DialogRecorder alerts;
    const auto last = tree->Item(tree->ListCount());
    const QPoint below = InPane(*tree, 30, last->y + last->Height * 3 - tree->ScrollPositionY);
    SystemDragLoop system(*w, [&] {
        QTest::mouseMove(pane->widget(), below);
        testsupport::RunEventsFor(300);
        QTest::mouseRelease(pane->widget(), Qt::LeftButton, {}, below);
    });
    const QPoint press = RowPoint(*pane, *pane->Item(PaneIndexOf(*pane, "f.txt")), false);
    QTest::mousePress(pane->widget(), Qt::LeftButton, {}, press);
    QTest::mouseMove(pane->widget(), press + QPoint(0, 12));
    ASSERT_TRUE(system.started);
    EXPECT_EQ(system.dropped, fw::kDragActionDefault);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !tree->DropUnderWay(); }));
    EXPECT_TRUE(testfs::Exists(p + "/f.txt"));
    EXPECT_EQ(alerts.All(), "");
}
