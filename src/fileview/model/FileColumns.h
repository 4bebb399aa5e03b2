#pragma once

// The file view's five view modes and the details view's columns, each stated once. The
// view's header, column edges, row cells, header clicks and sorts, the folder listing's
// sort and the browser window's View menu all read them here; a new column is one row of
// Columns() plus its sort key in FileSorter.

#include <cstdint>
#include <span>
#include <string>

#include "prefs/PreferenceKeys.h"

class DragPic;
class FastFolderItem;

namespace FileColumns {

// --- view modes (DragCanvas::View) ---
inline constexpr int32_t kListView = 0;
inline constexpr int32_t kIconView = 1;
inline constexpr int32_t kDetailsView = 2;
inline constexpr int32_t kThumbnailView = 3;
inline constexpr int32_t kCompactListView = 4;
inline constexpr int32_t kViewModeCount = 5;

// Rows one under another, all as wide as the view or the columns.
constexpr bool IsListMode(int32_t mode) { return mode == kListView || mode == kDetailsView; }
// Icon cells side by side in rows.
constexpr bool IsIconMode(int32_t mode) { return mode == kIconView || mode == kThumbnailView; }
// A mode outside the five is shown as the list.
constexpr int32_t ValidMode(int32_t mode) { return mode >= 0 && mode < kViewModeCount ? mode : kListView; }

// --- columns (DragCanvas::HeadingIndex, FileSorter::toCompare) ---
inline constexpr int32_t kName = 0;
inline constexpr int32_t kDateModified = 1;
inline constexpr int32_t kDateCreated = 2;
inline constexpr int32_t kSize = 3;
inline constexpr int32_t kKind = 4;
inline constexpr int32_t kColumnCount = 5;
// No column: a view sorted by it orders by name and shows no header pressed.
inline constexpr int32_t kNoColumn = -1;

// How a column's values compare; the number is the kind a header click and the Arrange By
// items pass to DragCanvas::Sort.
enum SortKind : int32_t { kSortText = 0, kSortNumber = 1, kSortDate = 2 };

struct Column {
    int32_t id;
    std::string (*Title)();
    // The column's width setting in pixels; 0 hides the column. Name has none: it is
    // `nameWidth` plus the icon size wide, and its least width also grows with the icon size.
    const PreferenceKeys::IntegerKey* widthKey;
    int32_t nameWidth;
    // The least width a drag of its right edge leaves.
    int32_t minWidth;
    SortKind sort;
    // Its sort key asks the type database, which only the main thread may use.
    bool keyOnMainThread;
    // The View menu's Arrange By item: its name, its text, and whether the menu bar enables it
    // on its own (only Kind's is; the window's enabling pass sets the others).
    const char* arrangeByItem;
    std::string (*ArrangeByText)();
    bool arrangeByAutoEnable;
    // The text of the item's cell, at most `width` pixels wide; nil for Name, which the row
    // draws with its icon.
    std::string (*Cell)(DragPic& item, FastFolderItem& record, int32_t width);
};

// The five columns in header order; Columns()[c].id == c.
std::span<const Column> Columns();
// The column with that id; nil outside 0 to 4.
const Column* Find(int32_t id);
// The column's width and least width in a view of that icon size.
int32_t Width(const Column& column, int32_t iconSize);
int32_t MinWidth(const Column& column, int32_t iconSize);

// The row's end after the last column edge, and the least width of that end.
inline constexpr int32_t kRowEndExtra = 1;
inline constexpr int32_t kRowEndMinWidth = 100;

// The text a date column shows for a file whose file system keeps no such date.
inline constexpr const char* kNoDate = "--";

}   // namespace FileColumns
