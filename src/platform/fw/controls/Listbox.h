#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Property.h"
#include "platform/fw/gui/RectControl.h"
#include "platform/fw/values/Ref.h"

namespace fw {

// The framework's list box, drawn by ourselves: rows of cells, optionally a hierarchy of
// folder rows with disclosure triangles, a heading, column sorting, an in-place cell editor
// and row drags. Collaborators: Graphics (the cell paint events draw through it), DragItem.
//
// Rows are numbered from 0 in display order; a hierarchical list holds only the rows that
// show, so collapsing a folder row removes its descendants and expanding it asks its owner
// (ExpandRow) for them again. Cells hold raw bytes (NUL too); they are drawn as one line of
// plain text, invalid UTF-8 showing a replacement mark, while every look-up uses the bytes.
//
// The rules its users rely on:
//  - rows added (AddRow, AddFolder) while ExpandRow runs become that row's children, directly
//    below it and its earlier children, in the order added;
//  - CollapseRow is raised while the descendants are still there; they go after it returns;
//  - SetExpanded raises ExpandRow/CollapseRow before it returns;
//  - ListIndex and SetSelected, from code as from the user, raise Change at once when the
//    selection changes (removing selected rows changes it too).
//
// Out-of-range rows and columns raise OutOfBoundsException in setters and answer the empty
// value in getters, as the framework's list box did.
class Listbox : public RectControl {
public:
    static constexpr int32_t kHeadingHeight = 18;

    // ColumnType values (a check box column draws its text like a normal one).
    static constexpr int32_t kTypeDefault = 0;
    static constexpr int32_t kTypeNormal = 1;
    static constexpr int32_t kTypeCheckbox = 2;
    static constexpr int32_t kTypeEditable = 3;

    // SelectionType values.
    static constexpr int32_t kSelectionSingle = 0;
    static constexpr int32_t kSelectionMultiple = 1;

    // ColumnSortDirection values.
    static constexpr int32_t kSortAscending = 1;
    static constexpr int32_t kSortNone = 0;
    static constexpr int32_t kSortDescending = -1;

    Listbox();
    ~Listbox() override;

    // ---- settings ----
    Property<int32_t> ColumnCount;   // 1 by default
    // One field per column, separated by ",": pixels ("120"), a share of the list's width
    // ("25%"), or empty / "*" for an equal part of what is left.
    Property<std::string> ColumnWidths;
    Property<bool> ColumnsResizable;
    Property<bool> HasHeading;            // a heading row of kHeadingHeight pixels
    Property<int32_t> DefaultRowHeight;   // pixels; -1: from the font
    Property<bool> Hierarchical;
    Property<int32_t> SelectionType;
    Property<bool> RequiresSelection;   // a click outside the rows keeps the selection
    Property<bool> EnableDrag;          // rows can be dragged out (DragRow decides)
    Property<bool> EnableDragReorder;   // kept for the framework's settings
    Property<std::string> TextFont;
    Property<double> TextSize;   // pixels; 0 = the default size
    Property<bool> Bold;
    Property<bool> Italic;
    Property<bool> Underline;
    Property<bool> Border;
    Property<bool> ScrollBarVertical;
    Property<bool> ScrollBarHorizontal;
    Property<bool> AutoHideScrollbars;       // a scroll bar shows only while there is something to scroll
    Property<int32_t> GridLinesHorizontal;   // 0 none, else a thin line between rows
    Property<int32_t> GridLinesVertical;     // 0 none, else a thin line between columns

    // ---- state ----
    Property<int32_t> ListIndex;         // the first selected row, -1 for none
    Property<int32_t> ScrollPosition;    // the first row shown
    Property<int32_t> ScrollPositionX;   // pixels scrolled to the right
    // The sort column, -1 for none. Assigning it sorts the rows through SortColumn.
    Property<int32_t> HeadingIndex;

    // ---- rows ----
    void AddRow(const std::string& text);
    // Several cells at once: column 0, 1, ... from the vector.
    void AddRow(const std::vector<std::string>& cells);
    // A row that can be expanded (a disclosure triangle in a hierarchical list).
    void AddFolder(const std::string& text);
    // A row at `row` (the rows from there on move down); indent is its depth in the hierarchy.
    void InsertRow(int32_t row, const std::string& text, int32_t indent = 0);
    void InsertFolder(int32_t row, const std::string& text, int32_t indent = 0);
    // Removes the row and, in a hierarchical list, its descendants.
    void RemoveRow(int32_t row);
    void DeleteAllRows();
    int32_t ListCount() const;
    int32_t LastIndex() const;   // the row added or inserted last, -1 before any
    int32_t SelCount() const;

    // ---- cells ----
    std::string Cell(int32_t row, int32_t column) const;
    void SetCell(int32_t row, int32_t column, const std::string& text);
    // Column 0's text (the framework's List).
    std::string List(int32_t row) const { return Cell(row, 0); }
    void SetList(int32_t row, const std::string& text) { SetCell(row, 0, text); }
    bool CellItalic(int32_t row, int32_t column) const;
    void SetCellItalic(int32_t row, int32_t column, bool italic);
    bool CellBold(int32_t row, int32_t column) const;
    void SetCellBold(int32_t row, int32_t column, bool bold);
    // The row's icon, drawn left of column 0's text; the picture is shared, not copied.
    Ref<Picture> RowPicture(int32_t row) const;
    void SetRowPicture(int32_t row, const Ref<Picture>& picture);
    int32_t RowIndent(int32_t row) const;   // depth in the hierarchy, 0 at the top
    bool RowIsFolder(int32_t row) const;

    // ---- columns ----
    int32_t ColumnType(int32_t column) const;
    void SetColumnType(int32_t column, int32_t type);
    // Heading texts; column -1 reads or sets all of them at once, separated by Tab.
    std::string Heading(int32_t column) const;
    void SetHeading(int32_t column, const std::string& text);
    int32_t ColumnSortDirection(int32_t column) const;
    void SetColumnSortDirection(int32_t column, int32_t direction);
    // The pixel width of each column as the list lays them out now.
    int32_t ColumnWidthActual(int32_t column) const;
    void SetColumnWidthActual(int32_t column, int32_t width);

    // ---- selection and hierarchy ----
    bool Selected(int32_t row) const;
    void SetSelected(int32_t row, bool selected);
    bool Expanded(int32_t row) const;
    void SetExpanded(int32_t row, bool expanded);

    // ---- geometry ----
    int32_t RowHeight() const;         // in pixels, DefaultRowHeight resolved
    int32_t HeaderHeight() const;      // kHeadingHeight with a heading, else 0
    int32_t VisibleRowCount() const;   // rows that fit in the list's height
    // The row and column under a point of the list, -1 where there is none.
    int32_t RowFromXY(int32_t x, int32_t y) const;
    int32_t ColumnFromXY(int32_t x, int32_t y) const;
    // A cell's rectangle in the list's coordinates (for the cell under the pointer).
    int32_t CellLeft(int32_t row, int32_t column) const;
    int32_t CellTop(int32_t row, int32_t column) const;

    // ---- drawing and editing ----
    void InvalidateCell(int32_t row, int32_t column);   // column -1: the whole row
    // Opens the in-place editor on a cell (any column; ColumnType 3 opens it on a click).
    // It ends on Return, Tab or loss of focus keeping the typed text, or on Escape restoring
    // the old text; CellLostFocus follows.
    void EditCell(int32_t row, int32_t column);
    bool IsEditing() const;
    int32_t EditRow() const;   // -1 while no cell is being edited
    int32_t EditColumn() const;
    // Ends the editor as focus loss would (keeping the text); nothing when none is open.
    void EndEditing();

    // ---- sorting ----
    // Sorts the rows by HeadingIndex's column and its direction, by text without regard to
    // case (siblings among siblings in a hierarchical list). SortColumn is not raised.
    void Sort();
    // Moves every row to a new place in one step: newOrder[i] is the current row that goes
    // to row i; it must hold each row exactly once (else OutOfBoundsException). Cells,
    // pictures, selection and expansion go with their rows. For owners that sort by keys of
    // their own.
    void ReorderRows(const std::vector<int32_t>& newOrder);

    // ---- events ----
    Event<void()> Change;
    Event<void()> DoubleClick;
    Event<void(int32_t row)> ExpandRow;
    Event<void(int32_t row)> CollapseRow;
    // g is the cell's own area; True: background done, no selection highlight. Raised for
    // the empty rows below the last too (row >= ListCount).
    Event<bool(Ref<Graphics> g, int32_t row, int32_t column)> CellBackgroundPaint;
    // x, y: where the text would go (y the baseline); True: the text is drawn.
    Event<bool(Ref<Graphics> g, int32_t row, int32_t column, int32_t x, int32_t y)> CellTextPaint;
    // x, y relative to the cell; True: the click is used up (no selection, no editor).
    Event<bool(int32_t row, int32_t column, int32_t x, int32_t y)> CellClick;
    // A key typed into the cell editor; True: used up.
    Event<bool(int32_t row, int32_t column, std::string key)> CellKeyDown;
    Event<void(int32_t row, int32_t column)> CellGotFocus;
    Event<void(int32_t row, int32_t column)> CellLostFocus;
    Event<void(int32_t row, int32_t column)> CellTextChange;
    // The editor ended with the text kept and changed.
    Event<void(int32_t row, int32_t column)> CellAction;
    // A click on a heading, before any sorting; True: ignored (no sort, no direction change).
    Event<bool(int32_t column)> HeaderPressed;
    // The rows are about to be sorted by a column; True: the owner sorted them, no built-in sort.
    Event<bool(int32_t column)> SortColumn;
    // The built-in sort's comparison of two rows; True with result (-1, 0, 1) set: used.
    Event<bool(int32_t row1, int32_t row2, int32_t column, int32_t& result)> CompareRows;
    // The user starts dragging selected rows (EnableDrag); True lets the drag go ahead.
    Event<bool(Ref<DragItem> drag, int32_t row)> DragRow;

    // The list's own mouse events (shadowing the base's). True from MouseDown skips the
    // list's handling of the press (selection, editor, heading, drag) and sends the drags
    // to MouseDrag; MouseUp follows every press either way. Keys: the base's KeyDown comes
    // first, the list moves the selection with the arrow keys it declines.
    Event<bool(int32_t x, int32_t y)> MouseDown;
    Event<void(int32_t x, int32_t y)> MouseDrag;
    Event<void(int32_t x, int32_t y)> MouseUp;
    // The list's own LostFocus: focus going elsewhere ends the cell editor first.
    Event<void()> LostFocus;

protected:
    bool DefaultKeyDown(const std::string& key) override;
    void GeometryChanged() override;

private:
    class View;
    class Editor;
    struct Impl;
    friend class View;
    friend class Editor;
    std::unique_ptr<Impl> d_;
};

}   // namespace fw
