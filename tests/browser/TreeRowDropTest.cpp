// A file dragged from the pane onto a folder tree row and held there until the row springs
// open, with the mouse as the window system delivers it: the drag shows no rename field, no name
// changes, and the drop lands in the row's folder every time, a row whose folder is listed again
// meanwhile included, and a row that became selected as it sprang open too. Beside the rows the
// tree takes no drop and tells of no missing folder; what was selected when the drag came takes
// none either. However a drag ends, the window takes the user's clicks and keys again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BrowserWorld.h"
#include "SlowFolderWindow.h"
#include "SystemDragLoop.h"
#include "ViewRows.h"
#include "bars/Tabs.h"
#include "controls/RenameCell.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/runtime/Time.h"
#include "platform/fw/runtime/Timer.h"
#include "prefs/mPreferences.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/ModalKeys.h"
#include "support/ReadsDone.h"
#include "support/TestHarness.h"

namespace {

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

    // The window as the window system sees it: input given to it goes through Qt's delivery,
    // which hands a release to the control pressed and drops input a modal window blocks.
    QWindow* Win() const { return pane->widget()->window()->windowHandle(); }
    QPoint InWindow(QPoint inPane) const { return pane->widget()->mapTo(pane->widget()->window(), inPane); }
    QPoint PaneRowInWindow(const std::string& name) const
    {
        return InWindow(RowPoint(*pane, *pane->Item(PaneIndexOf(*pane, name)), false));
    }
    QPoint TreeRowInWindow(const std::string& path) const
    {
        return InWindow(RowPoint(*tree, *tree->Item(TreeRowOf(*tree, path)), false));
    }
    QPoint PaneNameInWindow(const std::string& name) const
    {
        return InWindow(RowPoint(*pane, *pane->Item(PaneIndexOf(*pane, name)), true));
    }
    // Below the tree's last row, where the tree takes no drop.
    QPoint BesideTreeRowsInWindow() const
    {
        const auto last = tree->Item(tree->ListCount());
        return InWindow(InPane(*tree, 30, last->y + last->Height * 3 - tree->ScrollPositionY));
    }
    // The pointer goes there with the button down and lets go.
    void LetGoAt(QPoint inWindow) const
    {
        QTest::mouseMove(Win(), inWindow);
        QTest::mouseRelease(Win(), Qt::LeftButton, {}, inWindow);
    }
    // The names of the pane's selected rows, in row order.
    std::vector<std::string> PaneSelection() const
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i <= pane->ListCount(); ++i)
            if (pane->Selected(i)) out.push_back(pane->List(i));
        return out;
    }
    // The pane shows P's entries as the disk holds them now.
    bool PaneMatchesDisk() const
    {
        std::vector<std::string> rows = PaneRows(*pane);
        std::sort(rows.begin(), rows.end());
        return Shown(*w) == p && rows == Names(p);
    }
    // Rows that show a drag resting on them.
    std::string DropHighlights() const
    {
        std::string out;
        for (const DragCanvas* view :
             {static_cast<const DragCanvas*>(pane.get()), static_cast<const DragCanvas*>(tree.get())})
            for (int32_t i = 0; i <= view->ListCount(); ++i)
                if (view->Item(i)->DropTarget) out += view->Item(i)->GetNativeFileRecord()->RecordedPath() + " ";
        return out;
    }
    // No drop runs, the pane is not listing, every read of the tree asked for so far is in.
    bool Settled() const
    {
        return !tree->DropUnderWay() && !pane->DropUnderWay() && !pane->ShowsBusyWheel() &&
               !tree->ReadingUpTo(tree->ReadsAskedFor());
    }

    // The tick count stands still until the test moves it on: two clicks on one spot make a
    // double click.
    class FrozenTicks {
    public:
        FrozenTicks() : dblTime_(MGlobals::DblTime)
        {
            MGlobals::DblTime = 30;
            fw::SetTicksForTesting([this] { return now_; });
        }
        ~FrozenTicks()
        {
            fw::SetTicksForTesting(nullptr);
            MGlobals::DblTime = dblTime_;
        }
        FrozenTicks(const FrozenTicks&) = delete;
        FrozenTicks& operator=(const FrozenTicks&) = delete;
        // Longer than a double click's two clicks may be apart.
        void PassDoubleClickTime() { now_ += MGlobals::DblTime + 1; }

    private:
        int32_t dblTime_;
        int32_t now_ = 1000;
    };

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

namespace {
// Preferences > "Select Expanded Folders" for one scope.
class SelectExpandedOn {
public:
    SelectExpandedOn() : was_(mPreferences::SelectExpanded) { mPreferences::SelectExpanded = true; }
    ~SelectExpandedOn() { mPreferences::SelectExpanded = was_; }

private:
    bool was_;
};
}   // namespace

// With "Select Expanded Folders" on, the row the drag springs open becomes selected and the pane
// shows its folder; the drop on it still lands there, the row having been selected only since
// the drag came.
TEST_F(TreeRowDropTest, WithSelectExpandedOnTheRowThatSprangOpenTakesTheDrop)
{
    SelectExpandedOn selectExpanded;
    testfs::DialogRecorder alerts;
    int n = 0;
    for (const bool heldOn : {false, true, false, true}) {
        const std::string name = "f" + std::to_string(n++) + ".txt";
        SCOPED_TRACE(name);
        // The window shows P, its row selected in the tree, and dst is closed.
        TrovexWNDTestAccess::ShowFolder(*w, fw::FolderItem::FromPath(p));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Settled() && CurrentFolderPath(*w) == p; }));
        testfs::WriteFile(p + "/" + name, "payload");
        ASSERT_TRUE(testsupport::WaitUntil([&] { return PaneIndexOf(*pane, name) >= 0; }));
        if (tree->Expanded(TreeRowOf(*tree, dst))) tree->Expanded(TreeRowOf(*tree, dst), false);
        ASSERT_TRUE(testsupport::ReadsDone(*tree));
        ASSERT_FALSE(tree->Selected(TreeRowOf(*tree, dst)));
        pane->Update();

        const QPoint press = RowPoint(*pane, *pane->Item(PaneIndexOf(*pane, name)), false);
        const QPoint onRow = RowPoint(*tree, *tree->Item(TreeRowOf(*tree, dst)), false);
        bool selectedOpen = false;
        SystemDragLoop system(*w, [&] {
            QTest::mouseMove(pane->widget(), onRow);
            EXPECT_TRUE(testsupport::WaitUntil([&] {
                const int32_t row = TreeRowOf(*tree, dst);
                return tree->Expanded(row) && tree->Selected(row) && CurrentFolderPath(*w) == dst;
            }));
            selectedOpen = tree->Selected(TreeRowOf(*tree, dst));
            if (heldOn) {
                EXPECT_TRUE(testsupport::WaitUntil([&] { return Settled(); }));
                testsupport::RunEventsFor(500);
            }
            QTest::mouseRelease(pane->widget(), Qt::LeftButton, {}, onRow);
        });
        QTest::mousePress(pane->widget(), Qt::LeftButton, {}, press);
        QTest::mouseMove(pane->widget(), press + QPoint(0, 12));
        ASSERT_TRUE(system.started);
        EXPECT_TRUE(selectedOpen) << "the row that sprang open was not selected";
        EXPECT_EQ(system.dropped, fw::kDragActionMove);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Settled(); }));
        EXPECT_TRUE(testfs::Exists(dst + "/" + name)) << "the drop did nothing";
        EXPECT_FALSE(testfs::Exists(p + "/" + name));
        EXPECT_EQ(alerts.All(), "");
    }
}

// What was selected when the drag came takes no drop, "Select Expanded Folders" on or not:
// two selected folders dragged onto one of them stay where they are.
TEST_F(TreeRowDropTest, TheSelectionDraggedOntoItselfStaysWhereItIs)
{
    for (const bool selectExpanded : {false, true}) {
        SCOPED_TRACE(selectExpanded ? "Select Expanded Folders on" : "off");
        std::optional<SelectExpandedOn> on;
        if (selectExpanded) on.emplace();
        const std::string a = selectExpanded ? "a1" : "a0", b = selectExpanded ? "b1" : "b0";
        testfs::MakeDir(p + "/" + a);
        testfs::MakeDir(p + "/" + b);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return PaneIndexOf(*pane, b) >= 0 && Settled(); }));
        testfs::DialogRecorder alerts;
        // Chosen with the mouse: a, then b with Ctrl.
        QTest::mouseClick(Win(), Qt::LeftButton, {}, PaneRowInWindow(a));
        QTest::mouseClick(Win(), Qt::LeftButton, Qt::ControlModifier, PaneRowInWindow(b));
        ASSERT_EQ(PaneSelection(), (std::vector<std::string>{a, b}));
        const QPoint onB = PaneRowInWindow(b);
        SystemDragLoop system(*w, [&] {
            QTest::mouseMove(Win(), onB);
            QTest::mouseRelease(Win(), Qt::LeftButton, {}, onB);
        });
        const QPoint press = PaneRowInWindow(a);
        QTest::mousePress(Win(), Qt::LeftButton, {}, press);
        QTest::mouseMove(Win(), press + QPoint(0, 12));
        ASSERT_TRUE(system.started);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Settled(); }));
        EXPECT_TRUE(testfs::Exists(p + "/" + a));
        EXPECT_TRUE(testfs::Exists(p + "/" + b));
        EXPECT_EQ(Names(p + "/" + b), std::vector<std::string>{});
        EXPECT_EQ(alerts.All(), "");
    }
}

// Every way a drag from the pane ends gives the window its input back: afterwards a click
// chooses a file and a key moves the choice on, no row shows a drag resting on it, and no drag
// began with no button down (the window system's would wait for a release that never comes,
// keeping every click, wheel and key of the program). The first click after the drag is a
// single click: on a folder's row it chooses the folder and opens nothing, wherever the drag's
// press ended; a double click still opens it. The mouse and keys go through Qt's delivery to
// the window, as the window system gives them.
TEST_F(TreeRowDropTest, EveryEndOfADragGivesTheWindowItsInputBack)
{
    enum class End {
        Dropped,
        DroppedInPane,
        Beside,
        Esc,
        EscOverFolder,
        OwnFolder,
        Relisted,
        Removed,
        Wheel,
        MoveBeforeRelease,
        MoveOntoNextClick,
        AlertUp
    };
    const struct Case {
        const char* what;
        End end;
        const char* next = "open-me";   // the folder the first click after the drag lands on
    } cases[] = {
        {"dropped on a folder's row", End::Dropped},
        {"dropped on a folder's row in the pane, the next click there", End::DroppedInPane, "into"},
        {"refused beside the tree's rows", End::Beside},
        {"cancelled with Esc, the button let go afterwards", End::Esc},
        {"cancelled with Esc over a folder's row, let go there, the next click there", End::EscOverFolder},
        {"dropped on the row of the file's own folder", End::OwnFolder},
        {"the pane listed again while the drag runs", End::Relisted},
        {"the dragged file gone while the drag runs", End::Removed},
        {"the wheel turned while the drag runs", End::Wheel},
        {"a move comes before the release the drag hands back", End::MoveBeforeRelease},
        {"a move onto the row clicked next comes before the release", End::MoveOntoNextClick},
        {"an alert of the drop comes before the release the drag hands back", End::AlertUp},
    };
    testfs::WriteFile(p + "/k1.txt", "k");
    testfs::WriteFile(p + "/k2.txt", "k");
    // Two clicks on one spot are a double click however long the machine takes.
    const FrozenTicks frozen;
    testfs::MakeDir(p + "/open-me");
    testfs::MakeDir(p + "/into");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "f" + std::to_string(n) + ".txt", added = "zz" + std::to_string(n++);
        if (!testfs::Exists(dst)) testfs::MakeDir(dst);
        testfs::WriteFile(p + "/" + name, "payload");
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            return Settled() && PaneIndexOf(*pane, name) >= 0 && PaneIndexOf(*pane, "open-me") >= 0 &&
                   TreeRowOf(*tree, dst) >= 0;
        }));
        // Any alert is a real box, read and answered with Return by the user.
        std::string alerts;
        testsupport::ModalWatch user([&](QWidget& box) {
            for (const QLabel* label : box.findChildren<QLabel*>()) alerts += label->text().toStdString() + "\n";
            testsupport::KeyToWindow(*box.windowHandle(), Qt::Key_Return);
        });

        const QPoint press = PaneRowInWindow(name), onDst = TreeRowInWindow(dst), onOwn = TreeRowInWindow(p);
        const QPoint onOpenMe = PaneRowInWindow("open-me"), onInto = PaneRowInWindow("into");
        // Over the pane, far enough from where the drag began to begin another.
        const QPoint away = PaneRowInWindow("k2.txt") + QPoint(60, 0);
        const QPoint beside = BesideTreeRowsInWindow();
        SystemDragLoop system(*w, [&] {
            switch (c.end) {
            case End::Dropped:
                LetGoAt(onDst);
                break;
            case End::DroppedInPane:
                LetGoAt(onInto);
                break;
            case End::Beside:
                LetGoAt(beside);
                break;
            case End::Esc:
            case End::EscOverFolder:
                QTest::mouseMove(Win(), onDst);
                QTest::keyClick(Win(), Qt::Key_Escape);
                break;
            case End::OwnFolder:
                LetGoAt(onOwn);
                break;
            case End::MoveBeforeRelease:
                // The move comes with the release, before the drag's loop has handed it back.
                LetGoAt(onOwn);
                QTest::mouseMove(Win(), away);
                break;
            case End::MoveOntoNextClick:
                LetGoAt(onOwn);
                QTest::mouseMove(Win(), onOpenMe);
                break;
            case End::Relisted:
                QTest::mouseMove(Win(), onDst);
                testfs::MakeDir(p + "/" + added);
                EXPECT_TRUE(testsupport::WaitUntil([&] { return PaneIndexOf(*pane, added) >= 0; }));
                QTest::mouseRelease(Win(), Qt::LeftButton, {}, onDst);
                break;
            case End::Removed:
                QTest::mouseMove(Win(), onDst);
                std::filesystem::remove(p + "/" + name);
                EXPECT_TRUE(testsupport::WaitUntil([&] { return PaneIndexOf(*pane, name) < 0; }));
                QTest::mouseRelease(Win(), Qt::LeftButton, {}, onDst);
                break;
            case End::Wheel: {
                QTest::mouseMove(Win(), onOwn);
                QWheelEvent wheel(QPointF(onOwn), QPointF(Win()->mapToGlobal(onOwn)), {}, QPoint(0, -120),
                                  Qt::LeftButton, {}, Qt::NoScrollPhase, false);
                QApplication::sendEvent(Win(), &wheel);
                QTest::mouseRelease(Win(), Qt::LeftButton, {}, onOwn);
                break;
            }
            case End::AlertUp:
                // The folder goes as the button goes up: the drop finds it gone and says so.
                QTest::mouseMove(Win(), onDst);
                ASSERT_EQ(testfs::RunProgram({"rm", "-r", dst}), 0);
                QTest::mouseRelease(Win(), Qt::LeftButton, {}, onDst);
                break;
            }
        });
        // The drag begins where the button is let go after Esc: a release there begins no other.
        const QPoint begun = c.end == End::EscOverFolder ? onOpenMe : press + QPoint(0, 12);
        QTest::mousePress(Win(), Qt::LeftButton, {}, press);
        QTest::mouseMove(Win(), begun);
        ASSERT_TRUE(system.started);
        if (c.end == End::Esc || c.end == End::EscOverFolder) {
            EXPECT_TRUE(system.cancelled);
            QTest::mouseRelease(Win(), Qt::LeftButton, {}, begun);
        }
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Settled(); }));
        if (c.end == End::AlertUp) {
            ASSERT_TRUE(user.Acted()) << "no alert box came up";
            EXPECT_NE(alerts.find("Destination folder not found"), std::string::npos) << alerts;
            QTest::mouseMove(Win(), away);
            EXPECT_TRUE(testsupport::WaitUntil([&] { return Settled(); }));
        } else {
            EXPECT_EQ(alerts, "");
        }

        EXPECT_EQ(system.withoutButton, 0) << "a drag began with no button down";
        EXPECT_FALSE(system.Holding());
        EXPECT_EQ(DropHighlights(), "");
        EXPECT_EQ(fw::DragCursorShown(), nullptr);
        // The pane has taken in what the drag changed in its folder: the rows stay where they are.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Settled() && PaneMatchesDisk(); }))
            << testing::PrintToString(PaneRows(*pane));
        {
            QTest::mouseClick(Win(), Qt::LeftButton, {}, PaneRowInWindow(c.next));
            EXPECT_TRUE(testsupport::WaitUntil([&] { return Settled(); }));
            EXPECT_EQ(Shown(*w), p) << "a single click opened the folder";
            EXPECT_EQ(PaneSelection(), std::vector<std::string>{c.next}) << "the click did not reach the pane";
            QTest::mouseClick(Win(), Qt::LeftButton, {}, PaneRowInWindow("k1.txt"));
            EXPECT_EQ(PaneSelection(), std::vector<std::string>{"k1.txt"}) << "the click did not reach the pane";
            QTest::keyClick(Win(), Qt::Key_Down);
            EXPECT_EQ(PaneSelection(), std::vector<std::string>{"k2.txt"}) << "the key did not reach the pane";
            const QPoint open = PaneRowInWindow(c.next);
            QTest::mouseClick(Win(), Qt::LeftButton, {}, open);
            QTest::mouseClick(Win(), Qt::LeftButton, {}, open);
            EXPECT_TRUE(testsupport::WaitUntil([&] { return Shown(*w) == p + "/" + c.next && Settled(); }))
                << "a double click did not open the folder: " << Shown(*w) << " " << Settled();
        }
        // Back in P, with its row open in the tree again for the next drag.
        w->_MGoBack_Action();
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            return Shown(*w) == p && Settled() && PaneIndexOf(*pane, "open-me") >= 0 && TreeRowOf(*tree, p) >= 0;
        }));
        tree->Expanded(TreeRowOf(*tree, p), true);
        // A drag begun without a button waits for Esc: the next case starts from a free window.
        if (system.Holding()) QTest::keyClick(Win(), Qt::Key_Escape);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Settled(); }));
    }
}

// However a drag ends, in whichever view it lands, and whether or not the release that ends it
// comes back to the window, the user's next click is a first click: a double click on a folder
// of the pane opens it, at once on the spot where the drag was let go or after the pointer has
// wandered, and leaves no rename field open or waiting to open. Beside it, the ordinary paths:
// a double click with no drag before it opens the folder, a slow second click on a chosen name
// opens the rename field, and a double click with Ctrl opens the folder in a new tab with no
// rename field. The mouse goes through Qt's delivery to the window.
TEST_F(TreeRowDropTest, ADoubleClickAfterEveryEndOfADragOpensTheFolder)
{
    enum class From { NoDrag, PaneFile, TreeRow };
    enum class End { OnFolderName, InPaneSpace, OnTreeRow, Beside, Esc, Outside };
    const struct Case {
        const char* what;
        From from;
        End end;
        bool releaseHandedBack;   // the release that ends the drag comes back to the window
        bool wandered;            // the pointer moves away before the double click
    } cases[] = {
        {"no drag before it", From::NoDrag, End::OnFolderName, true, false},
        {"a file dropped on the folder's name, its release handed back", From::PaneFile, End::OnFolderName, true,
         false},
        {"a file dropped on the folder's name, its release gone", From::PaneFile, End::OnFolderName, false, false},
        {"a file dropped on the folder's name, its release gone, the pointer wandered", From::PaneFile,
         End::OnFolderName, false, true},
        {"the tree's row dropped on the folder's name", From::TreeRow, End::OnFolderName, true, false},
        {"the tree's row dropped on the folder's name, its release gone", From::TreeRow, End::OnFolderName, false,
         false},
        {"the tree's row let go in the pane's empty space", From::TreeRow, End::InPaneSpace, true, false},
        {"the tree's row let go in the pane's empty space, its release gone", From::TreeRow, End::InPaneSpace, false,
         false},
        {"the tree's row let go in the pane's empty space, the pointer wandered", From::TreeRow, End::InPaneSpace,
         false, true},
        {"a file dropped on a tree row", From::PaneFile, End::OnTreeRow, false, false},
        {"a file dropped on a tree row, the pointer wandered", From::PaneFile, End::OnTreeRow, false, true},
        {"a file refused beside the tree's rows", From::PaneFile, End::Beside, false, false},
        {"cancelled with Esc over the folder's name, let go there", From::PaneFile, End::Esc, true, false},
        {"cancelled with Esc, the pointer wandered", From::PaneFile, End::Esc, true, true},
        {"a file let go outside the window", From::PaneFile, End::Outside, false, false},
        {"a file let go outside the window, the pointer wandered", From::PaneFile, End::Outside, false, true},
    };
    FrozenTicks ticks;
    testfs::MakeDir(p + "/open-me");
    const auto field = w->EditableCell1();
    const auto renameDelay = w->EditCellTimer();
    // Below the pane's last row.
    const auto paneSpace = [&] {
        const auto last = pane->Item(pane->ListCount());
        const int32_t y = last->y + last->Height * 2 - pane->ScrollPositionY;
        EXPECT_LT(y, pane->Height) << "the pane has no empty space";
        return InWindow(InPane(*pane, 30, y));
    };
    // A rename field left open is done with as a user does: a click in the pane elsewhere.
    const auto closeField = [&] {
        if (!field->Visible()) return;
        QTest::mouseClick(Win(), Qt::LeftButton, {}, paneSpace());
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !field->Visible(); }));
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // After the folder's row: the rows above it stay where they are when the file goes.
        const std::string name = "z" + std::to_string(n++) + ".txt";
        testfs::WriteFile(p + "/" + name, "payload");
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            return Settled() && PaneIndexOf(*pane, name) >= 0 && PaneIndexOf(*pane, "open-me") >= 0 &&
                   TreeRowOf(*tree, dst) >= 0 && TreeRowOf(*tree, p) >= 0;
        }));
        ticks.PassDoubleClickTime();
        std::string alerts;
        testsupport::ModalWatch user([&](QWidget& box) {
            for (const QLabel* label : box.findChildren<QLabel*>()) alerts += label->text().toStdString() + "\n";
            testsupport::KeyToWindow(*box.windowHandle(), Qt::Key_Return);
        });

        const QPoint onName = PaneNameInWindow("open-me");
        const QPoint press = c.from == From::TreeRow ? TreeRowInWindow(p) : PaneRowInWindow(name);
        const QPoint inSpace = paneSpace();
        const QPoint beside = BesideTreeRowsInWindow();
        const QPoint outside(Win()->width() + 40, 60);
        const QPoint away = PaneRowInWindow(name) + QPoint(60, 0);
        SystemDragLoop system(*w, [&] {
            switch (c.end) {
            case End::OnFolderName:
                LetGoAt(onName);
                break;
            case End::InPaneSpace:
                LetGoAt(inSpace);
                break;
            case End::OnTreeRow:
                LetGoAt(TreeRowInWindow(dst));
                break;
            case End::Beside:
                LetGoAt(beside);
                break;
            case End::Esc:
                QTest::keyClick(Win(), Qt::Key_Escape);
                break;
            case End::Outside:
                LetGoAt(outside);
                break;
            }
        });
        system.releaseHandedBack = c.releaseHandedBack;
        if (c.from != From::NoDrag) {
            // Esc is pressed over the folder's name, where the drag begins, and the button is let
            // go there.
            const QPoint begun = c.end == End::Esc ? onName : press + QPoint(0, 12);
            QTest::mousePress(Win(), Qt::LeftButton, {}, press);
            QTest::mouseMove(Win(), begun);
            ASSERT_TRUE(system.started);
            if (c.end == End::Esc) {
                EXPECT_TRUE(system.cancelled);
                QTest::mouseRelease(Win(), Qt::LeftButton, {}, begun);
            }
            EXPECT_TRUE(testsupport::WaitUntil([&] { return Settled(); }));
            EXPECT_FALSE(system.Holding());
        }
        EXPECT_EQ(alerts, "");
        if (c.wandered) {
            QTest::mouseMove(Win(), away);
            EXPECT_TRUE(testsupport::WaitUntil([&] { return Settled(); }));
        }

        // The folder's name is where it was: a double click without a move lands where the drag
        // was let go, as the window system delivers it (Qt's double-click event after the second
        // press).
        ASSERT_EQ(PaneNameInWindow("open-me"), onName);
        QTest::mouseDClick(Win(), Qt::LeftButton, {}, onName);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Shown(*w) == p + "/open-me" && Settled(); }))
            << "the double click did not open the folder: " << Shown(*w);
        EXPECT_FALSE(field->Visible()) << "a rename field is open";
        EXPECT_EQ(renameDelay->Mode(), fw::Timer::ModeOff) << "a rename field is waiting to open";

        // Back in P, its row open in the tree, with no field left over for the next case.
        closeField();
        renameDelay->Mode = fw::Timer::ModeOff;
        if (Shown(*w) != p) w->_MGoBack_Action();
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            return Shown(*w) == p && Settled() && PaneIndexOf(*pane, "open-me") >= 0 && TreeRowOf(*tree, p) >= 0;
        }));
        tree->Expanded(TreeRowOf(*tree, p), true);
        if (system.Holding()) QTest::keyClick(Win(), Qt::Key_Escape);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Settled(); }));
    }

    // A click on the folder's name chooses it; a second one there, slower than a double click,
    // opens the rename field on it and opens nothing.
    ticks.PassDoubleClickTime();
    QTest::mouseClick(Win(), Qt::LeftButton, {}, paneSpace());
    ASSERT_EQ(PaneSelection(), std::vector<std::string>{});
    ticks.PassDoubleClickTime();
    const QPoint onName = PaneNameInWindow("open-me");
    QTest::mouseClick(Win(), Qt::LeftButton, {}, onName);
    EXPECT_EQ(PaneSelection(), std::vector<std::string>{"open-me"});
    EXPECT_EQ(renameDelay->Mode(), fw::Timer::ModeOff) << "a click choosing a name readies a rename";
    ticks.PassDoubleClickTime();
    QTest::mouseClick(Win(), Qt::LeftButton, {}, onName);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return field->Visible(); })) << "no rename field opened";
    EXPECT_EQ(field->Text(), "open-me");
    EXPECT_EQ(Shown(*w), p);
    closeField();

    // A double click with Ctrl on the folder's name opens it in a new tab, and leaves no rename
    // field open or waiting to open there.
    ticks.PassDoubleClickTime();
    ASSERT_EQ(PaneSelection(), std::vector<std::string>{});
    const int32_t tabs = w->TabBar()->TabCount();
    QTest::mouseDClick(Win(), Qt::LeftButton, Qt::ControlModifier, onName);
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        return w->TabBar()->TabCount() == tabs + 1 && Shown(*w) == p + "/open-me" && Settled();
    })) << "no tab opened on the folder: "
        << Shown(*w);
    EXPECT_FALSE(field->Visible()) << "a rename field is open";
    EXPECT_EQ(renameDelay->Mode(), fw::Timer::ModeOff) << "a rename field is waiting to open";
}
