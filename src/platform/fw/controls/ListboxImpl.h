#pragma once

// The list box's state shared by its row model (Listbox.cpp) and its view, input and cell
// editor (ListboxView.cpp). Private to those two files.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QRect>
#include <QString>

#include "platform/fw/controls/Listbox.h"

class QLineEdit;
class QScrollBar;
class QPainter;

namespace fw {

struct ListboxCell {
    std::string text;
    bool italic = false;
    bool bold = false;
};

// Column 0 lives in the row itself (most rows hold a name and little else); the columns
// after it in `more`, which may be shorter than the column count: missing cells are empty.
struct ListboxRow {
    ListboxCell first;
    std::vector<ListboxCell> more;
    const ListboxCell* Find(int32_t column) const
    {
        if (column == 0) return &first;
        if (column < 0 || static_cast<size_t>(column) > more.size()) return nullptr;
        return &more[static_cast<size_t>(column) - 1];
    }
    ListboxCell& At(int32_t column)
    {
        if (column == 0) return first;
        if (more.size() < static_cast<size_t>(column)) more.resize(static_cast<size_t>(column));
        return more[static_cast<size_t>(column) - 1];
    }
    Ref<Picture> picture;
    int32_t indent = 0;
    bool folder = false;
    bool expanded = false;
    bool selected = false;
};

struct ListboxColumn {
    int32_t type = Listbox::kTypeDefault;
    int32_t sortDirection = Listbox::kSortNone;
    std::string heading;
    int32_t width = -1;   // set by the user dragging its edge; -1: from ColumnWidths
};

// Where the rows of one running ExpandRow go.
struct ListboxExpansion {
    int32_t row;
    int32_t insertAt;
};

// Pixel layout of the list at its current size.
struct ListboxLayout {
    int32_t headerHeight = 0;
    int32_t rowHeight = 16;
    QRect rowsArea;   // below the heading, left of the vertical scroll bar
    bool vBar = false;
    bool hBar = false;
    int32_t maxScroll = 0;             // rows
    int32_t maxScrollX = 0;            // pixels
    std::vector<int32_t> columnLeft;   // content coordinates (before horizontal scrolling)
    std::vector<int32_t> columnWidth;
    int32_t totalWidth = 0;
};

struct Listbox::Impl {
    explicit Impl(Listbox* owner) : self(owner) {}
    Listbox* self;

    // Rows that show, in order. While ExpandRow runs, the rows it adds collect in `pending`
    // (standing at `pendingAt`) and go into `rows` in one block.
    // Held by pointer so that sorting moves pointers, not rows. Removed rows are kept
    // emptied for the next ones until the list is emptied, as a vector keeps its capacity:
    // collapsing and expanding a big folder again does not go back to the allocator for
    // every row.
    std::vector<std::unique_ptr<ListboxRow>> rows;
    std::vector<std::unique_ptr<ListboxRow>> pending;
    std::vector<std::unique_ptr<ListboxRow>> spare;
    int32_t pendingAt = -1;
    std::vector<ListboxExpansion> expanding;

    std::vector<ListboxColumn> columns;
    int32_t lastIndex = -1;
    int32_t selCount = 0;
    int32_t anchor = -1;   // where a Shift-click range starts
    int32_t scroll = 0;
    int32_t scrollX = 0;
    int32_t sortColumn = -1;
    int32_t columnCount = 1;

    // Input state.
    enum class Press { None, Owner, Rows, Heading, Resize };
    Press press = Press::None;
    int32_t pressRow = -1;
    int32_t pressX = 0, pressY = 0;
    bool pressDeselectOthers = false;   // a click on a selected row of several: on release unless dragged
    bool dragStarted = false;
    int32_t resizeColumn = -1;
    int32_t resizeStartWidth = 0;
    double lastClickTime = -1e18;
    int32_t lastClickRow = -1;

    // The cell editor.
    QPointer<QLineEdit> editor;
    int32_t editRow = -1;
    int32_t editColumn = -1;
    std::string editOriginal;   // the cell's bytes when the editor opened
    QString editShown;          // what the editor showed of them
    bool editEnding = false;

    QPointer<QWidget> view;
    bool updatePending = false;
    QScrollBar* vScroll = nullptr;
    QScrollBar* hScroll = nullptr;

    // ---- rows (Listbox.cpp) ----
    int32_t Count() const { return static_cast<int32_t>(rows.size() + pending.size()); }
    ListboxRow& RowAt(int32_t i);
    const ListboxRow& RowAt(int32_t i) const;
    ListboxRow* Find(int32_t i);
    const ListboxRow* Find(int32_t i) const;
    void Flush();
    int32_t SubtreeEnd(int32_t row) const;
    std::unique_ptr<ListboxRow> NewRow(ListboxRow&& row);
    void Append(ListboxRow&& row);
    void Insert(int32_t at, ListboxRow&& row);
    // Removes [first, last) and answers whether a selected row went.
    bool RemoveRange(int32_t first, int32_t last);
    void Expand(int32_t row);
    void Collapse(int32_t row);
    // Makes the selection exactly `row` (-1: none); answers whether it changed.
    bool SelectOnly(int32_t row);
    bool SetRowSelected(int32_t row, bool on);
    void SortRows();
    void Moved(const std::vector<int32_t>& newOrder);     // checks that it is a permutation
    void Reorder(const std::vector<int32_t>& newOrder);   // one that is
    void CheckRow(int32_t row) const;
    const ListboxCell* FindCell(int32_t row, int32_t column) const;
    ListboxCell& WritableCell(int32_t row, int32_t column);   // raises for a row out of range
    void CheckColumn(int32_t column) const;

    // ---- view (ListboxView.cpp) ----
    ListboxLayout Layout() const;
    int32_t RowHeight() const;
    QFont ListFont() const;
    void Changed();   // repaint and re-check the scroll bars
    void SyncScrollBars(const ListboxLayout& l);
    void ClampScroll();
    void ScrollToRow(int32_t row);
    void Paint(QPainter& p, const QRect& exposed);
    bool HandlePress(int32_t x, int32_t y);
    void HandleDrag(int32_t x, int32_t y);
    void HandleRelease(int32_t x, int32_t y);
    void HeadingClicked(int32_t column);
    bool TriangleHit(int32_t row, int32_t x) const;
    void OpenEditor(int32_t row, int32_t column);
    void CloseEditor(bool keep, bool refocus);
    // Content x of column 0's text for a row (after indent, triangle and picture).
    int32_t TextStart(const ListboxRow& row, const ListboxLayout& l) const;
};

}   // namespace fw
