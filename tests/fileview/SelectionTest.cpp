/*
 * Checks a selection kept in two places, an ordered list in Selection and a Selected flag on each
 * item, without a view or real files. The fixture builds ten items whose SortOrder equals their
 * index and records the Repaint and Update callbacks. Tests change the selection through calls
 * such as SelectFile or MoveTo, sometimes altering flags directly, then compare list order, flags
 * and callbacks. IsConsistent ties these together: it holds only while list, flags and indexes
 * agree.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fileview/model/DragPic.h"
#include "fileview/model/Selection.h"
#include "fs/FastFolderItem.h"

using fw::New;
using fw::Ref;

namespace {

// Items standing at indexes 0..n-1 of a view; the selection never reads their files.
class SelectionTest : public ::testing::Test {
protected:
    // Items are appended, so a second call on the same fixture would give items whose SortOrder
    // starts at 0 again and no longer matches their index.
    void Make(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto item = New<DragPic>(New<FastFolderItem>());
            item->SortOrder = i;
            items.Append(item);
        }
        // Repaints are kept as indexes in call order, so a test can check which items were
        // redrawn, how often and in what sequence.
        sel.Repaint = [this](DragPic& item) { repainted.push_back(item.SortOrder); };
        sel.Update = [this] { ++updates; };
    }
    void SetUp() override { Make(10); }

    std::vector<int> Order() const
    {
        std::vector<int> out;
        for (const auto& item : sel.InOrder()) out.push_back(item->SortOrder);
        return out;
    }
    void Select(std::initializer_list<int> indexes, bool select = true)
    {
        for (int i : indexes) sel.SelectFile(items[i], select);
    }

    Selection::Items items;
    Selection sel;
    std::vector<int> repainted;
    int updates = 0;
};

TEST_F(SelectionTest, FiveTwoSevenKeepsSelectionOrder)
{
    // ListIndex follows the last entry of the list: {5, 2, 7} gives 7, then {5, 2} gives 2, {5}
    // gives 5 and an empty list gives -1.
    Select({5, 2, 7});
    EXPECT_EQ(sel.SelCount(), 3);
    EXPECT_EQ(sel.ListIndex(), 7);
    EXPECT_EQ(Order(), (std::vector<int>{5, 2, 7}));
    Select({7}, false);
    EXPECT_EQ(sel.ListIndex(), 2);   // the one selected before 7, not the highest
    Select({2}, false);
    EXPECT_EQ(sel.ListIndex(), 5);
    Select({5}, false);
    EXPECT_EQ(sel.ListIndex(), -1);
    EXPECT_EQ(sel.SelCount(), 0);
    EXPECT_TRUE(sel.IsConsistent(items));
}

// Flags changed behind the selection's back must not list an item twice or leave a
// flagged item out: the list decides.
TEST_F(SelectionTest, OneEntryPerSelectedItemWhateverTheFlagSays)
{
    struct Case {
        const char* name;
        std::vector<int> before;   // selected through SelectFile, in order
        int tampered;              // item whose flag other code sets to `flagTo`
        bool flagTo;
        int item;   // then SelectFile(item, select)
        bool select;
        std::vector<int> order;
    } cases[] = {
        {"select twice", {3}, -1, false, 3, true, {3}},
        {"reselect keeps place", {3, 4}, -1, false, 3, true, {3, 4}},
        {"flag cleared while listed", {1, 3, 4}, 3, false, 3, true, {1, 3, 4}},
        {"flag set while not listed", {1}, 6, true, 6, true, {1, 6}},
        {"deselect after flag cleared", {1, 3}, 3, false, 3, false, {1}},
        {"deselect unlisted", {1}, -1, false, 4, false, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sel.Clear();
        // Flags are reset by hand so that no row depends on what Clear does with a flag the row
        // before it altered.
        for (auto& item : items) item->SelectSelf(false);
        for (int i : c.before) sel.SelectFile(items[i], true);
        // SelectSelf touches the flag alone. In the third row the list is {1, 3, 4} and only the
        // flag of 3 is off, so selecting 3 must set the flag again without adding a second entry.
        if (c.tampered >= 0) items[c.tampered]->SelectSelf(c.flagTo);
        sel.SelectFile(items[c.item], c.select);
        EXPECT_EQ(Order(), c.order);
        EXPECT_EQ(items[c.item]->Selected, c.select);
        EXPECT_TRUE(sel.IsConsistent(items));
    }
}

TEST_F(SelectionTest, SelectFileRepaintsAndDeselectClearsFocusMarkOnlyForListedItems)
{
    Select({4});
    items[4]->NotHasFocus = true;
    items[6]->NotHasFocus = true;
    Select({4});             // already selected: repainted again
    Select({4, 6}, false);   // 6 was never listed: its mark stays
    // One 4 comes from the first Select, one from selecting it again, and then 4 and 6 from the
    // deselection: an unlisted item is repainted too, though its focus mark is left alone.
    EXPECT_EQ(repainted, (std::vector<int>{4, 4, 4, 6}));
    EXPECT_FALSE(items[4]->NotHasFocus);
    EXPECT_TRUE(items[6]->NotHasFocus);
    // A null item is ignored: no repaint and no change of the count.
    sel.SelectFile(nullptr, true);
    EXPECT_EQ(repainted.size(), 4u);
    EXPECT_EQ(sel.SelCount(), 0);
}

TEST_F(SelectionTest, SelectAllAppendsTheOthersInIndexOrderAndRedrawsOnce)
{
    Select({1, 3});
    repainted.clear();
    sel.SelectAll(items);
    EXPECT_EQ(Order(), (std::vector<int>{1, 3, 0, 2, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(repainted.empty());
    // The count was not reset after Select, so it also shows that selecting single files never
    // asks for a whole redraw.
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(sel.IsConsistent(items));
}

// The work depends on how many items are selected: none does nothing, one repaints that item and
// clears its focus mark, several cause a single Update and leave the mark.
TEST_F(SelectionTest, RemoveAllSelectionsByCount)
{
    struct Case {
        std::vector<int> selected;
        std::vector<int> repainted;
        int updates;
        bool focusMarkAfter;   // of the first selected item, marked before
    } cases[] = {
        {{}, {}, 0, true},
        {{6}, {6}, 0, false},
        {{6, 2, 8}, {}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected.size());
        for (int i : c.selected) sel.SelectFile(items[i], true, false);
        // With an empty selection item 0 carries the mark, which shows that the call leaves
        // unselected items alone.
        items[c.selected.empty() ? 0 : c.selected[0]]->NotHasFocus = true;
        repainted.clear();
        updates = 0;
        sel.RemoveAllSelections();
        EXPECT_EQ(sel.SelCount(), 0);
        EXPECT_EQ(repainted, c.repainted);
        EXPECT_EQ(updates, c.updates);
        EXPECT_EQ(items[c.selected.empty() ? 0 : c.selected[0]]->NotHasFocus, c.focusMarkAfter);
        for (const auto& item : items) EXPECT_FALSE(item->Selected);
        EXPECT_TRUE(sel.IsConsistent(items));
        items[c.selected.empty() ? 0 : c.selected[0]]->NotHasFocus = false;
    }
}

TEST_F(SelectionTest, MoveToKeepsThePlaceAndCarriesFlagAndFocusMark)
{
    Select({7, 2, 5});
    items[2]->NotHasFocus = true;
    // Item 3 takes the entry of item 2 where it stands, so {7, 2, 5} becomes {7, 3, 5} rather than
    // {7, 5, 3}.
    sel.MoveTo(items[2], items[3]);
    EXPECT_EQ(Order(), (std::vector<int>{7, 3, 5}));
    EXPECT_FALSE(items[2]->Selected);
    EXPECT_FALSE(items[2]->NotHasFocus);
    EXPECT_TRUE(items[3]->Selected);
    EXPECT_TRUE(items[3]->NotHasFocus);
    sel.MoveTo(items[0], items[5]);   // nothing selected at 0: 5 loses its selection
    EXPECT_EQ(Order(), (std::vector<int>{7, 3}));
    EXPECT_TRUE(sel.IsConsistent(items));
}

// A sort exchanges contents with their flags; the selection is then listed in index order.
TEST_F(SelectionTest, RebuildAfterReorderListsInIndexOrder)
{
    Select({5, 2});
    // Exchanges 0 with 9, 1 with 8 and so on to 4 with 5; going on past 4 would swap the pairs
    // back. The flag of 5 lands on 4 and that of 2 on 7, while the list still names 5 and 2 until
    // it is rebuilt.
    for (int i = 0; i < 5; ++i) items[i]->ExchangeContents(*items[9 - i]);
    EXPECT_FALSE(sel.IsConsistent(items));
    sel.RebuildFromFlags(items);
    EXPECT_EQ(Order(), (std::vector<int>{4, 7}));
    EXPECT_EQ(sel.ListIndex(), 7);
    EXPECT_TRUE(sel.IsConsistent(items));
}

// Each disagreement is undone before the next is made, so every failed check has one cause, and
// the last check shows that the repairs were complete.
TEST_F(SelectionTest, ConsistencyCatchesEachKindOfDisagreement)
{
    Select({1, 4});
    ASSERT_TRUE(sel.IsConsistent(items));
    items[6]->SelectSelf(true);
    EXPECT_FALSE(sel.IsConsistent(items)) << "flagged but unlisted";
    items[6]->SelectSelf(false);
    items[4]->SelectSelf(false);
    EXPECT_FALSE(sel.IsConsistent(items)) << "listed but not flagged";
    items[4]->SelectSelf(true);
    items[4]->SortOrder = 5;
    EXPECT_FALSE(sel.IsConsistent(items)) << "listed item not at its index";
    items[4]->SortOrder = 4;
    EXPECT_TRUE(sel.IsConsistent(items));
}

}   // namespace
