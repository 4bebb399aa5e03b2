// Dragging out of the file view: the threshold, the outlines per view mode, what the drag
// carries and the record of its source, and column resizing at the minimum widths.
#include <gtest/gtest.h>

#include <QMimeData>

#include <memory>
#include <string>
#include <vector>

#include "fileview/DropTestSupport.h"
#include "support/FileFixture.h"

using fw::New;
using fw::Ref;
using testfs::TempDir;
using namespace droptest;

namespace {

// What one started drag carried, element by element.
struct Carried {
    // The three vectors run in parallel: entry k in each belongs to the k-th item of the drag.
    std::vector<QRect> rects;
    std::vector<std::string> trvx;
    // Holds an empty string for an item that gives no FolderItem.
    std::vector<std::string> paths;
    QByteArray uriList;
};

// Replaces the drag runner with one that records what each drag carries, so tests call the pane's
// mouse handling and then read the drags list.
class DragOutTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Makes f10 to f23. The odd name added next sorts between f16 and f17, so from index 8 on
        // the number in a name is the index plus 9: index 12 is f21.
        for (int i = 0; i < 14; ++i) t.File("f" + std::to_string(10 + i), "");
        t.File("f16\xFF", "odd");   // index 7 in name order
        fw::DragItem::SetDragRunnerForTesting([this](fw::DragItem& d) {
            Carried c;
            d.Reset();
            // The current item is read before NextItem is asked, so the first item is recorded too
            // and a drag of one item gives one entry.
            do {
                c.rects.push_back(d.ItemRect());
                c.trvx.push_back(d.PrivateMacData("trvx"));
                auto f = d.FolderItem();
                c.paths.push_back(f ? f->NativePath() : "");
            } while (d.NextItem());
            std::unique_ptr<QMimeData> mime(d.ToMimeData());
            c.uriList = mime->data("text/uri-list");
            drags.push_back(c);
            return fw::kDragActionDefault;
        });
    }
    void TearDown() override
    {
        // The runner captures this fixture, so it must be removed before the fixture is destroyed,
        // or a later drag would call into a dead object.
        fw::DragItem::SetDragRunnerForTesting(nullptr);
        ShellTest::TearDown();
    }
    Ref<OwnerWindow> Open(int32_t mode, int32_t iconSize = 16)
    {
        auto w = New<OwnerWindow>(mode, 600, 400);
        w->Pane->IconSize = iconSize;
        w->Pane->SetView(mode);
        w->Pane->ListFolderContents(t.Item());
        // Set after the listing, so hides counts only calls made from here on.
        w->Pane->HideEditableCell = [this] { ++hides; };
        return w;
    }

    TempDir t;
    // One entry for each drag started. It grows until a test clears it, which loops over cases do
    // before each round.
    std::vector<Carried> drags;
    int hides = 0;
};

TEST_F(DragOutTest, ThePointerMustMoveFivePixelsInXOrY)
{
    struct Case {
        int32_t dx, dy;
        // Each axis is measured on its own: (4, 4) starts nothing although its diagonal is about
        // 5.7 pixels.
        bool starts;
    } cases[] = {{4, 4, false}, {-4, -4, false}, {5, 0, true}, {0, 5, true}, {-5, 0, true}, {0, -5, true}};
    auto w = Open(0);
    w->Pane->Selected(2, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        drags.clear();
        // Set again for every case, because a drag that started has moved the reference point.
        w->Pane->mLastX = 100;
        w->Pane->mLastY = 50;
        w->Pane->Event_MouseDrag(100 + c.dx, 50 + c.dy);
        EXPECT_EQ(drags.size(), c.starts ? 1u : 0u);
        // The reference point follows a drag that started.
        EXPECT_EQ(w->Pane->mLastX, c.starts ? 100 + c.dx : 100);
    }
    // Nothing selected: the reference point moves on, no drag.
    drags.clear();
    w->Pane->RemoveAllSelections();
    // The pointer is about 100 pixels from the reference point, so only the empty selection keeps
    // the drag from starting.
    w->Pane->Event_MouseDrag(200, 50);
    EXPECT_TRUE(drags.empty());
    EXPECT_EQ(w->Pane->mLastX, 200);
}

// The outline of item 1 in each mode, in window coordinates (the pane stands at 0, 0).
TEST_F(DragOutTest, OutlinesFollowTheViewMode)
{
    struct Case {
        int32_t mode, iconSize;
    } cases[] = {{0, 16}, {1, 32}, {2, 16}, {3, 64}, {4, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        drags.clear();
        auto w = Open(c.mode, c.iconSize);
        auto item = w->Pane->Item(1);
        w->Pane->Selected(1, true);
        // Puts the reference point 100 pixels away from (0, 0) on both axes, well past the
        // threshold, so the single move below starts the drag.
        w->Pane->mLastX = w->Pane->mLastY = -100;
        w->Pane->Event_MouseDrag(0, 0);
        ASSERT_EQ(drags.size(), 1u);
        const QRect r = drags[0].rects[0];
        switch (c.mode) {
        case 1:
        case 3:
            // The icon is centred in a width of 165 with integer division: 32-pixel icons are
            // inset by 66, 64-pixel icons by 50.
            EXPECT_EQ(r, QRect(item->x + (165 - c.iconSize) / 2, item->y, c.iconSize, c.iconSize));
            break;
        case 2:
            // Only the first column is outlined, not the whole row.
            EXPECT_EQ(r, QRect(item->x, item->y, w->Pane->cWidths->ColumnWidths[0], item->Height));
            break;
        default:
            // A row wider than the pane is cut to the pane's width.
            EXPECT_EQ(r, QRect(item->x, item->y, std::min(item->Width, w->Pane->Width()), item->Height));
        }
        w->Close();
    }
    // The icon square of a cell at x = 170 with 32-pixel icons starts at 236.
    auto w = Open(1, 32);
    for (int32_t i = 0; i <= w->Pane->ListCount(); ++i)
        if (w->Pane->Item(i)->x == 170) {
            drags.clear();
            // More than one cell can stand at this x, so the earlier selection is cleared to keep
            // item i the only one in the drag, and thus rects[0].
            w->Pane->RemoveAllSelections();
            w->Pane->Selected(i, true);
            w->Pane->mLastX = w->Pane->mLastY = -100;
            w->Pane->Event_MouseDrag(0, 0);
            ASSERT_EQ(drags.size(), 1u);
            EXPECT_EQ(drags[0].rects[0].left(), 236);
        }
}

TEST_F(DragOutTest, ThreeItemsCarryTheirIndexesTheirBytesAndTheSource)
{
    // The control's name decides the record: the first two replace the old text with a prefix and
    // the indexes, while the third appends the indexes to what was there. Each index is followed
    // by a comma, the last one too.
    struct Case {
        const char* control;
        std::string before, after;
    } cases[] = {
        {"CanvFileList", "old", "2/3,7,12,"},
        {"List1", "old", "1/3,7,12,"},
        {"FilterFileLst", "old", "old3,7,12,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        drags.clear();
        hides = 0;
        auto w = Open(0);
        w->Pane->Name = std::string(c.control);
        app->Dragged = c.before;
        for (int32_t i : {3, 7, 12}) w->Pane->Selected(i, true);
        w->Pane->mLastX = w->Pane->mLastY = -100;
        w->Pane->Event_MouseDrag(0, 0);
        ASSERT_EQ(drags.size(), 1u);
        EXPECT_EQ(drags[0].trvx, (std::vector<std::string>{"3", "7", "12"}));
        EXPECT_EQ(drags[0].paths, (std::vector<std::string>{t / "f13", t / "f16\xFF", t / "f21"}));
        // The byte 0xFF, raw in the path, is written as %FF in the URI list, and every entry ends
        // with CRLF, including the last.
        EXPECT_EQ(drags[0].uriList, "file://" + QByteArray((t / "f13").c_str()) + "\r\nfile://" +
                                        QByteArray((t / "f16").c_str()) + "%FF\r\nfile://" +
                                        QByteArray((t / "f21").c_str()) + "\r\n");
        EXPECT_EQ(app->Dragged, c.after);
        // Once for the whole drag, not once for each of its three items.
        EXPECT_EQ(hides, 1);
        w->Close();
    }
}

// Each column edge stops at its minimum width; the later columns keep their widths and every
// row becomes as wide as the last edge.
TEST_F(DragOutTest, ColumnEdgesStopAtTheirMinimumWidths)
{
    auto w = Open(2);
    DragCanvas& v = *w->Pane;
    const auto edges = [&v] {
        std::vector<int32_t> e;
        // The values are right edges counted from the left of the view, not widths; a column's
        // width is its edge minus the one before. Ubound is the last index, hence the inclusive
        // loop.
        for (int64_t i = 0; i <= v.cWidths->ColumnWidths.Ubound(); ++i) e.push_back(v.cWidths->ColumnWidths[i]);
        return e;
    };
    ASSERT_GE(v.cWidths->ColumnWidths.Ubound(), 2);
    for (int32_t column : {0, 1, 2}) {
        SCOPED_TRACE(column);
        const std::vector<int32_t> before = edges();
        // With a current column set, the same mouse handler moves that column's edge instead of
        // dragging files.
        v.CurrentColumn = column;
        // A pointer left of the view asks for less than any minimum, so the edge has to stop at
        // its limit.
        v.Event_MouseDrag(-50, 10);
        const std::vector<int32_t> after = edges();
        const int32_t floor = (column == 0 ? 0 : after[column - 1]) + v.cWidths->MinColumnWidths[column];
        EXPECT_EQ(after[column], floor);
        // Later edges shift along with the moved one, so the differences are compared: if an edge
        // goes from 300 to 250, the next goes from 400 to 350 and its column stays 100 wide.
        for (size_t i = column + 1; i < after.size(); ++i)
            EXPECT_EQ(after[i] - after[i - 1], before[i] - before[i - 1]) << i;
        for (int32_t i = 0; i <= v.ListCount(); ++i) EXPECT_EQ(v.Item(i)->Width, after.back());
        // Out again by 40 pixels from the minimum.
        v.Event_MouseDrag(floor + 40, 10);
        EXPECT_EQ(edges()[column], floor + 40);
    }
    EXPECT_TRUE(drags.empty());
}

}   // namespace

namespace {

// Through the mouse: a press on an item, then the pointer 4 and 5 pixels away.
TEST_F(DragOutTest, APressAndAMoveOfFivePixelsDragTheItem)
{
    auto w = Open(0);
    auto [x, y] = RowPoint(*w->Pane, 5);
    fw::test::MouseDown(*w, x, y);
    fw::test::MouseDrag(*w, x + 4, y + 4);
    EXPECT_TRUE(drags.empty());
    // The distance counts from the press, not from the last move: this point is only 4 and 1
    // pixels from the previous one but 5 below the press.
    fw::test::MouseDrag(*w, x, y + 5);
    fw::test::MouseUp(*w, x, y + 5);
    ASSERT_EQ(drags.size(), 1u);
    // Nothing was selected beforehand, so the press itself must have selected row 5 for the drag
    // to carry it.
    EXPECT_EQ(drags[0].trvx, std::vector<std::string>{"5"});
    EXPECT_EQ(drags[0].paths, std::vector<std::string>{t / "f15"});
    EXPECT_EQ(app->Dragged, "2/5,");
}

}   // namespace
