// The file list box's sorting: a click on a heading sorts the rows by that column as text,
// number or date; rows move whole, with their files, icons, styles and selection.
#include "controls/FileListBox.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "core/MGlobals.h"
#include "platform/fw/values/Date.h"
#include "platform/fw/values/Text.h"

using namespace fw;

namespace {

// The sort key of one row. SortRange fills `text` for a text sort and `value` for a number or date
// sort; the comparison reads only the one that belongs to the kind in use.
struct SortKey {
    std::string text;
    double value = 0;
};

}   // namespace

bool ABetterListbox::Event_SortColumn(int32_t column)
{
    // Any direction other than kSortDescending, an unset one included, sorts upward.
    const bool descending = ColumnSortDirection(column) == kSortDescending;
    switch (column) {
    case kColumnName:
        Sort(kColumnName, kSortText, descending);
        break;
    case kColumnCreated:
        Sort(kColumnCreated, kSortDate, descending);
        break;
    case kColumnModified:
        Sort(kColumnModified, kSortDate, descending);
        break;
    case kColumnSize:
        Sort(kColumnSize, kSortNumber, descending);
        break;
    case kColumnKind:
        Sort(kColumnKind, kSortText, descending);
        break;
    default:
        break;
    }
    // The list never sorts by itself: a heading beyond the known columns sorts nothing.
    return true;
}

void ABetterListbox::Sort(int32_t column, int32_t kind, bool descending)
{
    NoUpdateScope busy(*this);
    // Must be set before the sort runs: aSort, nSort and dSort take no column, and SortRange reads
    // its cells from column `c`.
    c = column;
    const int32_t direction = descending ? -1 : 1;
    if (ListCount() == 0) return;
    switch (kind) {
    case kSortText:
        aSort(0, ListCount() - 1, direction);
        break;
    case kSortNumber:
        nSort(0, ListCount() - 1, direction);
        break;
    case kSortDate:
        dSort(0, ListCount() - 1, direction);
        break;
    default:
        break;
    }
}

void ABetterListbox::aSort(int32_t first, int32_t last, int32_t direction)
{
    SortRange(first, last, direction, kSortText);
}
void ABetterListbox::nSort(int32_t first, int32_t last, int32_t direction)
{
    SortRange(first, last, direction, kSortNumber);
}
void ABetterListbox::dSort(int32_t first, int32_t last, int32_t direction)
{
    SortRange(first, last, direction, kSortDate);
}

// Sorts rows first to last, both included, in three stages: one key per row, then a list of old
// row numbers in their new order, then a single move of rows, records and items. A negative
// direction sorts downward, any other upward.
void ABetterListbox::SortRange(int32_t first, int32_t last, int32_t direction, int32_t kind)
{
    // The range is clipped to the rows there are. An empty list makes last -1, so it returns below
    // just as a single row does.
    first = std::max(first, 0);
    last = std::min(last, ListCount() - 1);
    if (last - first < 1) return;

    // Every key is made once, before any row moves. A date text that does not read as a
    // date sorts as the moment the sort began: after every past date, the same for all.
    const int32_t n = last - first + 1;
    std::vector<SortKey> keys(static_cast<size_t>(n));
    const double unreadableDate = Date().TotalSeconds();
    std::unordered_map<std::string, double> parsed;
    for (int32_t i = 0; i < n; ++i) {
        const std::string text = Cell(first + i, c);
        SortKey& k = keys[static_cast<size_t>(i)];
        switch (kind) {
        case kSortText:
            k.text = FoldedKey(text);
            break;
        case kSortNumber:
            k.value = ReturnNumFromBytes(text);
            break;
        case kSortDate: {
            // Each distinct text is parsed once. The entry starts out as the unreadable value and
            // is overwritten only when parsing succeeds, so a text that failed is not tried again
            // either.
            auto [at, fresh] = parsed.try_emplace(text, unreadableDate);
            if (fresh) {
                Date d;
                if (ParseDate(text, d)) at->second = d.TotalSeconds();
            }
            k.value = at->second;
            break;
        }
        default:
            break;
        }
    }

    auto less = [&](int32_t a, int32_t b) {
        // Keys stay at the place their row had before the sort, so a row number is turned into a
        // key index by taking off `first`.
        const SortKey& ka = keys[static_cast<size_t>(a - first)];
        const SortKey& kb = keys[static_cast<size_t>(b - first)];
        const int32_t order =
            kind == kSortText ? ka.text.compare(kb.text) : (ka.value < kb.value ? -1 : ka.value > kb.value);
        // Downward order flips the comparison instead of reversing the result. Equal keys give
        // false both ways, as stable_sort requires, and so keep their present order in either
        // direction.
        return direction < 0 ? order > 0 : order < 0;
    };

    // In a tree, siblings sort among themselves and each takes its descendants along.
    auto subtreeEnd = [&](int32_t row) {
        const int32_t depth = RowIndent(row);
        int32_t end = row + 1;
        while (end <= last && RowIndent(end) > depth) ++end;
        return end;
    };
    std::vector<int32_t> range;
    range.reserve(static_cast<size_t>(n));
    // Sorts the heads of one level, then writes each head followed by its own sorted subtree. With
    // indents 0, 1, 1, 0 in rows 0 to 3 the heads are 0 and 3; if 3 sorts first, range becomes 3,
    // 0 and then 1 and 2 in their order.
    auto sortLevel = [&](auto&& self, int32_t from, int32_t to) -> void {
        std::vector<int32_t> heads;
        for (int32_t i = from; i < to; i = subtreeEnd(i)) heads.push_back(i);
        std::stable_sort(heads.begin(), heads.end(), less);
        for (int32_t h : heads) {
            range.push_back(h);
            self(self, h + 1, subtreeEnd(h));
        }
    };
    sortLevel(sortLevel, first, last + 1);

    // order[new row] is the old row. It covers the whole list, and rows outside the sorted range
    // keep their own number.
    std::vector<int32_t> order(static_cast<size_t>(ListCount()));
    std::iota(order.begin(), order.end(), 0);
    std::copy(range.begin(), range.end(), order.begin() + first);
    // The numbers are all different, so ascending means that every row already stands where it
    // belongs.
    if (std::is_sorted(order.begin(), order.end())) return;

    // Rows and both arrays move in one step, by the same order.
    ReorderRows(order);
    std::vector<std::string> records;
    std::vector<Ref<FolderItem>> items;
    records.reserve(order.size());
    items.reserve(order.size());
    for (int32_t from : order) {
        // Rows past the last record have nothing to carry along. Only FileRecords is tested, so
        // FolderItems must have the same length.
        if (from <= FileRecords.Ubound()) {
            records.push_back(std::move(FileRecords[from]));
            items.push_back(std::move(FolderItems[from]));
        }
    }
    FileRecords.vec().swap(records);
    FolderItems.vec().swap(items);
}

// Exchanges two rows with their records and items. With four rows, swapping 1 and 3 gives the
// order 0, 3, 2, 1. A row number outside the list, negative ones included, makes at() throw before
// anything has moved.
void ABetterListbox::swap(int32_t rowA, int32_t rowB)
{
    if (rowA == rowB) return;
    std::vector<int32_t> order(static_cast<size_t>(ListCount()));
    std::iota(order.begin(), order.end(), 0);
    std::swap(order.at(static_cast<size_t>(rowA)), order.at(static_cast<size_t>(rowB)));
    ReorderRows(order);
    if (rowA <= FileRecords.Ubound() && rowB <= FileRecords.Ubound()) {
        std::swap(FileRecords[rowA], FileRecords[rowB]);
        std::swap(FolderItems[rowA], FolderItems[rowB]);
    }
}

// Turns a size text into bytes so that different units compare: "12 K" gives 12288 and "1.5 MB"
// gives 1572864. A text with no unit, or with one not named here, counts as its bare number.
double ABetterListbox::ReturnNumFromBytes(const std::string& text)
{
    const std::string unit = NthField(text, " ", 2);
    const double value = Val(text);
    if (EqualsCI(unit, "K")) return value * 1024.0;
    if (EqualsCI(unit, "MB")) return value * 1048576.0;
    if (EqualsCI(unit, "GB")) return value * 1073741824.0;
    return value;
}
