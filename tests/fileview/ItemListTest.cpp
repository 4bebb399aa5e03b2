/*
 * Drives an `ItemList` over small real files and checks that rows, selection order and per-item
 * state agree after insertions, removals and selection changes. The fixture hangs hooks on the
 * list that place cells and count callbacks, and its helpers turn rows and selection into name
 * lists that a test can compare at once. Table tests empty the shared list before a case, fill it,
 * select by name, act once and compare. The last test runs random operations on the list and on
 * plain containers side by side, so the rules pinned down in the tables are also checked in long
 * mixtures.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/RuntimeExceptionPlus.h"
#include "fileview/model/DragPic.h"
#include "fileview/model/ItemList.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/values/Exceptions.h"
#include "support/FileFixture.h"

using fw::New;
using fw::Ref;
using testfs::TempDir;
using Names = std::vector<std::string>;

namespace {

std::string NameOf(const Ref<DragPic>& item) { return item->GetNativeFileRecord()->Name; }

// Ascending or descending by name; with `firstLetter`, names alike in their first letter
// compare equal.
ItemList::ItemOrder ByName(bool descending, bool firstLetter = false)
{
    // Captures by value, so the order stays usable after `ByName` returns.
    return [=](const Ref<DragPic>& a, const Ref<DragPic>& b) {
        std::string x = NameOf(a), y = NameOf(b);
        if (firstLetter) x.resize(1), y.resize(1);
        // Three-way result: negative puts a first, zero means equal. Descending flips the sign:
        // "c" against "b" gives 1, returned as -1, so "c" comes first.
        const int32_t c = x < y ? -1 : (x > y ? 1 : 0);
        return descending ? -c : c;
    };
}

// A view's item list over real files; cells are laid out one row of 20 pixels each.
class ItemListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The y comes from the number of cells at the time of the call, not from the file, so a
        // test can tell whether a cell stayed put while files moved through it.
        list.PlaceCell = [this](DragPic& item) {
            item.y = 20 * static_cast<int32_t>(list.mPics.Count());
            item.Height = 20;
            ++placed;
        };
        list.LastCellDropped = [this] { ++dropped; };
        list.PlaceFrom = [this](int32_t first) { placedFrom.push_back(first); };
    }

    // Writes the file on first use; later calls with the same name give a new record over the same
    // file.
    Ref<FastFolderItem> Record(const std::string& name)
    {
        if (!dir.Exists(name)) dir.File(name, name);
        return New<FastFolderItem>(dir.Item(name));
    }
    // The same file as a plain folder item, the form that `InsertFile` and `FindFileInList` are
    // given here.
    Ref<fw::FolderItem> File(const std::string& name)
    {
        if (!dir.Exists(name)) dir.File(name, name);
        return dir.Item(name);
    }
    // Appends at depth 0 and does not clear first; a test that reuses the list calls
    // `DeleteAllFiles` before this.
    void Fill(const Names& names)
    {
        for (const auto& n : names) list.AddFile(Record(n), 0);
    }
    // The names form the outer loop, so selection order follows the argument and not the rows:
    // {"d", "b"} selects d first though b stands above it. A name without a row is passed over.
    void SelectNames(const Names& names)
    {
        for (const auto& n : names)
            for (int32_t i = 0; i <= list.ListCount(); ++i)
                if (list.List(i) == n) list.SelectFile(list.Item(i), true);
    }
    Names Rows() const
    {
        Names out;
        // `ListCount()` is the last index, -1 when empty, hence `<=`; an empty list skips the
        // loop.
        for (int32_t i = 0; i <= list.ListCount(); ++i) out.push_back(list.List(i));
        return out;
    }
    Names SelectionOrder() const
    {
        Names out;
        // Oldest selection first; the file at the back is the one whose row `ListIndex()` reports.
        for (const auto& item : list.mDragging.InOrder()) out.push_back(NameOf(item));
        return out;
    }

    // Declared before the list, so the folder is destroyed after it.
    TempDir dir;
    ItemList list;
    int placed = 0;
    int dropped = 0;
    // The first row handed to `PlaceFrom`, one entry per call.
    std::vector<int32_t> placedFrom;
};

TEST_F(ItemListTest, InsertKeepsTheSelectionWithItsFiles)
{
    struct Case {
        const char* name;
        Names rows;
        Names selected;   // in selection order
        std::string file;
        // -2 asks for the sorted place; 0 and up is a position, and one past the end appends.
        int32_t index;
        bool descending;
        Names rowsAfter;
        // Where the new file landed: index 7 on two rows appends and reports 2.
        int32_t lastIndex;
        int32_t listIndex;   // selection order is unchanged by an insertion
    } cases[] = {
        {"empty view", {}, {}, "m", -2, false, {"m"}, 0, -1},
        {"one item, sorts after it", {"b"}, {"b"}, "c", -2, false, {"b", "c"}, 1, 0},
        {"one item, sorts before it", {"b"}, {"b"}, "a", -2, false, {"a", "b"}, 0, 1},
        {"one item, descending", {"b"}, {}, "c", -2, true, {"c", "b"}, 0, -1},
        {"descending, in the middle", {"e", "d", "b", "a"}, {"d", "a"}, "c", -2, true, {"e", "d", "c", "b", "a"}, 2, 4},
        {"sorts after every item", {"a", "b", "c"}, {"b"}, "d", -2, false, {"a", "b", "c", "d"}, 3, 1},
        {"at the selected cell",
         {"a", "b", "c", "d", "e"},
         {"d", "b"},
         "x",
         1,
         false,
         {"a", "x", "b", "c", "d", "e"},
         1,
         2},
        {"at the old last index", {"a", "b", "c"}, {"c"}, "x", 2, false, {"a", "b", "x", "c"}, 2, 3},
        {"past the last index", {"a", "b"}, {"a"}, "x", 7, false, {"a", "b", "x"}, 2, 0},
        {"at 0", {"a", "b"}, {"b", "a"}, "x", 0, false, {"x", "a", "b"}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must drop the selection too, or the files selected in one case would show up in the
        // next.
        list.DeleteAllFiles();
        Fill(c.rows);
        SelectNames(c.selected);
        // The order is passed even with a fixed index, where it must not matter: "x" at 1 lands
        // between "a" and "b".
        list.InsertFile(File(c.file), c.index, 0, ByName(c.descending));
        EXPECT_EQ(Rows(), c.rowsAfter);
        EXPECT_EQ(SelectionOrder(), c.selected);
        EXPECT_EQ(list.LastIndex(), c.lastIndex);
        EXPECT_EQ(list.ListIndex(), c.listIndex);
        for (int32_t i = 0; i <= list.ListCount(); ++i) {
            if (list.List(i) == c.file) {
                // The new file may take over a selected cell, as "x" does from "b" at row 1. The
                // selection has to leave with "b" to row 2 and not stick to the cell.
                EXPECT_FALSE(list.IsSelected(i));
            }
        }
        EXPECT_TRUE(list.IsConsistent());
    }
}

TEST_F(ItemListTest, InsertAmongEqualItemsGoesAfterTheFirstOfThem)
{
    Fill({"a1", "b1", "b2", "b3", "c1"});
    // By first letter "b0" equals b1, b2 and b3. It lands right behind b1, not behind the whole
    // run, so a search that looks for the end of the run would fail here.
    list.InsertFile(File("b0"), -2, 0, ByName(false, true));
    EXPECT_EQ(Rows(), (Names{"a1", "b1", "b0", "b2", "b3", "c1"}));
    list.InsertFile(File("z"), -2, 0, {});   // no order given: appended
    EXPECT_EQ(Rows().back(), "z");
}

TEST_F(ItemListTest, InsertOfAMissingFileChangesNothing)
{
    Fill({"a", "b"});
    SelectNames({"b"});
    // The item is made while the file exists and the file is deleted afterwards, so the reference
    // is valid but its path leads nowhere.
    auto gone = File("gone");
    ::remove((dir / "gone").c_str());
    list.InsertFile(gone, 0, 0, ByName(false));
    list.InsertFile(nullptr, -2, 0, ByName(false));
    EXPECT_EQ(Rows(), (Names{"a", "b"}));
    EXPECT_EQ(SelectionOrder(), (Names{"b"}));
    // Both calls came from `Fill`; the refused insertions laid out no cell.
    EXPECT_EQ(placed, 2);
}

// What belongs to a file travels with it; the cells stay where the layout put them.
TEST_F(ItemListTest, FilesCarryTheirStateBetweenCells)
{
    dir.Dir("folder");
    list.AddFile(New<FastFolderItem>(dir.Item("folder")), 0);
    Fill({"b", "c"});
    auto thumb = New<fw::Picture>(8, 8, 32);
    list.Item(0)->FileSize = 4096;   // a folder size computed meanwhile
    list.Item(0)->Expanded = true;
    list.Item(0)->Depth = 2;
    list.Item(0)->SetThumbnailPic(thumb);
    // Later checks compare with what the getter returned, so they hold whether or not the setter
    // keeps `thumb` itself.
    auto shown = list.Item(0)->GetThumbnailPic();
    // Set on cell 1, which shows "b" now and the folder after the insertion. It is expected on
    // cell 1 again, so this field stays with the cell, unlike depth or thumbnail.
    list.Item(1)->SubDirs = "12,";
    const int32_t y0 = list.Item(0)->y;

    list.InsertFile(File("a"), 0, 0, ByName(false));
    ASSERT_EQ(Rows(), (Names{"a", "folder", "b", "c"}));
    // The exception among the folder's values: a computed size does not travel and reads -1 after
    // the move.
    EXPECT_EQ(list.Item(1)->FileSize, -1);
    EXPECT_TRUE(list.Item(1)->Expanded);
    EXPECT_EQ(list.Item(1)->Depth, 2);
    EXPECT_EQ(list.Item(1)->GetThumbnailPic().get(), shown.get());
    EXPECT_TRUE(list.Item(0)->GetThumbnailPic().IsNil());
    EXPECT_FALSE(list.Item(0)->Expanded);
    EXPECT_EQ(list.Item(1)->SubDirs, "12,");
    EXPECT_EQ(list.Item(0)->y, y0);

    // The way back: the folder returns to cell 0 and its thumbnail and depth must come along.
    list.RemoveFile(0);
    EXPECT_EQ(list.Item(0)->GetThumbnailPic().get(), shown.get());
    EXPECT_EQ(list.Item(0)->Depth, 2);
}

TEST_F(ItemListTest, RemoveMovesTheSelectionWithTheFiles)
{
    struct Case {
        const char* name;
        Names selected;
        int32_t index;
        Names rowsAfter;
        Names selectionAfter;
        int32_t listIndex;
    } cases[] = {
        // The files behind the removed one move to the end of the list in index order.
        {"4 then 3 selected, remove 2", {"e", "d"}, 2, {"a", "b", "d", "e"}, {"d", "e"}, 3},
        {"removed file was selected", {"c", "a"}, 2, {"a", "b", "d", "e"}, {"a"}, 0},
        {"last item selected", {"b", "e"}, 4, {"a", "b", "c", "d"}, {"b"}, 1},
        {"before the selection", {"b"}, 0, {"b", "c", "d", "e"}, {"b"}, 0},
        {"after the selection", {"b", "a"}, 3, {"a", "b", "c", "e"}, {"b", "a"}, 0},
        {"index outside", {"b"}, 5, {"a", "b", "c", "d", "e"}, {"b"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list.DeleteAllFiles();
        // Set by hand, since adding files leaves this counter alone: after five additions it is
        // still expected at 4, and a removal takes one off.
        list.TotalFiles = 4;
        Fill({"a", "b", "c", "d", "e"});
        SelectNames(c.selected);
        // Reset after the setup, so that just the removal is counted.
        dropped = 0;
        // With e then d selected, removing row 2 shifts d to 2 and e to 3. They are selected anew
        // in that order, so the order becomes d, e and `ListIndex()` gives 3. Selected files
        // before the removed row keep their order.
        list.RemoveFile(c.index);
        EXPECT_EQ(Rows(), c.rowsAfter);
        EXPECT_EQ(SelectionOrder(), c.selectionAfter);
        EXPECT_EQ(list.ListIndex(), c.listIndex);
        // Read off the table: five rows went in, so four expected rows mean a removal took place.
        const bool removed = c.rowsAfter.size() == 4;
        EXPECT_EQ(dropped, removed ? 1 : 0);
        EXPECT_EQ(list.TotalFiles, removed ? 3 : 4);
        EXPECT_TRUE(list.IsConsistent());
    }
}

// A tree row collapses before it goes: its children leave with it.
TEST_F(ItemListTest, RemovingAnExpandedRowCollapsesItFirst)
{
    Fill({"p", "c1", "c2", "q", "r"});
    list.Item(0)->Expanded = true;
    std::vector<int32_t> collapsed;
    // Plays the tree's part and changes the list while `RemoveFile` is still running. For row 0 it
    // takes out rows 1 and 2, so r moves from 4 to 2, and to 1 once p itself is gone.
    list.CollapseRow = [&](int32_t row) {
        collapsed.push_back(row);
        list.RemoveFiles(row + 1, row + 3);
        list.Item(row)->Expanded = false;
    };
    SelectNames({"r"});
    list.RemoveFile(0);
    EXPECT_EQ(collapsed, (std::vector<int32_t>{0}));
    EXPECT_EQ(Rows(), (Names{"q", "r"}));
    EXPECT_EQ(SelectionOrder(), (Names{"r"}));
    EXPECT_TRUE(list.IsConsistent());
}

TEST_F(ItemListTest, RemoveFilesTakesOutARangeAndRenumbers)
{
    // `first` is included and `stop` is not; a `stop` beyond the end is cut off there. A `first`
    // outside the rows does nothing, while the empty range 2..2 still reports 2 to `PlaceFrom`.
    // With 3..99 the reported row 3 lies just behind the last one left.
    struct Case {
        int32_t first, stop;
        Names rowsAfter;
        Names selectionAfter;
        std::vector<int32_t> placedFrom;
    } cases[] = {
        {2, 2, {"a", "b", "c", "d", "e"}, {"c", "e"}, {2}},
        {1, 3, {"a", "d", "e"}, {"e"}, {1}},
        {3, 99, {"a", "b", "c"}, {"c"}, {3}},
        {5, 6, {"a", "b", "c", "d", "e"}, {"c", "e"}, {}},
        {-1, 2, {"a", "b", "c", "d", "e"}, {"c", "e"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.stop);
        list.DeleteAllFiles();
        Fill({"a", "b", "c", "d", "e"});
        SelectNames({"c", "e"});
        placedFrom.clear();
        list.RemoveFiles(c.first, c.stop);
        EXPECT_EQ(Rows(), c.rowsAfter);
        EXPECT_EQ(SelectionOrder(), c.selectionAfter);
        EXPECT_EQ(placedFrom, c.placedFrom);
        EXPECT_TRUE(list.IsConsistent());
    }
}

// A long list keeps each item at its index, in the order added, with its depth and its
// selection, however its array grows.
TEST_F(ItemListTest, ItemsKeepTheirPlacesAsTheListGrowsLong)
{
    // One record serves all rows, so the test needs a single file on disk.
    const auto record = Record("one");
    std::vector<const DragPic*> added;
    // Replaces the fixture's hook: the addresses seen here show later that growth neither swapped
    // nor reordered the items.
    list.PlaceCell = [&](DragPic& item) { added.push_back(&item); };
    constexpr int32_t kRows = 70000;
    for (int32_t i = 0; i < kRows; ++i) {
        list.AddFile(record, i % 3);
        if (i % 10007 == 0) list.SelectFile(list.Item(i), true);
    }
    ASSERT_EQ(list.ListCount(), kRows - 1);
    for (int32_t i = 0; i < kRows; ++i) {
        ASSERT_EQ(list.Item(i).get(), added[i]) << i;
        ASSERT_EQ(list.GetItemDepth(i), i % 3) << i;
    }
    // Multiples of 10007 below 70000 run from 0 to 60042, which makes seven.
    EXPECT_EQ(list.SelCount(), 7);
    EXPECT_TRUE(list.IsConsistent());
    list.DeleteAllFiles();
    list.AddFile(record, 0);
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_TRUE(list.IsConsistent());
}

TEST_F(ItemListTest, QueriesOutsideTheItems)
{
    // Gives the exception's trail, or a text that cannot match the expected ending when nothing is
    // thrown.
    const auto trailOf = [](auto&& call) -> std::string {
        try {
            call();
        } catch (fw::NilObjectException& e) {
            return e.Trail;
        }
        return "no exception";
    };
    for (const Names& rows : {Names{}, Names{"a", "b"}}) {
        SCOPED_TRACE(rows.size());
        list.DeleteAllFiles();
        Fill(rows);
        const int32_t last = list.ListCount();
        EXPECT_EQ(last, static_cast<int32_t>(rows.size()) - 1);
        // The nearest indexes outside on both sides; for the empty list these are -1 and 0.
        for (int32_t i : {-1, last + 1}) {
            EXPECT_TRUE(list.Item(i).IsNil());
            EXPECT_TRUE(list.GetFileRef(i).IsNil());
            EXPECT_EQ(list.GetItemDepth(i), -1);
            EXPECT_THAT(trailOf([&] { list.List(i); }), testing::EndsWith("DragCanvas.List"));
            EXPECT_THROW(list.IsSelected(i), fw::OutOfBoundsException);
            EXPECT_THROW(list.Selected(i), fw::OutOfBoundsException);
            // Reading a selection flag outside the items throws, but setting one is ignored.
            list.Selected(i, true);
            EXPECT_EQ(list.SelCount(), 0);
        }
        if (last >= 0) {
            EXPECT_EQ(list.Item(last)->SortOrder, last);
            EXPECT_EQ(list.GetFileRef(last)->NativePath(), dir / rows.back());
            list.Selected(last, true);
            EXPECT_EQ(list.Selected(last), list.IsSelected(last));
            EXPECT_TRUE(list.Selected(last));
        }
    }
}

TEST_F(ItemListTest, ListIndexSelectsOneItemOrClears)
{
    Fill({"a", "b", "c", "d"});
    SelectNames({"a", "c"});
    // Replaces the whole selection, here a and c. The second argument says whether the item has
    // focus, which the item stores inverted in `NotHasFocus`.
    list.ListIndex(1, false);
    EXPECT_EQ(SelectionOrder(), (Names{"b"}));
    EXPECT_TRUE(list.Item(1)->NotHasFocus);
    list.ListIndex(3, true);
    EXPECT_EQ(SelectionOrder(), (Names{"d"}));
    EXPECT_FALSE(list.Item(3)->NotHasFocus);
    for (int32_t i : {-1, 4}) {
        // Selects a row first, so that the index outside has something to clear.
        list.ListIndex(2, true);
        list.ListIndex(i, true);
        EXPECT_EQ(list.SelCount(), 0);
        EXPECT_EQ(list.ListIndex(), -1);
    }
    EXPECT_TRUE(list.IsConsistent());
}

TEST_F(ItemListTest, ScrollValueBringsTheItemIntoView)
{
    // Folder pane steps of 16, a view 320 high showing content from y 160, rows 20 high.
    struct Case {
        // The view shows 160 to 480. A row at 460 ends exactly at 480 and fits; at 461 it does
        // not. How close to the top a row may come depends on the mode: 170 scrolls in mode 0 but
        // not in mode 2.
        int32_t view, y;
        // The values fit one row height above the item, in whole steps: y 500 gives 480 / 16 = 30,
        // y 461 gives 441 / 16 = 27, and y 5 ends at 0.
        int32_t value;   // -1: no scrolling
    } cases[] = {
        {0, 500, 30}, {0, 170, 9}, {0, 200, -1}, {0, 176, -1}, {0, 460, -1}, {0, 461, 27},
        {2, 170, -1}, {2, 168, 9}, {1, 159, 8},  {1, 160, -1}, {0, 5, 0},    {9, 170, 9},
    };
    auto item = New<DragPic>(New<FastFolderItem>());
    item->Height = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.view << " y " << c.y);
        item->y = c.y;
        EXPECT_EQ(ItemList::ScrollValueToShow(*item, 160, 320, 16, c.view).value_or(-1), c.value);
    }
    item->y = 100;   // a bar without a step: value 0, no division by zero
    EXPECT_EQ(ItemList::ScrollValueToShow(*item, 160, 320, 0, 0).value_or(-1), 0);
}

TEST_F(ItemListTest, FindFileInList)
{
    Fill({"a", "b", "c", "b2"});
    EXPECT_EQ(list.FindFileInList(0, File("b")), 1);
    // The search runs from the given row to the end and does not wrap round to row 1.
    EXPECT_EQ(list.FindFileInList(2, File("b")), -1);
    EXPECT_EQ(list.FindFileInList(0, File("b2")), 3);
    // Starting behind the last row there is nothing to compare, so a nil file gives -1; with rows
    // to look at it throws.
    EXPECT_EQ(list.FindFileInList(4, nullptr), -1);
    try {
        list.FindFileInList(0, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (fw::NilObjectException& e) {
        EXPECT_THAT(e.Trail, testing::EndsWith("DragCanvas.FindFileInList"));
    }
}

// Every operation mirrored on plain containers: the rows in order, the selected files in
// selection order and as a set; after each step the list must agree and stay consistent.
TEST_F(ItemListTest, RandomOperationsAgreeWithAModel)
{
    // Fixed seeds make a failure repeatable; the even ones run in descending order.
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        const bool descending = seed % 2 == 0;
        const auto order = ByName(descending);
        // Must agree with `order`, or model and list would sort a new name to different places.
        const auto before = [descending](const std::string& a, const std::string& b) {
            return descending ? a > b : a < b;
        };
        list.DeleteAllFiles();
        Names rows, chosen;
        std::set<std::string> selected;
        Names pool;
        for (int i = 0; i < 40; ++i) pool.push_back("f" + std::to_string(100 + i));
        // Yields 0 for an empty container instead of dividing by zero, so callers check for
        // emptiness before using the index.
        const auto pick = [&](size_t n) { return static_cast<int32_t>(rng() % std::max<size_t>(n, 1)); };
        const auto drop = [&](const std::string& n) {
            chosen.erase(std::remove(chosen.begin(), chosen.end(), n), chosen.end());
            selected.erase(n);
        };

        for (int step = 0; step < 400; ++step) {
            const int op = static_cast<int>(rng() % 8);
            const int32_t i = pick(rows.size());
            // The size check also keeps the search for an unused name from running forever once
            // all 40 are in the list.
            if (op <= 1 && rows.size() < pool.size()) {
                std::string n;
                do n = pool[pick(pool.size())];
                while (std::find(rows.begin(), rows.end(), n) != rows.end());
                // Works because `rows` stays sorted: insertions go to the sorted place and
                // removals keep the order. Names are unique, so there is one right place, whether
                // the list finds it (op 0) or is told it (op 1).
                const auto at = std::lower_bound(rows.begin(), rows.end(), n, before) - rows.begin();
                list.InsertFile(File(n), op == 0 ? -2 : static_cast<int32_t>(at), 0, order);
                rows.insert(rows.begin() + at, n);
            } else if (op == 2 && !rows.empty()) {
                // Mirrors single removal: selected files behind the removed row go to the end of
                // the selection order, by row. They are collected before `rows` changes.
                Names moved;
                for (size_t k = i + 1; k < rows.size(); ++k)
                    if (selected.count(rows[k])) moved.push_back(rows[k]);
                drop(rows[i]);
                for (const auto& n : moved) drop(n);
                for (const auto& n : moved) chosen.push_back(n), selected.insert(n);
                list.RemoveFile(i);
                rows.erase(rows.begin() + i);
            } else if (op == 3 && !rows.empty()) {
                // Covers zero to two rows and may reach past the end, which the model cuts off
                // itself. Unlike single removal, the surviving selection keeps its order.
                const int32_t stop = i + pick(3);
                for (int32_t k = i; k < std::min<int32_t>(stop, rows.size()); ++k) drop(rows[k]);
                rows.erase(rows.begin() + i, rows.begin() + std::min<int32_t>(stop, rows.size()));
                list.RemoveFiles(i, stop);
            } else if (op == 4 && !rows.empty()) {
                const bool select = rng() % 3 != 0;
                if (!select) drop(rows[i]);
                else if (!selected.count(rows[i])) chosen.push_back(rows[i]), selected.insert(rows[i]);
                list.SelectFile(list.Item(i), select);
            } else if (op == 5) {
                // From one before i to one after it, so -1 and one past the end occur too; both
                // clear the selection.
                const int32_t k = i - 1 + pick(3);
                chosen.clear();
                selected.clear();
                if (k >= 0 && k < static_cast<int32_t>(rows.size())) chosen = {rows[k]}, selected = {rows[k]};
                list.ListIndex(k, true);
            } else if (op == 6 && rng() % 4 == 0) {
                // Files already selected keep their places; the rest follow in row order.
                for (const auto& n : rows)
                    if (!selected.count(n)) chosen.push_back(n), selected.insert(n);
                list.SelectAll();
            } else if (op == 7 && rng() % 3 == 0) {
                chosen.clear();
                selected.clear();
                list.RemoveAllSelections();
            }
            // Fatal checks, because after one mismatch the later steps would compare states that
            // have already drifted apart.
            ASSERT_TRUE(list.IsConsistent()) << "step " << step;
            ASSERT_EQ(Rows(), rows) << "step " << step;
            ASSERT_EQ(SelectionOrder(), chosen) << "step " << step;
            // Gathers the flags item by item, a second view of the selection that must match the
            // ordered one.
            std::set<std::string> flagged;
            for (int32_t k = 0; k <= list.ListCount(); ++k)
                if (list.IsSelected(k)) flagged.insert(list.List(k));
            ASSERT_EQ(flagged, selected) << "step " << step;
            ASSERT_EQ(list.ListIndex(),
                      chosen.empty()
                          ? -1
                          : static_cast<int32_t>(std::find(rows.begin(), rows.end(), chosen.back()) - rows.begin()));
        }
    }
}

}   // namespace
