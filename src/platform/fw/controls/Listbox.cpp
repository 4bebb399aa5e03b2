// The list box's row model: rows and cells, the hierarchy, the selection and sorting.
#include "platform/fw/controls/Listbox.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <string_view>

#include "platform/fw/controls/ListboxImpl.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/values/Text.h"

namespace fw {

// ---- row storage ----

ListboxRow* Listbox::Impl::Find(int32_t i)
{
    // Count() includes the rows still waiting in `pending`, so a handler that runs inside
    // ExpandRow can already look up the rows it has just added. A null answer is what the getters
    // turn into their empty values.
    if (i < 0 || i >= Count()) return nullptr;
    return &RowAt(i);
}

const ListboxRow* Listbox::Impl::Find(int32_t i) const
{
    if (i < 0 || i >= Count()) return nullptr;
    return &RowAt(i);
}

ListboxRow& Listbox::Impl::RowAt(int32_t i)
{
    return const_cast<ListboxRow&>(static_cast<const Impl*>(this)->RowAt(i));
}

// Maps a display position to its owner while a block is pending. With 5 rows, pendingAt 2 and 3
// pending rows, position 1 is rows[1], position 3 is pending[1] and position 6 is rows[3]. The
// caller must pass a position within Count(); nothing is checked here.
const ListboxRow& Listbox::Impl::RowAt(int32_t i) const
{
    if (pending.empty() || i < pendingAt) return *rows[static_cast<size_t>(i)];
    const auto n = static_cast<int32_t>(pending.size());
    if (i < pendingAt + n) return *pending[static_cast<size_t>(i - pendingAt)];
    return *rows[static_cast<size_t>(i - n)];
}

// Puts the pending block in its place with one insertion, so a large folder shifts the rows below
// it once rather than once per child. Display positions stay the same, because RowAt and Count
// already allowed for the block. Code that indexes `rows` directly must call this first.
void Listbox::Impl::Flush()
{
    if (pending.empty()) return;
    rows.insert(rows.begin() + pendingAt, std::make_move_iterator(pending.begin()),
                std::make_move_iterator(pending.end()));
    pending.clear();
    pendingAt = -1;
}

void Listbox::Impl::CheckRow(int32_t row) const
{
    if (row < 0 || row >= Count()) throw OutOfBoundsException("Listbox row " + std::to_string(row) + " out of range");
}

void Listbox::Impl::CheckColumn(int32_t column) const
{
    if (column < 0 || column >= columnCount)
        throw OutOfBoundsException("Listbox column " + std::to_string(column) + " out of range");
}

// The position just past the row's last descendant, found by walking down while the indent stays
// deeper. With indents 0, 1, 2, 1, 0, row 0 ends at 4 and row 1 at 3. A row without descendants
// answers row + 1.
int32_t Listbox::Impl::SubtreeEnd(int32_t row) const
{
    const int32_t depth = RowAt(row).indent;
    int32_t end = row + 1;
    const int32_t n = Count();
    while (end < n && RowAt(end).indent > depth) ++end;
    return end;
}

// Reuses an emptied row object from `spare` when there is one. The assignment replaces all of its
// fields, so nothing of its former use remains.
std::unique_ptr<ListboxRow> Listbox::Impl::NewRow(ListboxRow&& row)
{
    if (spare.empty()) return std::make_unique<ListboxRow>(std::move(row));
    std::unique_ptr<ListboxRow> r = std::move(spare.back());
    spare.pop_back();
    *r = std::move(row);
    return r;
}

void Listbox::Impl::Append(ListboxRow&& row)
{
    // Outside an expansion the row goes to the end of the list and keeps the indent it came with.
    if (expanding.empty()) {
        Flush();
        rows.push_back(NewRow(std::move(row)));
        lastIndex = static_cast<int32_t>(rows.size()) - 1;
        Changed();
        return;
    }
    // A child of the row being expanded, after its earlier children: collected and put in
    // place in one block when the expansion ends.
    ListboxExpansion& top = expanding.back();
    // The depth comes from the innermost running expansion, whatever indent the caller set.
    row.indent = RowAt(top.row).indent + 1;
    const int32_t at = top.insertAt;
    // The block can only grow at its end: with pendingAt 3 and 2 rows collected, a row for
    // position 5 joins it. For any other position the old block is put in place first and a new
    // one begins.
    if (pending.empty() || pendingAt + static_cast<int32_t>(pending.size()) != at) {
        Flush();
        pendingAt = at;
    }
    pending.push_back(NewRow(std::move(row)));
    // This also moves the current expansion's own insertion point, which is what keeps children in
    // the order they were added. Outer expansions further down move along with it.
    for (ListboxExpansion& e : expanding)
        if (e.insertAt >= at) ++e.insertAt;
    if (anchor >= at) ++anchor;
    lastIndex = at;
    Changed();
}

void Listbox::Impl::Insert(int32_t at, ListboxRow&& row)
{
    // Inserting at Count() is allowed and appends the row.
    if (at < 0 || at > Count()) throw OutOfBoundsException("Listbox row " + std::to_string(at) + " out of range");
    Flush();
    rows.insert(rows.begin() + at, NewRow(std::move(row)));
    // Running expansions remember positions, so both the expanded row and the place for its next
    // child move down when the new row lands at or above them.
    for (ListboxExpansion& e : expanding) {
        if (e.row >= at) ++e.row;
        if (e.insertAt >= at) ++e.insertAt;
    }
    if (anchor >= at) ++anchor;
    if (editRow >= at) ++editRow;
    lastIndex = at;
    Changed();
}

// Answers whether a selected row was lost instead of raising Change itself, so that callers can
// finish their own updates before any handler runs.
bool Listbox::Impl::RemoveRange(int32_t first, int32_t last)
{
    if (first >= last) return false;
    Flush();
    // The editor has to close while editRow still names its row, before the rows are erased.
    if (editRow >= first && editRow < last) CloseEditor(false, false);
    bool lostSelection = false;
    for (int32_t i = first; i < last; ++i) {
        std::unique_ptr<ListboxRow>& r = rows[static_cast<size_t>(i)];
        if (r->selected) {
            lostSelection = true;
            --selCount;
        }
        *r = ListboxRow();
        // The row was emptied just before, so `spare` holds on to the row objects but not to their
        // pictures or cells.
        spare.push_back(std::move(r));
    }
    rows.erase(rows.begin() + first, rows.begin() + last);
    const int32_t k = last - first;
    // Adjusts a stored row number to the removal. Removing [2, 5) turns 7 into 4 and 3 into -1,
    // and leaves 1 alone.
    auto shift = [&](int32_t& v) {
        if (v >= last) v -= k;
        else if (v >= first) v = -1;
    };
    shift(anchor);
    shift(editRow);
    // An insertion point inside the removed range falls back to where the range began, so later
    // children still land at a valid position.
    for (ListboxExpansion& e : expanding) {
        if (e.insertAt >= last) e.insertAt -= k;
        else if (e.insertAt > first) e.insertAt = first;
        if (e.row >= last) e.row -= k;
    }
    if (lastIndex >= Count()) lastIndex = Count() - 1;
    ClampScroll();
    Changed();
    return lostSelection;
}

// ---- hierarchy ----

void Listbox::Impl::Expand(int32_t row)
{
    // The row is read straight from `rows` below, which is right only with no block pending.
    // Callers have already checked the row number.
    Flush();
    ListboxRow& r = *rows[static_cast<size_t>(row)];
    if (!r.folder || r.expanded) return;
    // Set before the event is raised, so a handler that expands the same row again returns at once
    // instead of recursing.
    r.expanded = true;
    // Children go after any descendants already present, not simply at row + 1.
    expanding.push_back({row, SubtreeEnd(row)});
    // Ends the expansion in a destructor, so that it is popped and its rows are put in place even
    // when the handler throws.
    struct Done {
        Impl& d;
        ~Done()
        {
            d.expanding.pop_back();
            d.Flush();
            d.Changed();
        }
    } done{*this};
    self->ExpandRow(row);
}

void Listbox::Impl::Collapse(int32_t row)
{
    Flush();
    ListboxRow& r = *rows[static_cast<size_t>(row)];
    if (!r.folder || !r.expanded) return;
    // Cleared before CollapseRow is raised, so collapsing the same row from its handler does
    // nothing more.
    r.expanded = false;
    self->CollapseRow(row);
    // The handler may have moved rows; the row itself still stands where it was unless it
    // removed rows above it, which the framework never allowed for.
    if (row >= Count()) return;
    // RemoveRange returns early when there are no descendants, so the row's own changed state has
    // to be reported here.
    Changed();
    if (RemoveRange(row + 1, SubtreeEnd(row))) self->Change();
}

// ---- selection ----

bool Listbox::Impl::SetRowSelected(int32_t row, bool on)
{
    // Keeps selCount in step with the flags. Answering false when nothing changed lets callers
    // raise Change only for real changes.
    ListboxRow& r = RowAt(row);
    if (r.selected == on) return false;
    r.selected = on;
    selCount += on ? 1 : -1;
    return true;
}

bool Listbox::Impl::SelectOnly(int32_t row)
{
    bool changed = false;
    if (selCount > 0) {
        const int32_t n = Count();
        // Stops as soon as no other row is selected, rather than always walking the whole list.
        // With rows 2 and 40 selected and row 2 wanted, the count falls to 1 at row 40 and the
        // loop ends there. For -1 it runs until the count is 0.
        for (int32_t i = 0; i < n && selCount > (row >= 0 && RowAt(row).selected ? 1 : 0); ++i)
            if (i != row) changed |= SetRowSelected(i, false);
    }
    if (row >= 0) changed |= SetRowSelected(row, true);
    anchor = row;
    return changed;
}

// ---- sorting ----

namespace {

// FoldedKey appended to a buffer, plain ASCII folded in place.
void AppendFolded(std::string& out, const std::string& text)
{
    // One byte outside ASCII sends the whole text through FoldedKey. Nothing has been appended by
    // then, so no part of the text can appear twice.
    for (unsigned char c : text)
        if (c >= 0x80) {
            out += FoldedKey(text);
            return;
        }
    const size_t at = out.size();
    out += text;
    // Starts at the newly added text, as the buffer already holds the folded keys of earlier rows.
    for (size_t i = at; i < out.size(); ++i)
        if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] + 32);
}

}   // namespace

void Listbox::Impl::SortRows()
{
    Flush();
    const int32_t column = sortColumn;
    const int32_t n = Count();
    // An unusable sort column or fewer than two rows leaves the list as it is.
    if (column < 0 || column >= columnCount || n < 2) return;
    // Only kSortDescending reverses the order; a column set to kSortNone sorts ascending.
    const bool descending = columns[static_cast<size_t>(column)].sortDirection == kSortDescending;
    const bool byEvent = self->CompareRows.IsBound();

    // Keys are made once per row, folded into one buffer, and sorted beside their row
    // numbers so that the sort reads them in place; ties keep the current order.
    std::string folded;
    // Offsets rather than views, because `folded` may move its storage while it grows. The views
    // are made once the buffer is complete.
    std::vector<std::pair<size_t, size_t>> spans;
    std::vector<std::pair<std::string_view, int32_t>> keyed;
    if (!byEvent) {
        spans.resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            // Prefetching is only a hint and does not affect the result. The row object is
            // requested 16 steps ahead, so it is likely to be at hand when its text is requested 8
            // steps ahead.
            if (i + 16 < n) __builtin_prefetch(rows[static_cast<size_t>(i) + 16].get());
            if (i + 8 < n) {
                if (const ListboxCell* ahead = rows[static_cast<size_t>(i) + 8]->Find(column))
                    __builtin_prefetch(ahead->text.data());
            }
            const size_t start = folded.size();
            // A row without a stored cell in this column gets an empty key, which comes first in
            // ascending order.
            if (const ListboxCell* cell = rows[static_cast<size_t>(i)]->Find(column)) AppendFolded(folded, cell->text);
            spans[static_cast<size_t>(i)] = {start, folded.size() - start};
        }
        keyed.resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            keyed[static_cast<size_t>(i)] = {std::string_view(folded).substr(spans[static_cast<size_t>(i)].first,
                                                                             spans[static_cast<size_t>(i)].second),
                                             i};
    }
    std::vector<int32_t> rank;   // a row's place in key order, for the hierarchy's sibling sorts
    auto less = [&](int32_t a, int32_t b) {
        if (!byEvent) {
            // The ranks already follow the direction.
            const int32_t ra = rank[static_cast<size_t>(a)], rb = rank[static_cast<size_t>(b)];
            return ra != rb ? ra < rb : a < b;
        }
        int32_t result = 0;
        // The handler sees current row numbers, since no row moves until Reorder. When it
        // declines, the texts decide. Its answers must form a consistent order, because std::sort
        // relies on that.
        const int32_t c =
            self->CompareRows(a, b, column, result) ? result : CompareCI(self->Cell(a, column), self->Cell(b, column));
        if (c != 0) return descending ? c > 0 : c < 0;
        return a < b;
    };

    std::vector<int32_t> order;
    order.reserve(static_cast<size_t>(n));
    // Decided by the indents actually present, not by the Hierarchical setting.
    const bool flat =
        std::all_of(rows.begin(), rows.end(), [](const std::unique_ptr<ListboxRow>& r) { return r->indent == 0; });
    if (!byEvent) {
        auto byKey = [descending](const std::pair<std::string_view, int32_t>& a,
                                  const std::pair<std::string_view, int32_t>& b) {
            const int c = a.first.compare(b.first);
            if (c != 0) return descending ? c > 0 : c < 0;
            // std::sort does not keep equal elements in order by itself; the row number does that,
            // in both directions.
            return a.second < b.second;
        };
        std::sort(keyed.begin(), keyed.end(), byKey);
        if (flat) {
            for (const auto& k : keyed) order.push_back(k.second);
            Reorder(order);
            return;
        }
        // Equal keys rank equal, so that the row number decides among them.
        rank.resize(static_cast<size_t>(n));
        // Sorted keys a, b, b, c give the ranks 0, 1, 1, 3, each stored under its row's current
        // number.
        for (size_t i = 0; i < keyed.size(); ++i)
            rank[static_cast<size_t>(keyed[i].second)] = i > 0 && keyed[i].first == keyed[i - 1].first
                                                             ? rank[static_cast<size_t>(keyed[i - 1].second)]
                                                             : static_cast<int32_t>(i);
    }
    if (flat) {
        order.resize(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), less);
    } else {
        // Siblings are sorted among themselves; each takes its descendants along.
        auto sortLevel = [&](auto&& self_, int32_t first, int32_t last) -> void {
            // The heads are the topmost rows of this range, found by skipping each one's subtree.
            // With indents 0, 1, 1, 0 they are rows 0 and 3; if row 3 sorts first, the order
            // becomes 3, 0 and then rows 1 and 2 sorted between themselves.
            std::vector<int32_t> heads;
            for (int32_t i = first; i < last; i = SubtreeEnd(i)) heads.push_back(i);
            std::sort(heads.begin(), heads.end(), less);
            for (int32_t h : heads) {
                order.push_back(h);
                self_(self_, h + 1, SubtreeEnd(h));
            }
        };
        // A lambda cannot name itself, so it is handed to itself as an argument in order to
        // recurse.
        sortLevel(sortLevel, 0, n);
    }
    Reorder(order);
}

void Listbox::Impl::Moved(const std::vector<int32_t>& newOrder)
{
    // The right size, every number in range and none repeated together prove a permutation: for
    // three rows, {0, 0, 2} is refused. All of it is checked before anything moves, so a refused
    // order leaves the list untouched.
    const int32_t n = Count();
    if (static_cast<int32_t>(newOrder.size()) != n) throw OutOfBoundsException("Listbox order has the wrong size");
    std::vector<char> seen(static_cast<size_t>(n), 0);
    for (int32_t i : newOrder) {
        if (i < 0 || i >= n || seen[static_cast<size_t>(i)])
            throw OutOfBoundsException("Listbox order is not a permutation");
        seen[static_cast<size_t>(i)] = 1;
    }
    Reorder(newOrder);
}

// newOrder[i] is the row that moves to position i, so {2, 0, 1} brings old row 2 to the top. The
// order must already be a permutation, because each pointer is moved out of `rows` exactly once.
// Selection flags travel with their rows, so selCount stays right.
void Listbox::Impl::Reorder(const std::vector<int32_t>& newOrder)
{
    const int32_t n = Count();
    Flush();
    // editRow is a position and would name another row after the move, so the editor closes first.
    if (editRow >= 0) CloseEditor(true, false);
    std::vector<std::unique_ptr<ListboxRow>> moved;
    moved.reserve(static_cast<size_t>(n));
    for (int32_t i : newOrder) moved.push_back(std::move(rows[static_cast<size_t>(i)]));
    rows.swap(moved);
    // These also named positions in the old order, so they are dropped rather than translated.
    anchor = -1;
    lastIndex = -1;
    Changed();
}

// ---- public: rows ----

void Listbox::AddRow(const std::string& text)
{
    ListboxRow r;
    r.first.text = text;
    d_->Append(std::move(r));
}

void Listbox::AddRow(const std::vector<std::string>& cells)
{
    ListboxRow r;
    // An empty vector still adds a row, one with empty text.
    if (!cells.empty()) r.first.text = cells[0];
    r.more.reserve(cells.size() > 1 ? cells.size() - 1 : 0);
    for (size_t c = 1; c < cells.size(); ++c) r.more.push_back({cells[c]});
    d_->Append(std::move(r));
}

void Listbox::AddFolder(const std::string& text)
{
    ListboxRow r;
    r.first.text = text;
    r.folder = true;
    d_->Append(std::move(r));
}

void Listbox::InsertRow(int32_t row, const std::string& text, int32_t indent)
{
    ListboxRow r;
    r.first.text = text;
    // A negative indent counts as 0. Unlike AddRow, an insertion keeps this indent even while a
    // folder is being expanded.
    r.indent = std::max(0, indent);
    d_->Insert(row, std::move(r));
}

void Listbox::InsertFolder(int32_t row, const std::string& text, int32_t indent)
{
    ListboxRow r;
    r.first.text = text;
    r.indent = std::max(0, indent);
    r.folder = true;
    d_->Insert(row, std::move(r));
}

void Listbox::RemoveRow(int32_t row)
{
    d_->CheckRow(row);
    d_->Flush();
    // Change is raised after the removal, so its handler sees the shortened list.
    if (d_->RemoveRange(row, d_->SubtreeEnd(row))) Change();
}

void Listbox::DeleteAllRows()
{
    if (d_->Count() == 0) return;
    d_->Flush();
    const bool hadSelection = d_->RemoveRange(0, d_->Count());
    // Emptying the list gives its rows back; only collapsing keeps them for reuse.
    d_->spare.clear();
    d_->spare.shrink_to_fit();
    d_->lastIndex = -1;
    d_->scroll = 0;
    d_->scrollX = 0;
    if (hadSelection) Change();
}

int32_t Listbox::ListCount() const { return d_->Count(); }
int32_t Listbox::LastIndex() const { return d_->lastIndex; }
int32_t Listbox::SelCount() const { return d_->selCount; }

// ---- public: cells ----

const ListboxCell* Listbox::Impl::FindCell(int32_t row, int32_t column) const
{
    // Null stands for both a row out of range and a cell that was never stored, so getters need a
    // single test.
    const ListboxRow* r = Find(row);
    return r ? r->Find(column) : nullptr;
}

ListboxCell& Listbox::Impl::WritableCell(int32_t row, int32_t column)
{
    CheckRow(row);
    // Cells past the column count may be written (the framework allowed it); they show
    // once the columns are there.
    if (column < 0 || column > 255)
        throw OutOfBoundsException("Listbox column " + std::to_string(column) + " out of range");
    // Creates the cell if needed: writing column 4 of a row that holds only column 0 adds columns
    // 1 to 4. A later write to a wider column may move the cells, so the reference is meant for
    // immediate use.
    return RowAt(row).At(column);
}

std::string Listbox::Cell(int32_t row, int32_t column) const
{
    const ListboxCell* cell = d_->FindCell(row, column);
    return cell ? cell->text : std::string();
}

void Listbox::SetCell(int32_t row, int32_t column, const std::string& text)
{
    d_->WritableCell(row, column).text = text;
    InvalidateCell(row, column);
}

bool Listbox::CellItalic(int32_t row, int32_t column) const
{
    const ListboxCell* cell = d_->FindCell(row, column);
    return cell && cell->italic;
}

void Listbox::SetCellItalic(int32_t row, int32_t column, bool italic)
{
    d_->WritableCell(row, column).italic = italic;
    InvalidateCell(row, column);
}

bool Listbox::CellBold(int32_t row, int32_t column) const
{
    const ListboxCell* cell = d_->FindCell(row, column);
    return cell && cell->bold;
}

void Listbox::SetCellBold(int32_t row, int32_t column, bool bold)
{
    d_->WritableCell(row, column).bold = bold;
    InvalidateCell(row, column);
}

Ref<Picture> Listbox::RowPicture(int32_t row) const
{
    const ListboxRow* r = d_->Find(row);
    return r ? r->picture : Ref<Picture>();
}

void Listbox::SetRowPicture(int32_t row, const Ref<Picture>& picture)
{
    d_->CheckRow(row);
    d_->RowAt(row).picture = picture;
    // The picture is drawn in column 0, so only that cell needs repainting.
    InvalidateCell(row, 0);
}

int32_t Listbox::RowIndent(int32_t row) const
{
    const ListboxRow* r = d_->Find(row);
    return r ? r->indent : 0;
}

bool Listbox::RowIsFolder(int32_t row) const
{
    const ListboxRow* r = d_->Find(row);
    return r && r->folder;
}

// ---- public: columns ----

int32_t Listbox::ColumnType(int32_t column) const
{
    if (column < 0 || column >= d_->columnCount) return kTypeDefault;
    return d_->columns[static_cast<size_t>(column)].type;
}

void Listbox::SetColumnType(int32_t column, int32_t type)
{
    d_->CheckColumn(column);
    d_->columns[static_cast<size_t>(column)].type = type;
}

std::string Listbox::Heading(int32_t column) const
{
    if (column == -1) {
        std::string all;
        for (int32_t c = 0; c < d_->columnCount; ++c) {
            if (c > 0) all.push_back('\t');
            all += d_->columns[static_cast<size_t>(c)].heading;
        }
        return all;
    }
    if (column < 0 || column >= d_->columnCount) return {};
    return d_->columns[static_cast<size_t>(column)].heading;
}

void Listbox::SetHeading(int32_t column, const std::string& text)
{
    if (column == -1) {
        // Splits the text at tabs, one field per column. For three columns, "A", a tab and "B"
        // give A, B and an empty heading; fields beyond the last column are ignored.
        size_t start = 0;
        for (int32_t c = 0; c < d_->columnCount; ++c) {
            const size_t tab = text.find('\t', start);
            d_->columns[static_cast<size_t>(c)].heading =
                start > text.size() ? std::string()
                                    : text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            // After the last field, start goes past the end of the text. The test above relies on
            // this, as substr would throw for such a start.
            start = tab == std::string::npos ? text.size() + 1 : tab + 1;
        }
    } else {
        d_->CheckColumn(column);
        d_->columns[static_cast<size_t>(column)].heading = text;
    }
    d_->Changed();
}

int32_t Listbox::ColumnSortDirection(int32_t column) const
{
    if (column < 0 || column >= d_->columnCount) return kSortNone;
    return d_->columns[static_cast<size_t>(column)].sortDirection;
}

void Listbox::SetColumnSortDirection(int32_t column, int32_t direction)
{
    d_->CheckColumn(column);
    // Any number is reduced to its sign, so -5 is stored as kSortDescending. The rows are not
    // sorted here.
    d_->columns[static_cast<size_t>(column)].sortDirection = direction < 0   ? kSortDescending
                                                             : direction > 0 ? kSortAscending
                                                                             : kSortNone;
    d_->Changed();
}

// ---- public: selection and hierarchy ----

bool Listbox::Selected(int32_t row) const
{
    const ListboxRow* r = d_->Find(row);
    return r && r->selected;
}

void Listbox::SetSelected(int32_t row, bool selected)
{
    d_->CheckRow(row);
    bool changed;
    // In single selection, selecting a row clears the others; deselecting touches only the row
    // itself.
    if (selected && SelectionType.Stored() == kSelectionSingle) changed = d_->SelectOnly(row);
    else changed = d_->SetRowSelected(row, selected);
    // The anchor moves even when the row was already selected, so a following Shift-click range
    // starts here.
    if (selected) d_->anchor = row;
    if (!changed) return;
    // The view is updated before Change is raised, as the handler may alter the list again.
    d_->Changed();
    Change();
}

bool Listbox::Expanded(int32_t row) const
{
    const ListboxRow* r = d_->Find(row);
    return r && r->expanded;
}

void Listbox::SetExpanded(int32_t row, bool expanded)
{
    d_->CheckRow(row);
    if (expanded) d_->Expand(row);
    else d_->Collapse(row);
}

// ---- public: sorting ----

void Listbox::Sort() { d_->SortRows(); }

void Listbox::ReorderRows(const std::vector<int32_t>& newOrder) { d_->Moved(newOrder); }

}   // namespace fw
