/*
 * Checks the arithmetic of FileViewLayout, which maps item numbers to cells, points to items and
 * scroll positions to visible items, over five view modes. The tests describe a view as a
 * ViewSetup, let Make build a layout from it and hold the answers against hand-worked tables or
 * slow references. PlaceByCursor works out cells without the layout, so it checks CellRect itself.
 * BruteHit and BruteVisible scan the layout's own cells, so they prove only that CellAt and
 * VisibleRange agree with CellRect; a wrong cell is for the tables and the cursor test to catch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "fileview/input/MouseRules.h"
#include "fileview/layout/FileViewLayout.h"

namespace {

// The tables fill these fields by position and leave the tail at its defaults, so {0, 16, 5, 300,
// 200} is mode 0, icon size 16 and five items in a 300 by 200 view. All fields share one type, so
// reordering them or inserting one would change the cases without a compile error.
struct ViewSetup {
    int32_t mode = 0;
    int32_t iconSize = 16;
    int32_t count = 0;
    int32_t width = 400;
    int32_t height = 300;
    // The number of icon cells a row, or 0 to fit as many as the view's width allows. The cursor
    // below uses it in the icon modes only.
    int32_t columns = 0;      // SetColumnWidths
    int32_t rowWidth = 906;   // details row: the default columns at icon size 16
    int32_t pageStep = 16;
};

// Passes the whole setup through the setters, so layouts made from equal setups can stand in for
// each other. SettersAfterQueriesTakeEffect relies on that when it compares a changed layout with
// a fresh one.
FileViewLayout Make(const ViewSetup& s)
{
    FileViewLayout l;
    l.SetView(s.mode);
    l.SetIconSize(s.iconSize);
    l.SetCount(s.count);
    l.SetViewSize(s.width, s.height);
    l.SetColumnWidths(s.columns);
    l.SetRowWidth(s.rowWidth);
    l.SetPageStep(s.pageStep);
    return l;
}

// A copy of a cRect with its own equality and printing, so that a failed comparison shows both
// rectangles as numbers.
struct Cell {
    int32_t x, y, w, h;
    bool operator==(const Cell&) const = default;
};

Cell CellOf(const FileViewLayout& l, int32_t i)
{
    cRect r = l.CellRect(i);
    return {r.Left, r.Top, r.Width, r.Height};
}

// It has to live in the namespace of Cell, where gtest finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& o, const Cell& c)
{
    return o << "(" << c.x << "," << c.y << " " << c.w << "x" << c.h << ")";
}

// The view's own placement, one item after the other: the layout cursor advanced from the
// mode's origin before each item. An independent reference for the arithmetic layout.
std::vector<Cell> PlaceByCursor(const ViewSetup& s)
{
    // A mode outside 0 to 4 is treated as the list, the same rule the layout is held to in
    // RowHeightsAndModesOutsideTheRange.
    const int32_t mode = (s.mode >= 0 && s.mode <= 4) ? s.mode : 0;
    const bool icons = mode == 1 || mode == 3;
    // Icon size 32 gives rows of 67 px in the icon modes and 36 px in the others.
    const int32_t rowHeight = s.iconSize + (icons ? 35 : 4);
    // Three columns give a limit of 495: cells start at 5, 175 and 345, and 515 wraps. With 0
    // columns a 700 px view gives 535, so 515 still fits and four stand in a row. A 300 px view
    // would give 135, and the floor of 165 keeps one cell a row.
    const int32_t columnsWidth = s.columns != 0 ? s.columns * 165 : std::max(s.width - 165, 165);
    int32_t x = icons ? -165 : 0;
    // The loop advances before it places, so each origin lies one step before the first cell. A
    // list with 20 px rows starts at -18 and its first row lands at 2; icons start at x -165 and
    // land at 5.
    int32_t y = icons ? 5 : (mode == 2 ? FileViewLayout::kAquaOffset : 0) + 2 - rowHeight;
    const int32_t width = mode == 2 ? s.rowWidth : icons ? 165 : mode == 4 ? 255 : std::max(s.width, 25);
    std::vector<Cell> cells;
    for (int32_t i = 0; i < s.count; ++i) {
        if (mode == 0 || mode == 2) {
            y += rowHeight;
        } else if (mode == 4) {
            y += rowHeight;
            // The row at y needs a view of y + rowHeight - 2 px. With 20 px rows the fifth starts
            // at 82 and needs exactly 100, so a 100 px view keeps it and a 99 px view sends it to
            // the top of the next column.
            if (s.height < y + rowHeight - 2) {
                x += 255;
                y = 2;
            }
        } else {
            x += 170;
            // Only the left edge is compared, so the last cell of a row may reach past the limit:
            // the third of three ends at 510, beyond 495.
            if (x >= columnsWidth) {
                x = 5;
                y += rowHeight;
            }
        }
        cells.push_back({x, y, width, rowHeight});
    }
    return cells;
}

// Returns the lowest item with the point strictly inside its cell, or -1. The edges are excluded
// on all four sides, so a point on the line shared by two rows belongs to neither.
int32_t BruteHit(const FileViewLayout& l, int32_t x, int32_t y)
{
    for (int32_t i = 0; i < l.Count(); ++i) {
        Cell c = CellOf(l, i);
        if (c.x < x && x < c.x + c.w && c.y < y && y < c.y + c.h) return i;
    }
    return -1;
}

// Finds the first and last item whose cell overlaps the view at scroll position (sx, sy); a cell
// that only touches the view's edge does not count. The result is a span of numbers, so in the
// icon and compact modes it can take in items that lie out of view, as when only the middle cells
// of several rows show.
FileViewLayout::Range BruteVisible(const FileViewLayout& l, const ViewSetup& s, int32_t sx, int32_t sy)
{
    FileViewLayout::Range r;
    bool any = false;
    for (int32_t i = 0; i < l.Count(); ++i) {
        Cell c = CellOf(l, i);
        const bool meets = c.x < sx + s.width && c.x + c.w > sx && c.y < sy + s.height && c.y + c.h > sy;
        if (!meets) continue;
        if (!any) r.first = i;
        r.last = i;
        any = true;
    }
    return any ? r : FileViewLayout::Range{};
}

// Configurations over every mode, with rows of 1 to many cells and short compact views.
std::vector<ViewSetup> Configurations()
{
    // The loops give 5 * 3 * 2 * 3 = 90 setups. Their 47 items are a prime number, so rows or
    // columns of 2 to 46 cells leave the last one partly filled, and the arithmetic must not find
    // items in the empty slots.
    std::vector<ViewSetup> v;
    for (int32_t mode : {0, 1, 2, 3, 4}) {
        for (int32_t iconSize : {16, 32, 128}) {
            for (int32_t columns : {0, 3}) {
                for (auto [w, h] : {std::pair{300, 100}, std::pair{700, 400}, std::pair{1013, 257}}) {
                    v.push_back({mode, iconSize, 47, w, h, columns, 700, 16});
                }
            }
        }
    }
    return v;
}

}   // namespace

// The details header is drawn over the rows: the first row starts where the header band
// ends, so no part of it hides under the header and no point of the band holds an item.
TEST(FileViewLayoutNumbers, DetailsRowsStartBelowTheHeaderBand)
{
    for (const int32_t iconSize : {16, 24, 32, 48, 64, 128}) {
        const FileViewLayout l = Make({2, iconSize, 5, 700, 400, 0, 906});
        EXPECT_GE(l.CellRect(0).Top, MouseRules::kHeaderBand) << iconSize;
        // x = 100 lies well inside the 906 px row, so it is y alone that makes these points miss.
        for (int32_t y = 0; y < MouseRules::kHeaderBand; ++y) EXPECT_EQ(l.CellAt(100, y), -1) << iconSize << " " << y;
        EXPECT_EQ(l.VisibleRange(0, 0).first, 0) << iconSize;
    }
}

// Each case gives one item's cell as x, y, width and height, then the items per row and the rows
// per column. The count that has no meaning in a mode is 1: ColumnsPerRow outside the icon modes,
// RowsPerColumn outside compact. Tops are the first top plus whole rows, as in details with 32 px
// icons: 20 + 3 * 36 = 128.
TEST(FileViewLayoutNumbers, CellsOfEachMode)
{
    struct Case {
        const char* what;
        ViewSetup s;
        int32_t item;
        Cell cell;
        int32_t perRow;
        int32_t perColumn;
    } cases[] = {
        {"list: first row", {0, 16, 5, 300, 200}, 0, {0, 2, 300, 20}, 1, 1},
        {"list: rows touch", {0, 16, 5, 300, 200}, 1, {0, 22, 300, 20}, 1, 1},
        {"list: narrow view keeps 25 px", {0, 16, 5, 10, 200}, 0, {0, 2, 25, 20}, 1, 1},
        {"details: under the header band", {2, 16, 5, 300, 200, 0, 906}, 0, {0, 20, 906, 20}, 1, 1},
        {"details: row 3", {2, 32, 5, 300, 200, 0, 906}, 3, {0, 128, 906, 36}, 1, 1},
        {"icons 32, three a row", {1, 32, 9, 900, 400, 3}, 2, {345, 5, 165, 67}, 3, 1},
        {"icons 32, fourth starts row 2", {1, 32, 9, 900, 400, 3}, 3, {5, 72, 165, 67}, 3, 1},
        {"fit in 300 px: one a row", {1, 32, 9, 300, 400, 0}, 1, {5, 72, 165, 67}, 1, 1},
        {"fit in 700 px: four a row", {1, 32, 9, 700, 400, 0}, 3, {515, 5, 165, 67}, 4, 1},
        {"fit in 700 px: fifth wraps", {1, 32, 9, 700, 400, 0}, 4, {5, 72, 165, 67}, 4, 1},
        {"thumbnails 128", {3, 128, 9, 700, 400, 0}, 5, {175, 168, 165, 163}, 4, 1},
        {"compact: five a column", {4, 16, 11, 300, 100}, 4, {0, 82, 255, 20}, 1, 5},
        {"compact: sixth tops column 2", {4, 16, 11, 300, 100}, 5, {255, 2, 255, 20}, 1, 5},
        {"compact: eleventh alone", {4, 16, 11, 300, 100}, 10, {510, 2, 255, 20}, 1, 5},
        {"compact: 99 px holds four", {4, 16, 11, 300, 99}, 4, {255, 2, 255, 20}, 1, 4},
    };
    for (const auto& c : cases) {
        FileViewLayout l = Make(c.s);
        EXPECT_EQ(CellOf(l, c.item), c.cell) << c.what;
        EXPECT_EQ(l.ColumnsPerRow(), c.perRow) << c.what;
        EXPECT_EQ(l.RowsPerColumn(), c.perColumn) << c.what;
    }
}

TEST(FileViewLayoutNumbers, IconRowsHoldTheChosenCount)
{
    // By the cursor's rule the last cell of a row starts at 170 * n - 165, which must stay below
    // the limit of 165 * n. That holds for n under 33; at n = 10 it is 1535 against 1650. The view
    // is only 400 px wide, so a chosen count also has to win over what would fit.
    for (int32_t n : {2, 3, 4, 5, 10}) {
        FileViewLayout l = Make({1, 32, 3 * n, 400, 300, n});
        EXPECT_EQ(l.IconColumnsWidth(), n * 165);
        EXPECT_EQ(l.ColumnsPerRow(), n);
        EXPECT_EQ(l.GetIconColumnWidth(), n);
        EXPECT_EQ(CellOf(l, n - 1).y, 5) << n;
        // Item n opens the second row, one icon row of 32 + 35 = 67 px below the first top of 5.
        EXPECT_EQ(CellOf(l, n), (Cell{5, 72, 165, 67})) << n;
    }
    // Without a chosen count the width follows each SetViewSize: the view less 165, but at least
    // 165. 700 gives 535, while 300 and 0 would give 135 and -165 and are raised.
    // GetIconColumnWidth reports the chosen 0, not the fitted count.
    FileViewLayout fit = Make({1, 32, 10, 700, 300, 0});
    EXPECT_EQ(fit.IconColumnsWidth(), 535);
    EXPECT_EQ(fit.GetIconColumnWidth(), 0);
    fit.SetViewSize(300, 300);
    EXPECT_EQ(fit.IconColumnsWidth(), 165);
    fit.SetViewSize(0, 0);
    EXPECT_EQ(fit.IconColumnsWidth(), 165);
}

TEST(FileViewLayoutNumbers, RowHeightsAndModesOutsideTheRange)
{
    struct Case {
        int32_t mode;
        int32_t iconSize;
        int32_t rowHeight;
    } cases[] = {
        {0, 16, 20},   {2, 16, 20}, {4, 16, 20}, {1, 16, 51},
        {3, 128, 163}, {1, 32, 67}, {0, 0, 4},   {1, -20, 35},   // a negative icon size counts as 0
    };
    for (const auto& c : cases) EXPECT_EQ(Make({c.mode, c.iconSize}).RowHeight(), c.rowHeight) << c.mode;

    // Checking View() alone would miss a raw mode that still steers the cells or the scroll units,
    // so those answers are compared with a real list as well.
    for (int32_t mode : {-1, 5, 99, INT32_MIN}) {
        FileViewLayout odd = Make({mode, 16, 30, 400, 300});
        FileViewLayout list = Make({0, 16, 30, 400, 300});
        EXPECT_EQ(odd.View(), 0) << mode;
        for (int32_t i : {0, 7, 29}) EXPECT_EQ(CellOf(odd, i), CellOf(list, i)) << mode;
        EXPECT_EQ(odd.VerticalMaximum(), list.VerticalMaximum()) << mode;
        EXPECT_EQ(odd.HorizontalUnit(), 16) << mode;
    }
}

// The arithmetic layout puts every item where the view's cursor, advanced item by item,
// would put it.
TEST(FileViewLayoutNumbers, MatchesTheCursorItemByItem)
{
    for (const ViewSetup& s : Configurations()) {
        // Below one row's height the cursor wraps before its first item and puts it at x 255.
        // Among these setups that concerns compact views 100 px tall with 128 px icons, whose rows
        // take 132. CompactViewLessThanOneRowTallShowsOneItemAColumn states what the layout does
        // there instead.
        if (s.mode == 4 && s.height < s.iconSize + 4) continue;   // the cursor would leave column 0 empty
        FileViewLayout l = Make(s);
        std::vector<Cell> expected = PlaceByCursor(s);
        for (int32_t i = 0; i < s.count; ++i) {
            ASSERT_EQ(CellOf(l, i), expected[i])
                << "mode " << s.mode << " icon " << s.iconSize << " columns " << s.columns << " view " << s.width << "x"
                << s.height << " item " << i;
        }
        // The content ends at the farthest right and bottom edges of the cells, so a short last
        // row or column does not shrink it.
        int32_t right = 0, bottom = 0;
        for (const Cell& c : expected) {
            right = std::max(right, c.x + c.w);
            bottom = std::max(bottom, c.y + c.h);
        }
        EXPECT_EQ(l.ContentWidth(), right) << s.mode;
        EXPECT_EQ(l.ContentHeight(), bottom) << s.mode;
    }
    // A number outside 0 to count - 1 must give an all-zero rectangle, not a cell extrapolated
    // from the grid.
    EXPECT_EQ(CellOf(Make({1, 16, 3}), 3), (Cell{})) << "past the last item";
    EXPECT_EQ(CellOf(Make({1, 16, 3}), -1), (Cell{}));
}

// Row 0 of the list spans 2 to 22 and answers for y 3 to 21; the line at 22 misses both rows.
// Between icon cells the gap and the two edges beside it miss, x 170 to 175 in the first row.
TEST(FileViewLayoutHit, StrictBoundsAtTheEdges)
{
    struct Case {
        const char* what;
        ViewSetup s;
        int32_t x;
        int32_t y;
        int32_t hit;
    } cases[] = {
        {"list: inside row 0", {0, 16, 5, 300, 200}, 10, 12, 0},
        {"list: last pixel of row 0", {0, 16, 5, 300, 200}, 299, 21, 0},
        {"list: line between rows 0 and 1", {0, 16, 5, 300, 200}, 10, 22, -1},
        {"list: first pixel of row 1", {0, 16, 5, 300, 200}, 10, 23, 1},
        {"list: top edge of row 0", {0, 16, 5, 300, 200}, 10, 2, -1},
        {"list: left edge", {0, 16, 5, 300, 200}, 0, 12, -1},
        {"list: right edge", {0, 16, 5, 300, 200}, 300, 12, -1},
        {"list: below the last row", {0, 16, 5, 300, 200}, 10, 103, -1},
        {"details: header band", {2, 16, 5, 300, 200, 0, 906}, 10, 10, -1},
        {"details: first row", {2, 16, 5, 300, 200, 0, 906}, 905, 21, 0},
        {"details: past the last column", {2, 16, 5, 300, 200, 0, 906}, 906, 18, -1},
        {"icons: last pixel of cell 0", {1, 32, 9, 900, 400, 3}, 169, 71, 0},
        {"icons: right edge of cell 0", {1, 32, 9, 900, 400, 3}, 170, 30, -1},
        {"icons: gap", {1, 32, 9, 900, 400, 3}, 173, 30, -1},
        {"icons: left edge of cell 1", {1, 32, 9, 900, 400, 3}, 175, 30, -1},
        {"icons: first pixel of cell 1", {1, 32, 9, 900, 400, 3}, 176, 30, 1},
        {"icons: edge between rows", {1, 32, 9, 900, 400, 3}, 30, 72, -1},
        {"icons: row 2 under cell 1", {1, 32, 9, 900, 400, 3}, 200, 73, 4},
        {"icons: past the row's cells", {1, 32, 9, 900, 400, 3}, 520, 30, -1},
        {"icons: short last row", {1, 32, 8, 900, 400, 3}, 400, 140, -1},
        {"compact: column 1 row 0", {4, 16, 11, 300, 100}, 256, 3, 5},
        {"compact: column edge", {4, 16, 11, 300, 100}, 255, 3, -1},
        {"compact: below a full column", {4, 16, 11, 300, 100}, 10, 103, -1},
        {"compact: under the eleventh", {4, 16, 11, 300, 100}, 600, 30, -1},
        {"empty view", {0, 16, 0, 300, 100}, 10, 10, -1},
        {"far negative point", {0, 16, 5, 300, 100}, INT32_MIN, INT32_MIN, -1},
        {"far positive point", {1, 16, 5, 300, 100}, INT32_MAX, INT32_MAX, -1},
    };
    // Some misses fall on slots that the arithmetic can number though no item stands there. (400,
    // 140) is the place of item 8 when there are eight icons, and (600, 30) is that of item 11 of
    // eleven in compact. (520, 30) is where a fourth cell would stand, but the row holds three.
    // The INT32 limits must reach -1 without overflowing.
    for (const auto& c : cases) {
        FileViewLayout l = Make(c.s);
        EXPECT_EQ(l.CellAt(c.x, c.y), c.hit) << c.what;
    }
}

TEST(FileViewLayoutHit, EqualsAScanOfAllCellsAtRandomPoints)
{
    // The fixed seed draws the same points on every run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 rng(20261213);
    for (const ViewSetup& s : Configurations()) {
        FileViewLayout l = Make(s);
        // Points run from 20 px before the content to 40 px past it, so misses beyond each side
        // are drawn along with cells, edges and gaps.
        std::uniform_int_distribution<int32_t> xs(-20, std::max(l.ContentWidth(), 1) + 40);
        std::uniform_int_distribution<int32_t> ys(-20, std::max(l.ContentHeight(), 1) + 40);
        for (int k = 0; k < 250; ++k) {
            const int32_t x = xs(rng), y = ys(rng);
            ASSERT_EQ(l.CellAt(x, y), BruteHit(l, x, y)) << "mode " << s.mode << " icon " << s.iconSize << " view "
                                                         << s.width << "x" << s.height << " at " << x << "," << y;
        }
    }
}

TEST(FileViewLayoutVisible, EqualsAScanOfAllCells)
{
    std::mt19937 rng(7);
    std::vector<ViewSetup> setups = Configurations();
    // These add shapes the configurations lack: a compact view shorter than one row, details rows
    // of width 0, and an icon row with room for ten cells that holds five.
    for (ViewSetup s :
         {ViewSetup{4, 16, 47, 300, 10}, ViewSetup{2, 16, 47, 300, 200, 0, 0}, ViewSetup{1, 16, 5, 900, 300, 10}})
        setups.push_back(s);
    for (const ViewSetup& s : setups) {
        FileViewLayout l = Make(s);
        // The narrowest view is 300 px wide, so at -300 it ends at x 0, before the first cell.
        // Empty ranges are drawn that way too.
        std::uniform_int_distribution<int32_t> xs(-300, l.ContentWidth() + 100);
        std::uniform_int_distribution<int32_t> ys(-300, l.ContentHeight() + 100);
        for (int k = 0; k < 120; ++k) {
            const int32_t sx = xs(rng), sy = ys(rng);
            FileViewLayout::Range got = l.VisibleRange(sx, sy);
            FileViewLayout::Range want = BruteVisible(l, s, sx, sy);
            ASSERT_EQ(got.Empty(), want.Empty()) << "mode " << s.mode << " at " << sx << "," << sy;
            // Two empty ranges count as equal whatever their first and last hold.
            if (want.Empty()) continue;
            ASSERT_EQ(got.first, want.first) << "mode " << s.mode << " at " << sx << "," << sy;
            ASSERT_EQ(got.last, want.last) << "mode " << s.mode << " at " << sx << "," << sy;
        }
    }
}

TEST(FileViewLayoutVisible, TopOfAListScrolledByOnePixelStillShowsRowZero)
{
    FileViewLayout l = Make({0, 16, 100, 300, 100});
    // At 21 the last pixel of row 0 is still in view. Dividing without taking off the 2 px margin
    // would give 21 / 20 = 1 and lose the row.
    EXPECT_EQ(l.VisibleRange(0, 21).first, 0);   // row 0 spans 2 to 21
    EXPECT_EQ(l.VisibleRange(0, 22).first, 1);
    EXPECT_EQ(l.CellAt(5, 21), 0);
    EXPECT_EQ(l.VisibleRange(0, 0).last, 4);   // row 4 starts at 82, row 5 at 102
}

// The maxima count scroll steps, not pixels. Sideways, details round up: 906 - 300 = 606 px needs
// 38 steps of 16. Compact rounds down: 765 - 300 = 465 px gives 29. Down a list, 100 rows end at
// 2002, so 1602 px lie below a 400 px view; that is 100 whole steps, and one more is added. A page
// step of 0 leaves 1 for the list and 0 for icons.
TEST(FileViewLayoutScroll, MaximaOfEachMode)
{
    struct Case {
        const char* what;
        ViewSetup s;
        int32_t h;
        int32_t v;
    } cases[] = {
        {"empty list, a page tall", {0, 16, 0, 300, 400}, 0, 0},
        {"empty list, under a page", {0, 16, 0, 300, 10}, 0, 1},
        // the row's last 6 px need a 38th step
        {"empty details", {2, 16, 0, 300, 5, 0, 906}, 38, 1},
        {"list of 100", {0, 16, 100, 300, 400}, 0, 101},
        // 50 rows end at 1017: 38 steps would leave 9 px of the last row below the view
        {"details of 50", {2, 16, 50, 300, 400, 0, 1000}, 44, 39},
        {"details a step wider than the view", {2, 16, 50, 300, 400, 0, 316}, 1, 39},
        {"details wider than its columns", {2, 16, 50, 1200, 400, 0, 1200}, 0, 39},
        {"icons: 40 three a row", {1, 16, 40, 400, 400, 3}, 1, 32},
        {"icons: empty", {1, 16, 0, 600, 100, 3}, 0, 10},
        {"thumbnails: fit to 700", {3, 128, 20, 700, 400, 0}, 0, 32},
        {"compact: eleven in three columns", {4, 16, 11, 300, 100}, 29, 0},
        {"compact: all fits", {4, 16, 11, 800, 100}, 0, 0},
        {"page step 0", {0, 16, 100, 300, 400, 0, 906, 0}, 0, 1},
        {"icons, page step 0", {1, 16, 40, 600, 400, 3, 906, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        FileViewLayout l = Make(c.s);
        EXPECT_EQ(l.HorizontalMaximum(), c.h) << c.what;
        EXPECT_EQ(l.VerticalMaximum(), c.v) << c.what;
    }
}

TEST(FileViewLayoutScroll, TheLastRowOfAListCanBeScrolledIntoView)
{
    for (int32_t mode : {0, 2}) {
        for (int32_t count : {1, 7, 50, 333}) {
            for (int32_t height : {1, 15, 16, 17, 100, 399, 400}) {
                for (int32_t step : {1, 16, 20}) {
                    FileViewLayout l = Make({mode, 16, count, 300, height, 0, 906, step});
                    // This is the view's bottom edge at the farthest scroll. For the 100 rows of
                    // the table above it is 101 * 16 + 400 = 2016, 14 px past the content's end at
                    // 2002.
                    const int32_t bottom = l.ScrollPositionY(l.VerticalMaximum()) + height;
                    EXPECT_GE(bottom, l.ContentHeight()) << mode << " " << count << " " << height << " " << step;
                    // At a maximum of 0 the view may simply be taller than its content, so the
                    // limit on empty space below the last row applies only when there is something
                    // to scroll.
                    if (l.VerticalMaximum() > 0) {
                        EXPECT_LT(bottom - l.ContentHeight(), 2 * step) << "no more than the rule's slack";
                    }
                }
            }
        }
    }
}

// Vertical values count page steps, 3 * 20 = 60 whatever the mode. The sideways unit depends on
// the mode alone, 165 for icons and 16 otherwise, and ignores the page step.
TEST(FileViewLayoutScroll, ValueTimesStep)
{
    struct Case {
        int32_t mode;
        int32_t unit;
    } cases[] = {{0, 16}, {1, 165}, {2, 16}, {3, 165}, {4, 16}, {9, 16}};
    for (const auto& c : cases) {
        FileViewLayout l = Make({c.mode, 16, 10, 300, 300, 0, 906, 20});
        EXPECT_EQ(l.HorizontalUnit(), c.unit) << c.mode;
        EXPECT_EQ(l.ScrollPositionX(3), 3 * c.unit) << c.mode;
        EXPECT_EQ(l.ScrollPositionY(3), 60) << c.mode;
    }
    // INT32_MAX * 165 does not fit in 32 bits, so the product is held at the limit and cannot wrap
    // to a negative position.
    EXPECT_EQ(Make({1}).ScrollPositionX(INT32_MAX), INT32_MAX) << "saturates";
}

// In the list an item gets a new value when it starts above the end of the view's first step, here
// 176, or ends below the view's bottom at 480; otherwise nullopt leaves the scroll alone. The
// value is the item's top in whole steps less one, and not below 0: row 24 at 482 gives 30 - 1 =
// 29.
TEST(FileViewLayoutScroll, ListIndexBringsTheItemIntoView)
{
    // View 320 tall scrolled to 160, page step 16.
    struct Case {
        const char* what;
        int32_t mode;
        int32_t item;
        std::optional<int32_t> value;
    } cases[] = {
        {"list: below the bottom", 0, 24, 29},               // y 482
        {"list: last row crossing the bottom", 0, 23, 27},   // y 462, ends at 482
        {"list: just fits at the bottom", 0, 22, std::nullopt},
        {"list: in the top step", 0, 8, 9},   // y 162 < 176
        {"list: under the top step", 0, 9, std::nullopt},
        {"list: above the view", 0, 0, 0},                 // y 2: less than one step
        {"details: above the header band", 2, 7, 9},       // y 160 < 172
        {"details: under the band", 2, 8, std::nullopt},   // y 180
        {"details: below the bottom", 2, 23, 29},          // y 480
        {"outside the items", 0, 100, std::nullopt},
        {"before the items", 0, -1, std::nullopt},
    };
    for (const auto& c : cases) {
        FileViewLayout l = Make({c.mode, 16, 100, 300, 320, 0, 906, 16});
        EXPECT_EQ(l.ListIndexScrollValue(c.item, 160), c.value) << c.what;
    }
    // Wherever it was, a scrolled item then stands one to two steps below the top.
    FileViewLayout l = Make({0, 16, 100, 300, 320, 0, 906, 16});
    // Row 0 is left out because the scroll cannot go below 0, which leaves it 2 px from the top.
    // For the rest, the step taken off leaves 16 px plus the remainder: row 24 stands at 482 - 464
    // = 18. The value is not held to VerticalMaximum: row 99 at 1982 needs 122, far past the end
    // of the bar.
    for (int32_t i = 1; i < 100; ++i) {
        for (int32_t top : {0, 160, 1600}) {
            auto v = l.ListIndexScrollValue(i, top);
            if (!v) continue;
            const int32_t y = l.CellRect(i).Top - l.ScrollPositionY(*v);
            EXPECT_GE(y, 16) << i << " from " << top;
            EXPECT_LT(y, 32) << i << " from " << top;
        }
    }
}

// Sideways the value is the cell's left edge in whole units, with no step taken off, and it is
// held to HorizontalMaximum. The second compact column at 255 gives 15; the third at 510 would
// give 31, but the bar ends at 29.
TEST(FileViewLayoutScroll, ListIndexSideways)
{
    struct Case {
        const char* what;
        ViewSetup s;
        int32_t item;
        int32_t scrollX;
        std::optional<int32_t> value;
    } cases[] = {
        {"compact: shown", {4, 16, 11, 300, 100}, 0, 0, std::nullopt},
        {"compact: column 2 cut at the right", {4, 16, 11, 300, 100}, 5, 0, 15},
        {"compact: last column, up to the bar's end", {4, 16, 11, 300, 100}, 10, 0, 29},
        {"compact: left of the view", {4, 16, 11, 300, 100}, 0, 464, 0},
        {"icons: third cell right of the view", {1, 16, 9, 400, 300, 3}, 2, 0, 1},
        {"icons: shown", {1, 16, 9, 400, 300, 3}, 1, 0, std::nullopt},
        {"list rows never scroll sideways", {0, 16, 11, 100, 100}, 3, 50, std::nullopt},
        {"details rows never scroll sideways", {2, 16, 11, 100, 100, 0, 906}, 3, 50, std::nullopt},
    };
    for (const auto& c : cases) {
        FileViewLayout l = Make(c.s);
        EXPECT_EQ(l.ListIndexScrollValueX(c.item, c.scrollX), c.value) << c.what;
    }
}

// No exact cells are expected of these setups. What must hold is that the counts per row and per
// column are at least 1, that the maxima are not negative, and that a view without area shows
// nothing.
TEST(FileViewLayoutEdges, ZeroNegativeAndShortViews)
{
    struct Case {
        const char* what;
        ViewSetup s;
    } cases[] = {
        {"zero view, list", {0, 16, 20, 0, 0}},
        {"zero view, icons", {1, 16, 20, 0, 0}},
        {"zero view, details", {2, 16, 20, 0, 0, 0, 0}},
        {"zero view, compact", {4, 16, 20, 0, 0}},
        {"negative view, thumbnails", {3, 16, 20, -50, -50, 0}},
        {"negative columns", {1, 16, 20, 300, 300, -4}},
        {"negative count", {4, 16, -3, 300, 300}},
        {"zero page step", {1, 16, 20, 300, 300, 3, 906, 0}},
        {"huge icon size", {1, INT32_MAX, 20, 300, 300}},
        {"huge count", {4, 16, INT32_MAX, 300, 10}},
    };
    for (const auto& c : cases) {
        FileViewLayout l = Make(c.s);
        EXPECT_GE(l.ColumnsPerRow(), 1) << c.what;
        EXPECT_GE(l.RowsPerColumn(), 1) << c.what;
        EXPECT_GE(l.HorizontalMaximum(), 0) << c.what;
        EXPECT_GE(l.VerticalMaximum(), 0) << c.what;
        if (c.s.width <= 0 || c.s.height <= 0) {
            EXPECT_TRUE(l.VisibleRange(0, 0).Empty()) << c.what;
        }
        for (int32_t i : {0, 1, l.Count() - 1}) {
            // With nothing to show, Count() - 1 is negative and names no item.
            if (i < 0) continue;
            cRect r = l.CellRect(i);
            // One pixel in from the corner is the first point the strict bounds accept, which
            // takes a cell more than 1 px wide and high. A huge count or icon size can push a cell
            // to the int32 limit, where adding 1 to its corner could overflow, so such cells are
            // passed over.
            if (r.Width > 1 && r.Height > 1 && r.Left < INT32_MAX - 1 && r.Top < INT32_MAX - 1) {
                EXPECT_EQ(l.CellAt(r.Left + 1, r.Top + 1), i) << c.what;
            }
        }
        (void)l.ListIndexScrollValue(l.Count() - 1, 0);
        (void)l.ListIndexScrollValueX(l.Count() - 1, 0);
    }
}

// All three heights are below the 20 px row, yet a column still takes one item, or no item would
// have a place. Four columns are 1020 px wide, so the sideways maximum is 720 / 16 = 45.
TEST(FileViewLayoutEdges, CompactViewLessThanOneRowTallShowsOneItemAColumn)
{
    for (int32_t height : {0, 1, 19}) {
        FileViewLayout l = Make({4, 16, 4, 300, height});
        EXPECT_EQ(l.RowsPerColumn(), 1) << height;
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(CellOf(l, i), (Cell{255 * i, 2, 255, 20})) << height;
        EXPECT_EQ(l.HorizontalMaximum(), (4 * 255 - 300) / 16) << height;
        EXPECT_EQ(l.VerticalMaximum(), 0) << height;
    }
}

// Every setter changes what the next query answers, also after earlier queries.
TEST(FileViewLayoutEdges, SettersAfterQueriesTakeEffect)
{
    const ViewSetup base{1, 16, 40, 700, 300, 0, 906, 16};
    // Each after repeats base with just the values that change sets, so a fresh layout made from
    // it shows what the altered one must answer.
    struct Case {
        const char* what;
        void (*change)(FileViewLayout&);
        ViewSetup after;
    } cases[] = {
        {"mode", [](FileViewLayout& l) { l.SetView(4); }, {4, 16, 40, 700, 300, 0, 906, 16}},
        {"icon size", [](FileViewLayout& l) { l.SetIconSize(64); }, {1, 64, 40, 700, 300, 0, 906, 16}},
        {"count", [](FileViewLayout& l) { l.SetCount(3); }, {1, 16, 3, 700, 300, 0, 906, 16}},
        {"view size", [](FileViewLayout& l) { l.SetViewSize(400, 90); }, {1, 16, 40, 400, 90, 0, 906, 16}},
        {"columns", [](FileViewLayout& l) { l.SetColumnWidths(2); }, {1, 16, 40, 700, 300, 2, 906, 16}},
        {"page step", [](FileViewLayout& l) { l.SetPageStep(20); }, {1, 16, 40, 700, 300, 0, 906, 20}},
    };
    for (const auto& c : cases) {
        FileViewLayout l = Make(base);
        (void)l.CellRect(39);
        (void)l.VerticalMaximum();
        c.change(l);
        FileViewLayout fresh = Make(c.after);
        EXPECT_EQ(CellOf(l, 2), CellOf(fresh, 2)) << c.what;
        // Item 39 is the last one in base. When the count drops to 3, both layouts must give the
        // empty cell for it.
        EXPECT_EQ(CellOf(l, 39), CellOf(fresh, 39)) << c.what;
        EXPECT_EQ(l.VerticalMaximum(), fresh.VerticalMaximum()) << c.what;
        EXPECT_EQ(l.HorizontalMaximum(), fresh.HorizontalMaximum()) << c.what;
    }
    // Row width is tested apart, because the icon cells of base are 165 px wide whatever it is.
    FileViewLayout details = Make({2, 16, 10, 300, 300, 0, 906});
    (void)details.CellRect(0);
    details.SetRowWidth(1200);
    EXPECT_EQ(details.CellRect(0).Width, 1200);
}
