// An open folder of the tree moved into another folder, by a drag of its row onto that folder's
// row with the mouse as the window system delivers it, by a cut and a paste with the keys, or
// from a shell: where the folder it went into is open, its row shows there open, with the
// folders that were open below it open again and the folder chosen below it chosen again,
// whichever of the two folders' reads comes in first; where that folder is closed nothing shows
// below it, and opening it shows the folder as it was. The folder the window shows, moved so,
// has its tree opened down to it where it went, its row chosen and in view, the focus left where
// it was.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMainWindow>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "Access.h"
#include "BrowserWorld.h"
#include "SlowFolderWindow.h"
#include "SystemDragLoop.h"
#include "ViewRows.h"
#include "bars/PathField.h"
#include "core/Appearance.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fileview/model/DragPic.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/Time.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/HeldListing.h"
#include "support/ReadsDone.h"
#include "support/StatWatch.h"
#include "support/TestHarness.h"

namespace {

// The ways the user moves the folder.
enum class Way { Dragged, CutAndPasted, Shell };

// Each case has a folder P of its own, holding k (s with deep in it, and t) and n (m in it), and
// a window that shows P/k/s: in its tree P, k and s are open and s is chosen, and n is open too
// unless the case closes it.
class TreeMovedFolderTest : public BrowserWorld {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        // The clock moves only between the user's clicks: two clicks are never a double click.
        fw::SetTicksForTesting([this] { return now_; });
        MGlobals::ToPaste.Clear();
        MGlobals::FilesCut = false;
    }
    void TearDown() override
    {
        Close();
        MGlobals::ToPaste.Clear();
        MGlobals::FilesCut = false;
        fw::SetTicksForTesting(nullptr);
        BrowserWorld::TearDown();
    }

    // A new P and a window on it, as the fixture says; False when it is not so.
    bool Open(bool nOpen)
    {
        Close();
        p = temp / ("P" + std::to_string(places_++));
        for (const std::string& d : {p, p + "/k", p + "/k/s", p + "/k/s/deep", p + "/k/t", p + "/n", p + "/n/m"})
            testfs::MakeDir(d);
        w = WindowShowing(p, p + "/k/s");
        tree = w->List1();
        w->host()->activateWindow();
        if (!testsupport::WaitUntil([&] { return QGuiApplication::focusWindow() == Win(); })) return false;
        if (nOpen) tree->Expanded(TreeRowOf(*tree, p + "/n"), true);
        if (!testsupport::WaitUntil([&] { return Settled(); })) return false;
        return OpenRows() ==
               std::string("P") + std::to_string(places_ - 1) + "+ .k+ ..s+* ...deep ..t .n" + (nOpen ? "+ ..m" : "");
    }
    void Close()
    {
        if (w) w->Close();
        w = nullptr;
        tree = nullptr;
    }

    // The tree's rows as TreeRows writes them, an open one marked "+", a chosen one "*".
    std::string OpenRows() const
    {
        std::string out;
        for (int32_t i = 0; i <= tree->ListCount(); ++i) {
            const auto record = tree->Item(i)->GetNativeFileRecord();
            out += (out.empty() ? "" : " ") + std::string(tree->GetItemDepth(i) - 1, '.') +
                   (record ? record->Name : "?") + (tree->Expanded(i) ? "+" : "") + (tree->Selected(i) ? "*" : "");
        }
        return out;
    }
    // The rows below P.
    std::string RowsBelowP() const
    {
        const std::string rows = OpenRows();
        const size_t first = rows.find(' ');
        return first == std::string::npos ? "" : rows.substr(first + 1);
    }
    QWindow* Win() const { return w->host()->windowHandle(); }
    // On the name of the tree's row of that folder, in the window's coordinates.
    QPoint OnTreeRow(const std::string& path) const
    {
        const int32_t row = TreeRowOf(*tree, path);
        EXPECT_GE(row, 0) << path;
        return w->content()->mapTo(w->host(), OnRowName(*tree, std::max(row, 0)));
    }
    void ClickTreeRow(const std::string& path)
    {
        now_ += 60;
        QTest::mouseClick(Win(), Qt::LeftButton, {}, OnTreeRow(path));
    }
    // The tree has the focus, with this folder chosen in it and shown by the window.
    bool TreeChose(const std::string& path) const
    {
        const int32_t row = TreeRowOf(*tree, path);
        return row >= 0 && tree->HasFocus && tree->SelCount() == 1 && tree->Selected(row) && Shown(*w) == path &&
               Settled();
    }
    void Press(Qt::Key key) { fw::test::KeyPress(*w, key, Qt::ControlModifier); }
    // No drop runs and every read of the tree asked for so far is in.
    bool Settled() const
    {
        return !tree->DropUnderWay() && !w->CanvFileList()->DropUnderWay() && !tree->ReadingUpTo(tree->ReadsAskedFor());
    }

    // What comes before the move: the cut, and the choice of the folder to paste into.
    void Prepare(Way way)
    {
        if (way != Way::CutAndPasted) return;
        ClickTreeRow(p + "/k");
        ASSERT_TRUE(testsupport::WaitUntil([&] { return TreeChose(p + "/k"); })) << OpenRows();
        Press(Qt::Key_X);
        ASSERT_EQ(TreeRowOf(*tree, p + "/k"), -1) << "a cut takes the row out";
        ClickTreeRow(p + "/n");
        ASSERT_TRUE(testsupport::WaitUntil([&] { return TreeChose(p + "/n"); })) << OpenRows();
    }
    // Moves P/k into P/n the way given, as the user does it.
    void Move(Way way)
    {
        switch (way) {
        case Way::Dragged: {
            const QPoint press = OnTreeRow(p + "/k"), onN = OnTreeRow(p + "/n");
            SystemDragLoop system(*w, [&] {
                QTest::mouseMove(Win(), onN);
                QTest::mouseRelease(Win(), Qt::LeftButton, {}, onN);
            });
            now_ += 60;
            QTest::mousePress(Win(), Qt::LeftButton, {}, press);
            QTest::mouseMove(Win(), press + QPoint(0, 12));
            ASSERT_TRUE(system.started);
            EXPECT_EQ(system.dropped, fw::kDragActionMove);
            break;
        }
        case Way::CutAndPasted:
            Press(Qt::Key_V);
            break;
        case Way::Shell:
            ASSERT_EQ(testfs::RunProgram({"mv", p + "/k", p + "/n/"}), 0);
            break;
        }
        ASSERT_TRUE(testsupport::WaitUntil([&] { return testfs::Exists(p + "/n/k/s/deep"); }));
        EXPECT_FALSE(testfs::Exists(p + "/k"));
    }

    // The folders in n besides m, named to come before k: k's row below n shows only once the tree
    // scrolls down to it.
    static constexpr int kFillers = 30;
    static bool Filler(const std::string& name) { return name.size() == 3 && name[0] == 'a'; }

    // A new P as the fixture has it, with the fillers in n, and a window that went to P/n (to P
    // with n left closed), then by its path field to P/k, where the user opened s; False when it
    // is not so.
    bool OpenOnK(bool nOpen)
    {
        Close();
        p = temp / ("P" + std::to_string(places_++));
        for (const std::string& d : {p, p + "/k", p + "/k/s", p + "/k/s/deep", p + "/k/t", p + "/n", p + "/n/m"})
            testfs::MakeDir(d);
        for (int i = 0; i < kFillers; ++i) {
            char name[4];
            std::snprintf(name, sizeof name, "a%02d", i);
            testfs::MakeDir(p + "/n/" + name);
        }
        w = WindowShowing(p, nOpen ? p + "/n" : p);
        tree = w->List1();
        w->host()->activateWindow();
        if (!testsupport::WaitUntil([&] { return QGuiApplication::focusWindow() == Win(); })) return false;
        const auto field = w->PathField();
        field->SetFocus();
        field->Text = p + "/k";
        fw::test::KeyPress(*w, "\r");
        if (!testsupport::WaitUntil([&] { return TreeChose(p + "/k") && tree->Expanded(TreeRowOf(*tree, p + "/k")); }))
            return false;
        now_ += 60;
        QTest::mouseClick(Win(), Qt::LeftButton, {}, OnDisclosure(p + "/k/s"));
        if (!testsupport::WaitUntil([&] { return Settled() && tree->Expanded(TreeRowOf(*tree, p + "/k/s")); }))
            return false;
        return ShownRows() == std::string(".k+* ..s+ ...deep ..t .n") + (nOpen ? "+ ..m" : "");
    }
    // The rows below P as RowsBelowP writes them, the fillers left out.
    std::string ShownRows() const
    {
        std::string out;
        const std::string rows = RowsBelowP() + " ";
        for (size_t at = 0, space; (space = rows.find(' ', at)) != std::string::npos; at = space + 1) {
            const std::string row = rows.substr(at, space - at);
            if (Filler(row.substr(row.find_first_not_of('.')))) continue;
            out += (out.empty() ? "" : " ") + row;
        }
        return out;
    }
    // On the disclosure triangle of the tree's row of that folder, in the window's coordinates.
    QPoint OnDisclosure(const std::string& path) const
    {
        const int32_t row = TreeRowOf(*tree, path);
        EXPECT_GE(row, 0) << path;
        ScrollToRow(*tree, std::max(row, 0));
        const auto item = tree->Item(std::max(row, 0));
        const QPoint inContent(tree->Left + 15 * item->Depth - 7,
                               tree->Top + item->y + item->Height / 2 - tree->ScrollPositionY);
        return w->content()->mapTo(w->host(), inContent);
    }
    // The tree's rows that the window's picture shows chosen: each row in the tree's scrolled
    // area whose band is not drawn in a row's colour, by name, "(not focused)" unless it is in
    // the colour of the focused selection.
    std::string DrawnChosen() const
    {
        const QImage shot = fw::test::Render(*w);
        std::string out;
        for (int32_t i = 0; i <= tree->ListCount(); ++i) {
            const auto item = tree->Item(i);
            const int32_t top = item->y - tree->ScrollPositionY;
            if (top < 0 || top + item->Height > tree->Height) continue;
            const QPoint at =
                w->content()->mapTo(w->host(), QPoint(tree->Left + 4, tree->Top + top + item->Height / 2));
            const uint32_t drawn = shot.pixel(at) & 0xFFFFFF;
            if (drawn == Appearance::EvenRowsColor.Value() || drawn == Appearance::OddRowsColor.Value()) continue;
            out += (out.empty() ? "" : ", ") + item->GetNativeFileRecord()->Name +
                   (drawn == Appearance::cHighlightColor.Value() ? "" : " (not focused)");
        }
        return out;
    }

    int32_t now_ = 1000;
    int places_ = 0;
    std::string p;
    fw::Ref<TrovexWND> w;
    fw::Ref<cFolderLister> tree;
};

// The rows below P once k went into the open n: s, which the window shows, chosen there after a
// move from a shell or a drag (whose press chose k); the paste chose n before it, which the window
// shows then.
constexpr const char* kMovedPasted = ".n+* ..k+ ...s+ ....deep ...t ..m";
constexpr const char* kMovedShown = ".n+ ..k+ ...s+* ....deep ...t ..m";

}   // namespace

// Into the open n, whichever of the two sides comes first: k shows below n open, s open below
// it with deep, t closed, and s chosen again where it was chosen. A drop inserts k's row in n at
// once, before P is read; a cut takes k's row out of P before n is read; a move from a shell is
// read in either order, the listing of the other folder waiting on its disk meanwhile.
TEST_F(TreeMovedFolderTest, AnOpenFolderMovedIntoAnOpenOneShowsThereAsItWas)
{
    enum class Pace { AsItComes, FromFirst, IntoFirst };
    const struct Case {
        const char* what;
        Way way;
        Pace pace;
        const char* rows;   // below P once moved
    } cases[] = {
        {"its row dragged onto the folder's row", Way::Dragged, Pace::AsItComes, kMovedShown},
        {"cut and pasted into the folder", Way::CutAndPasted, Pace::AsItComes, kMovedPasted},
        {"moved from a shell, the read of P first", Way::Shell, Pace::FromFirst, kMovedShown},
        {"moved from a shell, the read of n first", Way::Shell, Pace::IntoFirst, kMovedShown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Open(true)) << OpenRows();
        Prepare(c.way);
        {
            std::optional<testsupport::HeldListing> held;
            if (c.pace != Pace::AsItComes) held.emplace(c.pace == Pace::FromFirst ? p + "/n" : p);
            // Not drawn while P's read waits: a drawing would find k gone from P and take its row
            // out before n's read brings it.
            if (c.pace == Pace::IntoFirst) tree->NoUpdate = true;
            Move(c.way);
            if (c.pace == Pace::FromFirst) {
                EXPECT_TRUE(testsupport::WaitUntil([&] { return held->Holding() && RowsBelowP() == ".n+ ..m"; }))
                    << OpenRows();
            } else if (c.pace == Pace::IntoFirst) {
                // k shows in n, closed, while its row in P is still there as it was.
                EXPECT_TRUE(testsupport::WaitUntil([&] {
                    return held->Holding() && RowsBelowP() == ".k+ ..s+* ...deep ..t .n+ ..k ..m";
                })) << OpenRows();
            }
        }
        tree->NoUpdate = false;
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            tree->Update();
            return Settled() && RowsBelowP() == c.rows;
        })) << OpenRows();
        EXPECT_TRUE(tree->IsConsistent());
    }
}

// Into the closed n: nothing shows below it, and k is gone from P. Opened afterwards, n shows k as
// it was, open with s and deep below it. The drag moves s, which the window shows, to where the
// window finds it, n open down to it; from a shell into a folder nothing watches, s is no longer
// found.
TEST_F(TreeMovedFolderTest, AnOpenFolderMovedIntoAClosedOneShowsAsItWasOnceThatOpens)
{
    const struct Case {
        const char* what;
        Way way;
        const char* moved;    // below P once moved
        const char* opened;   // below P once n is open
    } cases[] = {
        {"its row dragged onto the folder's row", Way::Dragged, kMovedShown, kMovedShown},
        {"cut and pasted into the folder", Way::CutAndPasted, ".n*", kMovedPasted},
        {"moved from a shell", Way::Shell, ".n", kMovedShown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Open(false)) << OpenRows();
        Prepare(c.way);
        Move(c.way);
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            tree->Update();
            return Settled() && RowsBelowP() == c.moved;
        })) << OpenRows();

        if (!tree->Expanded(TreeRowOf(*tree, p + "/n"))) tree->Expanded(TreeRowOf(*tree, p + "/n"), true);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Settled(); }));
        EXPECT_EQ(RowsBelowP(), c.opened);
        EXPECT_TRUE(tree->IsConsistent());
    }
}

// The window shows P/k, which goes into n the way given: the tree shows k below n as after going
// there, open down to it with the rows the user opened still open, its row chosen, drawn so and
// in view, which takes scrolling down; the focus stays where it was, in the pane or the tree. The
// move from a shell into the closed n is one seen at both ends: another window shows n. A rename
// in place keeps the row where it is, chosen.
TEST_F(TreeMovedFolderTest, TheShownFolderMovedIsChosenWhereItWent)
{
    enum class How { Shell, Dragged, CutAndPasted, Renamed };
    const struct Case {
        const char* what;
        How how;
        bool nOpen;
        bool paneFocused;
        bool pHeld = false;   // P's listing waits on its disk until the window has found k
    } cases[] = {
        {"moved from a shell into the open n, the pane focused", How::Shell, true, true},
        {"moved from a shell into the closed n", How::Shell, false, false},
        {"its row dragged onto the open n", How::Dragged, true, false},
        {"its row dragged onto the open n, P read late", How::Dragged, true, false, true},
        {"its row dragged onto the closed n", How::Dragged, false, false},
        {"cut in the tree, pasted into the open n in another window", How::CutAndPasted, true, false},
        {"cut in the tree, pasted into the closed n in another window", How::CutAndPasted, false, false},
        {"renamed in place from a shell, the pane focused", How::Renamed, true, true},
        {"renamed in place from a shell", How::Renamed, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(OpenOnK(c.nOpen)) << OpenRows();
        const auto pane = w->CanvFileList();
        if (c.paneFocused) {
            const int32_t t = PaneIndexOf(*pane, "t");
            ASSERT_GE(t, 0);
            const auto item = pane->Item(t);
            const QPoint onT(pane->Left + item->x + item->GetTextRect().Left + 3 - pane->ScrollPositionX,
                             pane->Top + item->y + item->Height / 2 - pane->ScrollPositionY);
            now_ += 60;
            QTest::mouseClick(Win(), Qt::LeftButton, {}, w->content()->mapTo(w->host(), onT));
            ASSERT_TRUE(testsupport::WaitUntil([&] { return pane->HasFocus && pane->SelCount() == 1; }));
        }
        ASSERT_EQ(tree->HasFocus, !c.paneFocused);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return DrawnChosen() == (c.paneFocused ? "k (not focused)" : "k"); }))
            << DrawnChosen();

        fw::Ref<TrovexWND> other;
        std::string now = p + "/n/k";
        std::optional<testsupport::HeldListing> held;
        if (c.pHeld) held.emplace(p);
        switch (c.how) {
        case How::Shell:
            if (!c.nOpen) other = WindowShowing(p, p + "/n");
            ASSERT_EQ(std::rename((p + "/k").c_str(), now.c_str()), 0);
            break;
        case How::Dragged:
            ASSERT_NO_FATAL_FAILURE(Move(Way::Dragged));
            break;
        case How::CutAndPasted:
            Press(Qt::Key_X);
            ASSERT_EQ(TreeRowOf(*tree, p + "/k"), -1) << "a cut takes the row out";
            other = WindowShowing(p, p + "/n");
            fw::test::KeyPress(*other, Qt::Key_V, Qt::ControlModifier);
            ASSERT_TRUE(testsupport::WaitUntil([&] { return testfs::Exists(now + "/s/deep"); }));
            break;
        case How::Renamed:
            now = p + "/kk";
            ASSERT_EQ(std::rename((p + "/k").c_str(), now.c_str()), 0);
            break;
        }
        if (held) {
            EXPECT_TRUE(testsupport::WaitUntil([&] { return held->Holding() && Shown(*w) == now; })) << Shown(*w);
            held.reset();
        }

        const std::string rows = c.how == How::Renamed
                                     ? std::string(".kk+* ..s+ ...deep ..t .n") + (c.nOpen ? "+ ..m" : "")
                                     : ".n+ ..k+* ...s+ ....deep ...t ..m";
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Shown(*w) == now && Settled() && ShownRows() == rows; }))
            << Shown(*w) << ": " << ShownRows();
        const std::string name = c.how == How::Renamed ? "kk" : "k";
        const std::string drawn = c.paneFocused ? name + " (not focused)" : name;
        EXPECT_TRUE(testsupport::WaitUntil([&] { return DrawnChosen() == drawn; })) << DrawnChosen();
        if (c.how != How::Renamed) {
            const int32_t row = TreeRowOf(*tree, now);
            EXPECT_GE(row, 0);
            if (row >= 0) {
                EXPECT_GT(tree->Item(row)->y, tree->Height) << "the row shows only in the tree scrolled down";
            }
        }
        EXPECT_EQ(tree->HasFocus, !c.paneFocused);
        EXPECT_EQ(pane->HasFocus, c.paneFocused);
        EXPECT_TRUE(tree->IsConsistent());
        if (other) other->Close();
    }
}
