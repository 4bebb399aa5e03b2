#pragma once

#include <cstdint>
#include <optional>

#include "core/cRect.h"

// The geometry of a file view in its five view modes (0 list, 1 icons, 2 details,
// 3 thumbnails, 4 compact list; any other mode is laid out as 0): where item i stands,
// how big the content is, which items a scroll position shows, which cell a point falls in,
// and the scroll-bar ranges in the owner's step units. Items stand on a uniform grid, so
// every answer is arithmetic, independent of the number of items. Setters only mark the
// layout stale; the next query works it out again. DragCanvas holds one and moves its
// DragPic items to the cells it gives; positions are content coordinates.
class FileViewLayout {
public:
    // The details header's height: its band is drawn over the view's top, and the first row
    // starts right below it (the 2 of every list mode's origin included).
    static constexpr int32_t kHeaderHeight = 20;
    static constexpr int32_t kAquaOffset = kHeaderHeight - 2;
    static constexpr int32_t kIconCellWidth = 165;
    static constexpr int32_t kIconPitch = 170;   // 5-px gap between icon cells
    static constexpr int32_t kCompactColumnWidth = 255;
    static constexpr int32_t kHorizontalStep = 16;   // pixels per horizontal step outside the icon modes

    // --- what the layout follows (negative sizes and counts count as 0) ---
    void SetView(int32_t mode);
    void SetIconSize(int32_t size);
    void SetCount(int32_t items);
    void SetViewSize(int32_t width, int32_t height);
    // Icon rows: n cells a row, or 0 to fit the rows to the view's width (at least one cell).
    void SetColumnWidths(int32_t n);
    // Details: the width of a row, the last column edge of the view's columns.
    void SetRowWidth(int32_t width);
    // The vertical scroll bar's page step: pixels per vertical step.
    void SetPageStep(int32_t step);

    int32_t View() const { return mode_; }
    int32_t IconSize() const { return iconSize_; }
    int32_t Count() const { return count_; }
    int32_t PageStep() const { return pageStep_; }

    // --- the layout ---
    int32_t RowHeight() const;
    // Icon modes: a row ends once a cell would start at or past this width.
    int32_t IconColumnsWidth() const;
    // The n last given to SetColumnWidths: 0 when fitting to the view, else IconColumnsWidth div 165.
    int32_t GetIconColumnWidth() const;
    // Items a row holds (icon modes; 1 in the list modes) and a column holds (compact mode;
    // at least 1, also in a view less than one row tall).
    int32_t ColumnsPerRow() const;
    int32_t RowsPerColumn() const;

    // The cell of item i; all 0 outside 0..Count-1.
    cRect CellRect(int32_t i) const;
    // The far edges of the cells (0 x 0 when empty).
    int32_t ContentWidth() const;
    int32_t ContentHeight() const;

    struct Range {
        int32_t first = 0;
        int32_t last = -1;
        bool Empty() const { return last < first; }
    };
    // The lowest and highest index whose cell shows in the view scrolled to (scrollX, scrollY).
    Range VisibleRange(int32_t scrollX, int32_t scrollY) const;
    // The item whose cell holds the content point strictly inside (a point on a cell's edge or
    // in a gap holds none); -1 when none does.
    int32_t CellAt(int32_t x, int32_t y) const;

    // --- scrolling, in the owner's steps ---
    int32_t HorizontalMaximum() const;
    int32_t VerticalMaximum() const;
    // Pixels per horizontal step: 165 in the icon modes, else 16.
    int32_t HorizontalUnit() const;
    int32_t ScrollPositionX(int32_t value) const;
    int32_t ScrollPositionY(int32_t value) const;
    // The vertical value that brings item i into view when it is selected by index, from the
    // view's current vertical position; none when it need not scroll or i is not an item.
    std::optional<int32_t> ListIndexScrollValue(int32_t i, int32_t scrollY) const;
    // The same horizontally, in the modes whose items stand side by side (1, 3, 4).
    std::optional<int32_t> ListIndexScrollValueX(int32_t i, int32_t scrollX) const;

private:
    // One uniform grid: cells of cellW x cellH on a pitch of pitchX x pitchY from the origin,
    // filled row by row (perLine cells a row) or, in the compact mode, column by column.
    struct Grid {
        int32_t mode = 0;
        int64_t rowHeight = 4;
        int64_t originX = 0, originY = 0;
        int64_t cellW = 0, cellH = 0;
        int64_t pitchX = 1, pitchY = 1;
        bool columnMajor = false;
        int64_t perLine = 1;
        int64_t lines = 0;
        int64_t iconColumnsWidth = 0;
    };
    const Grid& Layout() const;
    void Touch() { dirty_ = true; }
    int64_t CountInLine(const Grid& g, int64_t line) const;

    int32_t mode_ = 0;
    int32_t iconSize_ = 0;
    int32_t count_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t columns_ = 0;   // as given to SetColumnWidths; 0 = fit to the view
    int32_t rowWidth_ = 0;
    int32_t pageStep_ = 0;

    mutable bool dirty_ = true;
    mutable Grid grid_;
};
