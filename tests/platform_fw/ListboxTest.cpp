/*
 * Exercises the Listbox from code alone: rows and folders, selection, cell bytes, headings,
 * sorting, column widths and scrolling. The fixture supplies an empty list; the folder tests
 * install an ExpandRow handler through ServeTree, open folders with SetExpanded and read the
 * result back through Rows(). Events are raised inside the call that causes them, so the tests log
 * them in local vectors and compare right after. Assigning HeadingIndex starts a sort: SortColumn
 * may claim it, and otherwise the built-in sort runs, with CompareRows able to set the order.
 */
#include "support/GuiFixture.h"

#include <map>
#include <string>
#include <vector>

#include "platform/fw/controls/Listbox.h"
#include "platform/fw/values/Exceptions.h"

using namespace fw;

namespace {

class ListboxTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        win = fw::New<EmptyWindow>(400, 300);
        list = Put<Listbox>(*win, 10, 10, 300, 200);
    }
    // Column 0 of every row, children marked by their indent ("  " per level).
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list->ListCount(); ++i)
            out.push_back(std::string(static_cast<size_t>(list->RowIndent(i)) * 2, ' ') + list->Cell(i, 0));
        return out;
    }
    Ref<EmptyWindow> win;
    Ref<Listbox> list;
};

// A folder tree: each name's children; a name ending in "/" is a folder.
using Tree = std::map<std::string, std::vector<std::string>>;

// The handler keeps its own copies of tree and openWhileExpanding, so callers can pass
// temporaries. The list and the log are held by reference and by pointer and must outlive the
// handler's use.
void ServeTree(Listbox& list, const Tree& tree, std::vector<std::string>* log = nullptr,
               const std::vector<std::string>& openWhileExpanding = {})
{
    list.ExpandRow = [&list, tree, log, openWhileExpanding](int32_t row) {
        const std::string name = list.Cell(row, 0);
        if (log) log->push_back("expand " + name);
        auto it = tree.find(name);
        // A folder the tree doesn't know opens with no children.
        if (it == tree.end()) return;
        for (const std::string& child : it->second) {
            if (!child.empty() && child.back() == '/') list.AddFolder(child);
            else list.AddRow(child);
            // The row just added is the one LastIndex names, already readable and writable.
            list.SetCell(list.LastIndex(), 1, "of " + name);
            // Opening the child here runs this same handler again before the remaining siblings
            // are added. The list has to return to the outer folder afterwards: with "a2/" opened,
            // x and y go in two levels deep, and a3 then follows them at one level.
            if (std::find(openWhileExpanding.begin(), openWhileExpanding.end(), child) != openWhileExpanding.end())
                list.SetExpanded(list.LastIndex(), true);
        }
    };
}

}   // namespace

TEST_F(ListboxTest, RowsAddedWhileExpandingBecomeChildrenInOrder)
{
    const Tree tree = {
        {"A/", {"a1", "a2/", "a3"}},
        {"B/", {"b1"}},
        {"a2/", {"x", "y"}},
    };
    // In the second case B/ is opened at row 4, since A/ and its three children stand above it by
    // then. The third case opens B/ first, while both folders are still at their first places.
    struct Case {
        const char* what;
        std::vector<int32_t> expandTopRows;   // expanded one after the other, by the row they stand at then
        std::vector<std::string> openWhileExpanding;
        std::vector<std::string> expected;
    } cases[] = {
        {"one folder", {0}, {}, {"A/", "  a1", "  a2/", "  a3", "B/", "C"}},
        {"the second folder after the first", {0, 4}, {}, {"A/", "  a1", "  a2/", "  a3", "B/", "  b1", "C"}},
        {"the lower folder first", {1, 0}, {}, {"A/", "  a1", "  a2/", "  a3", "B/", "  b1", "C"}},
        {"a child opened inside the handler",
         {0},
         {"a2/"},
         {"A/", "  a1", "  a2/", "    x", "    y", "  a3", "B/", "C"}},
    };
    for (const Case& c : cases) {
        list->DeleteAllRows();
        list->Hierarchical = true;
        list->ColumnCount = 2;
        list->AddFolder("A/");
        list->AddFolder("B/");
        list->AddRow("C");
        ServeTree(*list, tree, nullptr, c.openWhileExpanding);
        for (int32_t r : c.expandTopRows) list->SetExpanded(r, true);
        EXPECT_EQ(Rows(), c.expected) << c.what;
        for (int32_t i = 0; i < list->ListCount(); ++i)
            if (list->RowIndent(i) > 0) {
                // rfind with position 0 is a prefix test. ServeTree wrote this cell through
                // LastIndex, so the prefix shows that the write reached the new child and not
                // another row.
                EXPECT_EQ(list->Cell(i, 1).rfind("of ", 0), 0u) << c.what << " row " << i;
            }
    }
}

TEST_F(ListboxTest, ExpandedRaisesItsEventsBeforeReturningAndOnlyOnAChange)
{
    std::vector<std::string> log;
    list->Hierarchical = true;
    list->AddFolder("A/");
    list->AddRow("plain");
    ServeTree(*list, {{"A/", {"a1"}}}, &log);
    list->CollapseRow = [&](int32_t row) { log.push_back("collapse " + list->Cell(row, 0)); };

    list->SetExpanded(0, true);
    // This mark after the call shows that the event came before SetExpanded returned and was not
    // queued.
    log.push_back("returned");
    list->SetExpanded(0, true);   // already open: nothing
    list->SetExpanded(1, true);   // not a folder: nothing
    list->SetExpanded(0, false);
    log.push_back("returned");
    list->SetExpanded(0, false);
    // Five calls give two events: opening an open folder, opening a plain row and closing a closed
    // folder add nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"expand A/", "returned", "collapse A/", "returned"}));
    EXPECT_FALSE(list->Expanded(0));
    EXPECT_EQ(list->ListCount(), 2);
}

TEST_F(ListboxTest, CollapseRowSeesTheDescendantsWhichGoAfterIt)
{
    list->Hierarchical = true;
    list->SelectionType = Listbox::kSelectionMultiple;
    for (const char* n : {"A/", "B/"}) list->AddFolder(n);
    // a1/ is opened while A/ is still filling, which gives the collapse two levels to remove.
    ServeTree(*list, {{"A/", {"a1/", "a2"}}, {"a1/", {"deep"}}}, nullptr, {"a1/"});
    list->SetExpanded(0, true);
    ASSERT_EQ(Rows(), (std::vector<std::string>{"A/", "  a1/", "    deep", "  a2", "B/"}));
    // Row 2 is "deep", which the collapse will remove, and row 4 is B/, which has to survive it.
    list->SetSelected(2, true);
    list->SetSelected(4, true);

    std::vector<std::string> seen;
    int32_t changes = 0;
    list->Change = [&] { ++changes; };
    list->CollapseRow = [&](int32_t row) {
        seen.push_back(std::to_string(row));
        for (int32_t i = 0; i < list->ListCount(); ++i) seen.push_back(list->Cell(i, 0));
        // The order is CollapseRow, then the removal, then Change, so the handler can still read
        // the rows that are about to go.
        EXPECT_EQ(changes, 0);
    };
    list->SetExpanded(0, false);
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "A/", "a1/", "deep", "a2", "B/"}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A/", "B/"}));
    // "deep" was selected and went with the collapse: one Change; B stays selected.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list->SelCount(), 1);
    // B/ moved from row 4 to row 1 and its selection moved with it.
    EXPECT_TRUE(list->Selected(1));
}

TEST_F(ListboxTest, RemoveRowTakesTheDescendantsAlong)
{
    list->Hierarchical = true;
    for (const char* n : {"A/", "B/"}) list->AddFolder(n);
    ServeTree(*list, {{"A/", {"a1/", "a2"}}, {"a1/", {"deep"}}}, nullptr, {"a1/"});
    list->SetExpanded(0, true);
    // Row 1 is a1/, and "deep" under it goes too. Removing row 0 then takes a2 along with A/.
    list->RemoveRow(1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A/", "  a2", "B/"}));
    list->RemoveRow(0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"B/"}));
    // B/ stands alone at row 0, so 1 is already past the end.
    EXPECT_THROW(list->RemoveRow(1), OutOfBoundsException);
}

TEST_F(ListboxTest, SelectionChangesRaiseChangeAtOnce)
{
    for (const char* n : {"r0", "r1", "r2", "r3"}) list->AddRow(n);
    std::vector<int32_t> seen;   // ListIndex as the Change handler sees it
    list->Change = [&] { seen.push_back(list->ListIndex()); };
    // Each step starts from the state the one before left. After row 3 joins row 2, ListIndex
    // still says 2. Removing row 0 shifts the pair to 1 and 2 without a Change, since the same
    // rows stay selected; removing row 1 then drops one of them, and the handler sees the
    // survivor, by now at index 1.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<int32_t> changes;
        int32_t selCount;
    } steps[] = {
        {"select a row", [&] { list->ListIndex = 1; }, {1}, 1},
        {"the same row again", [&] { list->ListIndex = 1; }, {}, 1},
        {"Selected in single mode moves it", [&] { list->SetSelected(2, true); }, {2}, 1},
        {"Selected that changes nothing", [&] { list->SetSelected(0, false); }, {}, 1},
        {"multiple mode adds",
         [&] {
             list->SelectionType = Listbox::kSelectionMultiple;
             list->SetSelected(3, true);
         },
         {2},
         2},
        {"removing an unselected row", [&] { list->RemoveRow(0); }, {}, 2},
        {"removing a selected row", [&] { list->RemoveRow(1); }, {1}, 1},
        {"adding a row keeps the selection", [&] { list->AddRow("r4"); }, {}, 1},
        {"none", [&] { list->ListIndex = -1; }, {-1}, 0},
        {"emptying without a selection", [&] { list->DeleteAllRows(); }, {}, 0},
    };
    for (Step& s : steps) {
        seen.clear();
        s.act();
        EXPECT_EQ(seen, s.changes) << s.what;
        EXPECT_EQ(list->SelCount(), s.selCount) << s.what;
    }
    // The list is empty, so no index from 0 up is valid; -1 remains the way to say no selection.
    EXPECT_THROW(list->ListIndex = 0, OutOfBoundsException);
}

TEST_F(ListboxTest, CellsKeepRawBytes)
{
    list->ColumnCount = 3;
    // The string with a zero inside gives its length, because building it from the bare literal
    // would stop after "a".
    const std::string cases[] = {
        std::string("a\0b", 3),
        "caf\xC3\xA9",
        "bad \xFF\xFE bytes",
        "\xE6\x97",   // a cut-off sequence
        "<b>x</b>",
        "tab\there\nline",
        std::string(1, '\0'),
        "",
    };
    for (const std::string& s : cases) {
        list->AddRow(s);
        const int32_t r = list->LastIndex();
        // The added zero byte at the end shows that cells keep their length and are not cut as C
        // strings.
        list->SetCell(r, 2, s + std::string("\0", 1));
        EXPECT_EQ(list->Cell(r, 0), s);
        EXPECT_EQ(list->List(r), s);
        EXPECT_EQ(list->Cell(r, 2), s + std::string("\0", 1));
        EXPECT_EQ(list->Cell(r, 1), "");   // never written
    }
    // Reading past the last row gives an empty string, while writing there throws.
    EXPECT_EQ(list->Cell(99, 0), "");
    EXPECT_THROW(list->SetCell(99, 0, "x"), OutOfBoundsException);
}

TEST_F(ListboxTest, HeadingMinusOneSplitsAndJoinsAtTabs)
{
    // The joined text has one tab fewer than there are columns. Two names for three columns leave
    // the third empty and give "Name\tSize\t"; the third name for two columns is dropped.
    struct Case {
        int32_t columns;
        std::string set;
        std::vector<std::string> each;
        std::string joined;
    } cases[] = {
        {3, "Name\tSize\tKind", {"Name", "Size", "Kind"}, "Name\tSize\tKind"},
        {3, "Name\tSize", {"Name", "Size", ""}, "Name\tSize\t"},
        {2, "a\tb\tc", {"a", "b"}, "a\tb"},
        {2, "\t", {"", ""}, "\t"},
    };
    for (const Case& c : cases) {
        list->ColumnCount = c.columns;
        list->SetHeading(-1, c.set);
        for (int32_t i = 0; i < c.columns; ++i) EXPECT_EQ(list->Heading(i), c.each[static_cast<size_t>(i)]) << c.set;
        EXPECT_EQ(list->Heading(-1), c.joined) << c.set;
    }
}

TEST_F(ListboxTest, AssigningHeadingIndexSortsThroughSortColumn)
{
    list->ColumnCount = 2;
    list->SelectionType = Listbox::kSelectionMultiple;
    // Column 1 records each row's first position. Row 2 is italic, and row 0 has the picture and
    // the selection, so the checks below can tell whether these travelled with their row.
    const std::vector<std::string> names = {"beta", "Alpha", "gamma", "alpha2"};
    for (size_t i = 0; i < names.size(); ++i) {
        list->AddRow(names[i]);
        list->SetCell(static_cast<int32_t>(i), 1, std::to_string(i));
    }
    list->SetCellItalic(2, 0, true);
    auto pic = fw::New<Picture>(4, 4);
    list->SetRowPicture(0, pic);
    list->SetSelected(0, true);

    std::vector<int32_t> asked;
    bool ownerSorts = true;
    list->SortColumn = [&](int32_t column) {
        asked.push_back(column);
        return ownerSorts;
    };
    list->HeadingIndex = 0;   // the owner says it sorted: order stays
    EXPECT_EQ(asked, std::vector<int32_t>{0});
    EXPECT_EQ(list->Cell(0, 0), "beta");

    ownerSorts = false;
    // The sort column's direction applies at the next assignment of HeadingIndex. kSortNone still
    // sorts, and ascending: it follows the descending case, so the order has to turn round.
    struct Case {
        int32_t direction;
        std::vector<std::string> order;
    } cases[] = {
        {Listbox::kSortAscending, {"Alpha", "alpha2", "beta", "gamma"}},
        {Listbox::kSortDescending, {"gamma", "beta", "alpha2", "Alpha"}},
        {Listbox::kSortNone, {"Alpha", "alpha2", "beta", "gamma"}},
    };
    for (const Case& c : cases) {
        list->SetColumnSortDirection(0, c.direction);
        // The index is 0 already, yet assigning it again sorts again.
        list->HeadingIndex = 0;
        std::vector<std::string> got;
        for (int32_t i = 0; i < list->ListCount(); ++i) {
            got.push_back(list->Cell(i, 0));
            // Every part of a row moves with it.
            const size_t from = static_cast<size_t>(std::find(names.begin(), names.end(), got.back()) - names.begin());
            EXPECT_EQ(list->Cell(i, 1), std::to_string(from));
            EXPECT_EQ(list->CellItalic(i, 0), from == 2);
            // Compares the pointers, so it must be the same Picture and not an equal one.
            EXPECT_EQ(list->RowPicture(i).get() == pic.get(), from == 0);
            EXPECT_EQ(list->Selected(i), from == 0);
        }
        EXPECT_EQ(got, c.order) << c.direction;
    }
    asked.clear();
    // -1 is a valid value that means no sort column; with two columns, 2 is the first index out of
    // range.
    list->HeadingIndex = -1;   // no sort column: nothing asked
    EXPECT_TRUE(asked.empty());
    EXPECT_THROW(list->HeadingIndex = 2, OutOfBoundsException);
}

TEST_F(ListboxTest, SortingAHierarchyKeepsChildrenUnderTheirParents)
{
    list->Hierarchical = true;
    for (const char* n : {"m/", "c/", "x"}) list->AddFolder(n);
    ServeTree(*list, {{"m/", {"z", "b", "k"}}, {"c/", {"q", "a"}}});
    // The lower folder is opened first; opening m/ would have moved c/ from row 1 to row 4.
    list->SetExpanded(1, true);
    list->SetExpanded(0, true);
    list->SetColumnSortDirection(0, Listbox::kSortAscending);
    list->HeadingIndex = 0;
    // Siblings are sorted within their own parent and each folder moves with its children, so "b"
    // stays under m/ although it sorts before "q".
    EXPECT_EQ(Rows(), (std::vector<std::string>{"c/", "  a", "  q", "m/", "  b", "  k", "  z", "x"}));
}

TEST_F(ListboxTest, CompareRowsOrdersTheBuiltInSort)
{
    for (const char* n : {"10", "9", "100", "1"}) list->AddRow(n);
    // The handler puts the order in result and returns true to say that it decided. As text the
    // rows would run 1, 10, 100, 9; compared as numbers, 9 comes second.
    list->CompareRows = [&](int32_t a, int32_t b, int32_t column, int32_t& result) {
        const long x = std::stol(list->Cell(a, column)), y = std::stol(list->Cell(b, column));
        result = x < y ? -1 : x > y ? 1 : 0;
        return true;
    };
    list->HeadingIndex = 0;
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1", "9", "10", "100"}));
}

TEST_F(ListboxTest, ReorderRowsTakesOnlyAPermutation)
{
    for (const char* n : {"a", "b", "c"}) list->AddRow(n);
    // Too short, a repeated row, an index past the end, a negative index and too long. Each must
    // be refused before any row moves, so the list keeps its order.
    const std::vector<std::vector<int32_t>> bad = {{0, 1}, {0, 1, 1}, {0, 1, 3}, {-1, 0, 1}, {0, 1, 2, 0}};
    for (const auto& order : bad) {
        EXPECT_THROW(list->ReorderRows(order), OutOfBoundsException);
        EXPECT_EQ(Rows(), (std::vector<std::string>{"a", "b", "c"}));
    }
    // Entry i names the old row that goes to place i: {2, 0, 1} puts c first. Read the other way
    // round it would give b, c, a.
    list->ReorderRows({2, 0, 1});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"c", "a", "b"}));
}

TEST_F(ListboxTest, ColumnWidthsTakePixelsSharesAndTheRest)
{
    // 300 wide with a one-pixel border each side, no scroll bar: 298 to share.
    struct Case {
        // Percentages count from the full 298: 25% is 74.5, cut to 74, even with 60 pixels given
        // to the other column. An empty entry shares the rest like "*", so "100,*," leaves 198 for
        // two columns of 99. Three equal shares give 99, 99 and 100, the last taking the odd
        // pixel. Pixel widths are kept even when their sum, as with 440, is more than the list
        // holds.
        int32_t columns;
        std::string widths;
        std::vector<int32_t> expected;
    } cases[] = {
        {2, "100,50", {100, 50}},     {1, "100%", {298}},
        {2, "100%", {298, 0}},        {2, "50%,", {149, 149}},
        {3, "100,*,", {100, 99, 99}}, {3, "", {99, 99, 100}},
        {2, "25%, 60", {74, 60}},     {3, "220,110,110", {220, 110, 110}},
    };
    for (const Case& c : cases) {
        list->ColumnCount = c.columns;
        list->ColumnWidths = c.widths;
        std::vector<int32_t> got;
        for (int32_t i = 0; i < c.columns; ++i) got.push_back(list->ColumnWidthActual(i));
        EXPECT_EQ(got, c.expected) << "\"" << c.widths << "\"";
    }
}

TEST_F(ListboxTest, TheVerticalScrollBarTakesRoomOnlyWhenNeeded)
{
    list->ColumnWidths = "100%";
    list->DefaultRowHeight = 20;
    // Five rows need 100 of the 198 pixels inside the border; the 50 added later bring the need to
    // 1100, and the bar appears.
    for (int i = 0; i < 5; ++i) list->AddRow("r");
    const int32_t without = list->ColumnWidthActual(0);
    EXPECT_EQ(without, 298);
    for (int i = 0; i < 50; ++i) list->AddRow("r");
    // Only the direction is tested, since the bar's width depends on the style in use.
    EXPECT_LT(list->ColumnWidthActual(0), without);
    list->DeleteAllRows();
    EXPECT_EQ(list->ColumnWidthActual(0), without);
    // With hiding off, the bar takes its room even though the list is now empty.
    list->AutoHideScrollbars = false;
    EXPECT_LT(list->ColumnWidthActual(0), without);
}

TEST_F(ListboxTest, ScrollPositionCountsRowsAndStaysInRange)
{
    list->DefaultRowHeight = 20;
    list->HasHeading = true;
    // 200 high: 198 inside the border, 18 of heading, 180 for rows: nine rows.
    EXPECT_EQ(list->VisibleRowCount(), 9);
    for (int i = 0; i < 30; ++i) list->AddRow(std::to_string(i));
    // The highest position is 30 rows - 9 visible = 21, which fills the view with rows 21 to 29.
    // Larger values stop there and negative ones at 0.
    struct Case {
        int32_t set;
        int32_t expected;
    } cases[] = {{5, 5}, {-3, 0}, {21, 21}, {22, 21}, {1000, 21}};
    for (const Case& c : cases) {
        list->ScrollPosition = c.set;
        EXPECT_EQ(list->ScrollPosition(), c.expected) << c.set;
    }
    list->ScrollPosition = 4;
    // Under the heading, the first row shown is the scroll position.
    EXPECT_EQ(list->RowFromXY(20, 1 + 18), 4);
    // y is 198, the last pixel of the ninth row shown, so the answer is 4 + 8 = 12. The
    // coordinates are the list's own, border and heading included.
    EXPECT_EQ(list->RowFromXY(20, 1 + 18 + 20 * 8 + 19), 12);
    EXPECT_EQ(list->RowFromXY(20, 10), -1);   // the heading
    list->ListIndex = 29;                     // selecting from code brings the row into view
    // Row 29 is the last, and 21 is the lowest position that shows it whole.
    EXPECT_EQ(list->ScrollPosition(), 21);
}

TEST_F(ListboxTest, RowHeightFollowsTheFontUnlessGiven)
{
    list->TextSize = 10;
    const int32_t small = list->RowHeight();
    list->TextSize = 24;
    const int32_t big = list->RowHeight();
    // A margin instead of an exact height, since the height depends on the font installed.
    EXPECT_GT(big, small + 10);
    list->DefaultRowHeight = 18;
    // A given height wins over the font, which is still at size 24.
    EXPECT_EQ(list->RowHeight(), 18);
}
