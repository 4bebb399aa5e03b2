#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/MGlobals.h"
#include "core/RuntimeExceptionPlus.h"
#include "fileview/DragCanvas.h"
#include "fs/FastFolderItem.h"
#include "fs/QuickLookPreview.h"
#include "platform/fw/values/Exceptions.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"

using fw::New;
using fw::Ref;
using testfs::TempDir;
using Names = std::vector<std::string>;

namespace {

// A view of 400 x 300 pixels over `count` real files f00, f01, ... with its two bars.
class DragCanvasTest : public ::testing::Test {
protected:
    void Fill(int32_t count, int32_t mode = 0)
    {
        view.Width = 400;
        view.Height = 300;
        view.IconSize = 16;
        view.ScrollBarV = New<fw::ScrollBar>();
        view.ScrollBarV->PageStep = 16;
        view.ScrollBarH = New<fw::ScrollBar>();
        view.SetListColumns();
        view.SetView(mode);
        for (int32_t i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "f%02d", i);
            dir.File(name, name);
            view.AddFile(New<FastFolderItem>(dir.Item(name)), 0);
        }
        view.Resized(true);
    }
    // Sets up `v` at width x height in `mode` over `count` real files named prefix0, prefix1...
    void Populate(DragCanvas& v, int32_t mode, int32_t width, int32_t height, int32_t iconSize,
                  const std::string& prefix, int32_t count)
    {
        v.IconSize = iconSize;
        v.SetListColumns();
        v.SetView(mode);
        v.Width = width;
        v.Height = height;
        for (int32_t i = 0; i < count; ++i) {
            const std::string name = prefix + std::to_string(i);
            if (!dir.Exists(name)) dir.File(name);
            v.AddFile(New<FastFolderItem>(dir.Item(name)), 0);
        }
        v.Resized(true);
    }
    Names Rows() const
    {
        Names out;
        for (int32_t i = 0; i <= view.ListCount(); ++i) out.push_back(view.List(i));
        return out;
    }

    TempDir dir;
    DragCanvas view;
};

TEST_F(DragCanvasTest, EmptyViewAnswersNothing)
{
    EXPECT_EQ(view.ListCount(), -1);
    EXPECT_EQ(view.SelCount(), 0);
    EXPECT_EQ(view.ListIndex(), -1);
    EXPECT_FALSE(view.Item(0));
    EXPECT_FALSE(view.GetFileRef(0));
    EXPECT_EQ(view.GetItemDepth(0), -1);
    try {
        view.List(0);
        FAIL() << "List(0) of an empty view answered";
    } catch (fw::NilObjectException& e) {
        EXPECT_NE(e.Trail.find("DragCanvas.List"), std::string::npos);
    }
}

TEST_F(DragCanvasTest, ItemsOutsideTheRangeAreNil)
{
    Fill(4);
    EXPECT_EQ(view.ListCount(), 3);
    EXPECT_EQ(view.List(3), "f03");
    for (int32_t i : {-1, 4, 100}) {
        EXPECT_FALSE(view.Item(i)) << i;
        EXPECT_FALSE(view.GetFileRef(i)) << i;
    }
    EXPECT_EQ(view.Item(view.ListCount())->SortOrder, 3);
}

TEST_F(DragCanvasTest, ListIndexIsTheItemSelectedLast)
{
    Fill(10);
    for (int32_t i : {5, 2, 7}) view.Selected(i, true);
    EXPECT_EQ(view.SelCount(), 3);
    EXPECT_EQ(view.ListIndex(), 7);
    view.Selected(7, false);
    EXPECT_EQ(view.ListIndex(), 2);
    for (int32_t i : {-1, 10}) view.Selected(i, true);
    EXPECT_EQ(view.SelCount(), 2);
    for (int32_t i = 0; i <= view.ListCount(); ++i) EXPECT_EQ(view.IsSelected(i), view.Selected(i)) << i;
    EXPECT_THROW(view.IsSelected(10), fw::OutOfBoundsException);
    EXPECT_TRUE(view.IsConsistent());
}

TEST_F(DragCanvasTest, ItemsStandInTheirLayoutCells)
{
    for (int32_t mode : {0, 1, 2, 3, 4, 7}) {
        SCOPED_TRACE(mode);
        DragCanvas v;
        Populate(v, mode, 400, 300, 32, "m", 30);
        EXPECT_EQ(v.View, mode == 7 ? 0 : mode);
        for (int32_t i = 0; i <= v.ListCount(); ++i) {
            const cRect r = v.Layout().CellRect(i);
            const auto& item = *v.Item(i);
            EXPECT_EQ(item.x, r.Left) << i;
            EXPECT_EQ(item.y, r.Top) << i;
            EXPECT_EQ(item.Width, r.Width) << i;
            EXPECT_EQ(item.Height, r.Height) << i;
        }
    }
}

// The hit test finds the item a brute-force scan of every cell finds, strictly inside.
TEST_F(DragCanvasTest, PicHitMatchesAScanOfAllItems)
{
    std::mt19937 rng(12);
    for (int32_t mode : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(mode);
        DragCanvas v;
        Populate(v, mode, 500, 260, 32, "h", 40);
        v.ScrollPositionY = mode == 4 ? 0 : 37;
        v.ScrollPositionX = mode == 4 ? 255 : 0;
        for (int k = 0; k < 400; ++k) {
            const int32_t x = static_cast<int32_t>(rng() % 500), y = static_cast<int32_t>(rng() % 260);
            const int32_t cx = x + v.ScrollPositionX, cy = y + v.ScrollPositionY;
            Ref<DragPic> expected;
            for (int32_t i = v.ListCount(); i >= 0 && !expected; --i) {
                auto p = v.Item(i);
                if (!(p->x < cx && cx < p->x + p->Width && p->y < cy && cy < p->y + p->Height)) continue;
                if (mode == 1 || mode == 3) {
                    if (p->InText(cx, cy) || p->InIcon(cx, cy)) expected = p;
                    else break;
                } else {
                    expected = p;
                }
            }
            EXPECT_EQ(v.PicHit(x, y).get(), expected.get()) << x << "," << y;
        }
    }
}

// Also where the bars were not yet fitted to the rows: a view drawn only at its window's first
// paint, or holding its drawing, still scrolls to the row chosen meanwhile.
TEST_F(DragCanvasTest, ListIndexScrollsTheItemIntoView)
{
    for (const bool fitted : {true, false}) {
        SCOPED_TRACE(fitted ? "bars fitted" : "bars not fitted, drawing held");
        view.DeleteAllFiles();
        Fill(60);
        if (fitted) view.AdjustBars();
        else view.ScrollBarV->Maximum = 0;   // as fitted to the view while it was empty
        view.NoUpdate = !fitted;
        view.ListIndex(50);
        EXPECT_EQ(view.SelCount(), 1);
        EXPECT_EQ(view.ListIndex(), 50);
        const int32_t top = view.ScrollBarV->Value * 16;
        const auto& item = *view.Item(50);
        EXPECT_GE(item.y, top);
        EXPECT_LE(item.y + item.Height, top + 300);
        view.ListIndex(99);
        EXPECT_EQ(view.SelCount(), 0);
        view.NoUpdate = false;
    }
}

TEST_F(DragCanvasTest, AdjustBarsFollowsTheContent)
{
    Fill(60);
    view.AdjustBars();
    EXPECT_EQ(view.ScrollBarV->Maximum, view.Layout().VerticalMaximum());
    EXPECT_GT(view.ScrollBarV->Maximum, 0);
    view.NoUpdate = true;
    view.DeleteAllFiles();
    view.AdjustBars();
    EXPECT_GT(view.ScrollBarV->Maximum, 0);
    view.NoUpdate = false;
    view.AdjustBars();
    EXPECT_EQ(view.ScrollBarV->Maximum, 0);
}

// A file deleted behind the view's back goes at a paint after the look a worker reads of it
// (drawing reads nothing itself), and the next file takes its place; one renamed in place
// keeps its row and shows its new name.
TEST_F(DragCanvasTest, PaintDropsVanishedFilesAndFollowsRenames)
{
    Fill(6);
    std::remove((dir / "f02").c_str());
    std::rename((dir / "f04").c_str(), (dir / "renamed").c_str());
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        view.Redraw(0, 0, 400, 300);
        return Rows() == Names{"f00", "f01", "f03", "renamed", "f05"};
    })) << ::testing::PrintToString(Rows());
    EXPECT_EQ(view.Item(3)->ShownName(), "renamed");
    EXPECT_EQ(view.Item(2)->y, view.Layout().CellRect(2).Top);
    EXPECT_TRUE(view.IsConsistent());
}

TEST_F(DragCanvasTest, QuickLookLeavesOutVanishedFiles)
{
    Fill(8);
    for (int32_t i : {5, 2, 7}) view.Selected(i, true);
    std::remove((dir / "f02").c_str());
    auto saved = MGlobals::QL;
    MGlobals::QL = New<QuickLookPreview>();
    EXPECT_NO_THROW(view.ShowQuickLook());
    MGlobals::QL->Close();
    MGlobals::QL = saved;
}

TEST_F(DragCanvasTest, DegenerateViewsNeitherCrashNorDivide)
{
    for (int32_t mode : {0, 1, 2, 3, 4, -3, 9}) {
        SCOPED_TRACE(mode);
        DragCanvas v;
        Populate(v, mode, 0, mode == 4 ? 5 : 0, 16, "d", 5);
        v.AdjustBars();
        v.Redraw(0, 0, 0, 0);
        EXPECT_GT(v.RowHeight, 0);
        EXPECT_EQ(v.ListCount(), 4);
        EXPECT_TRUE(v.IsConsistent());
    }
}

TEST_F(DragCanvasTest, InArrowIsTheTriangleColumnOfTheDepth)
{
    struct Case {
        int32_t depth, x;
        bool on;
    };
    const Case cases[] = {
        {0, 5, false},  {0, 8, false}, {1, 2, false}, {1, 3, true},   {1, 13, true}, {1, 14, false},
        {2, 17, false}, {2, 18, true}, {2, 28, true}, {2, 29, false}, {3, 33, true}, {3, 32, false},
    };
    dir.File("a");
    DragPic item(New<FastFolderItem>(dir.Item("a")));
    for (const auto& c : cases) {
        item.Depth = c.depth;
        // y is never looked at: the row was found before.
        for (int32_t y : {-50, 0, 1000}) EXPECT_EQ(DragCanvas::InArrow(item, c.x, y), c.on) << c.depth << " " << c.x;
    }
}

// The band selects exactly the rows it meets, strictly, in view coordinates; other rows lose
// their selection, and icon modes ignore the band.
TEST_F(DragCanvasTest, BandSelectsTheRowsItMeets)
{
    struct Case {
        int32_t mode, scrollRows, fromRow, fromDy, toRow, toDy;
        std::vector<int32_t> selected;
    };
    const Case cases[] = {
        {0, 0, 2, 1, 4, 1, {2, 3, 4}}, {0, 0, 4, 1, 2, 1, {2, 3, 4}},   // drawn upwards
        {2, 0, 2, 1, 4, 1, {2, 3, 4}}, {0, 0, 3, 0, 3, 0, {}},          // an empty band meets no row
        {0, 0, 3, 0, 4, 0, {3}},                                        // edges touching the next row do not meet it
        {0, 2, 5, 1, 6, 1, {5, 6}},                                     // scrolled: the band is in view coordinates
        {1, 0, 2, 1, 4, 1, {8}},                                        // icon modes leave the selection alone
        {3, 0, 2, 1, 4, 1, {8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " rows " << c.fromRow << ".." << c.toRow);
        DragCanvas v;
        Populate(v, c.mode, 400, 300, 16, "b", 10);
        v.Selected(8, true);
        v.ScrollPositionY = c.scrollRows * v.RowHeight;
        v.CheckifObjectInRect(0, v.RowToY(c.fromRow) + c.fromDy, 400, v.RowToY(c.toRow) + c.toDy);
        std::vector<int32_t> got;
        for (int32_t i = 0; i <= v.ListCount(); ++i)
            if (v.IsSelected(i)) got.push_back(i);
        EXPECT_EQ(got, c.selected);
        EXPECT_TRUE(v.IsConsistent());
    }
}

// The item selected last moves to the end, drawn over the others, keeping its SortOrder.
TEST_F(DragCanvasTest, BringToFrontMovesTheItemSelectedLast)
{
    struct Front : DragCanvas {
        using DragCanvas::BringToFront;
    };
    struct Case {
        std::vector<int32_t> select;
        Names rows;
        int32_t lastSortOrder;
    };
    const Case cases[] = {
        {{5, 2, 7}, {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t8", "t9", "t7"}, 7},
        {{9}, {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9"}, 9},
        {{}, {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9"}, 9},
    };
    for (const auto& c : cases) {
        Front v;
        Populate(v, 1, 400, 300, 32, "t", 10);
        for (int32_t i : c.select) v.Selected(i, true);
        v.BringToFront();
        Names rows;
        for (int32_t i = 0; i <= v.ListCount(); ++i) rows.push_back(v.List(i));
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(v.Item(v.ListCount())->SortOrder, c.lastSortOrder);
        EXPECT_EQ(v.SelCount(), static_cast<int32_t>(c.select.size()));
    }
}

}   // namespace
