#include "fileview/layout/FileViewLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fileview/model/FileColumns.h"
#include "platform/fw/values/Numbers.h"

namespace {

int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Divisions rounding down and up, for a positive divisor and any dividend.
int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// The grid lines along one axis whose cells meet the pixels lo to hi - 1, within 0..limit-1.
struct Span {
    int64_t a;
    int64_t b;
};
Span Meeting(int64_t origin, int64_t cell, int64_t pitch, int64_t lo, int64_t hi, int64_t limit)
{
    Span s{FloorDiv(lo - origin - cell, pitch) + 1, CeilDiv(hi - origin, pitch) - 1};
    s.a = std::max<int64_t>(s.a, 0);
    s.b = std::min<int64_t>(s.b, limit - 1);
    return s;
}

// The grid line along one axis whose cell holds p strictly inside; -1 for none.
int64_t StrictlyIn(int64_t origin, int64_t cell, int64_t pitch, int64_t p)
{
    const int64_t d = p - origin;
    const int64_t k = FloorDiv(d, pitch);
    const int64_t r = d - k * pitch;
    return (k >= 0 && r > 0 && r < cell) ? k : -1;
}

}   // namespace

void FileViewLayout::SetView(int32_t mode)
{
    mode_ = FileColumns::ValidMode(mode);
    Touch();
}

void FileViewLayout::SetIconSize(int32_t size)
{
    iconSize_ = std::max(size, 0);
    Touch();
}

void FileViewLayout::SetCount(int32_t items)
{
    count_ = std::max(items, 0);
    Touch();
}

void FileViewLayout::SetViewSize(int32_t width, int32_t height)
{
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    Touch();
}

void FileViewLayout::SetColumnWidths(int32_t n)
{
    columns_ = n;
    Touch();
}

void FileViewLayout::SetRowWidth(int32_t width)
{
    rowWidth_ = std::max(width, 0);
    Touch();
}

void FileViewLayout::SetPageStep(int32_t step)
{
    pageStep_ = std::max(step, 0);
    Touch();
}

const FileViewLayout::Grid& FileViewLayout::Layout() const
{
    if (!dirty_) return grid_;
    Grid g;
    g.mode = mode_;
    g.iconColumnsWidth = columns_ != 0 ? int64_t{columns_} * kIconCellWidth
                                       : std::max<int64_t>(int64_t{width_} - kIconCellWidth, kIconCellWidth);
    const int64_t n = count_;
    if (FileColumns::IsIconMode(mode_)) {
        g.rowHeight = int64_t{iconSize_} + 35;
        g.originX = 5;
        g.originY = 5;
        g.cellW = kIconCellWidth;
        g.pitchX = kIconPitch;
        // Cells start at 5 + 170k for every k with a start below the row width; a row
        // narrower than one cell still holds one.
        g.perLine = std::max<int64_t>(CeilDiv(g.iconColumnsWidth - 5, kIconPitch), 1);
    } else {
        g.rowHeight = int64_t{iconSize_} + 4;
        g.originY = 2;
        if (mode_ == FileColumns::kDetailsView) {
            g.originY += kAquaOffset;
            g.cellW = rowWidth_;
        } else if (mode_ == FileColumns::kCompactListView) {
            g.cellW = kCompactColumnWidth;
            g.columnMajor = true;
            // A view less than one row tall still shows one item a column.
            g.perLine = std::max<int64_t>(height_ / g.rowHeight, 1);
        } else {
            g.cellW = std::max(width_, 25);
        }
        g.pitchX = std::max<int64_t>(g.cellW, 1);
    }
    g.cellH = g.rowHeight;
    g.pitchY = g.rowHeight;
    g.lines = CeilDiv(n, g.perLine);
    grid_ = g;
    dirty_ = false;
    return grid_;
}

int64_t FileViewLayout::CountInLine(const Grid& g, int64_t line) const
{
    return std::clamp<int64_t>(int64_t{count_} - line * g.perLine, 0, g.perLine);
}

int32_t FileViewLayout::RowHeight() const { return Clamp32(Layout().rowHeight); }

int32_t FileViewLayout::IconColumnsWidth() const { return Clamp32(Layout().iconColumnsWidth); }

int32_t FileViewLayout::GetIconColumnWidth() const
{
    return columns_ == 0 ? 0 : Clamp32(Layout().iconColumnsWidth / kIconCellWidth);
}

int32_t FileViewLayout::ColumnsPerRow() const
{
    const Grid& g = Layout();
    return g.columnMajor ? 1 : Clamp32(g.perLine);
}

int32_t FileViewLayout::RowsPerColumn() const
{
    const Grid& g = Layout();
    return g.columnMajor ? Clamp32(g.perLine) : 1;
}

cRect FileViewLayout::CellRect(int32_t i) const
{
    cRect r;
    if (i < 0 || i >= count_) return r;
    const Grid& g = Layout();
    const int64_t line = i / g.perLine;
    const int64_t pos = i % g.perLine;
    const int64_t col = g.columnMajor ? line : pos;
    const int64_t row = g.columnMajor ? pos : line;
    r.Left = Clamp32(g.originX + col * g.pitchX);
    r.Top = Clamp32(g.originY + row * g.pitchY);
    r.Width = Clamp32(g.cellW);
    r.Height = Clamp32(g.cellH);
    return r;
}

int32_t FileViewLayout::ContentWidth() const
{
    const Grid& g = Layout();
    if (count_ == 0) return 0;
    const int64_t cols = g.columnMajor ? g.lines : std::min<int64_t>(count_, g.perLine);
    return Clamp32(g.originX + (cols - 1) * g.pitchX + g.cellW);
}

int32_t FileViewLayout::ContentHeight() const
{
    const Grid& g = Layout();
    if (count_ == 0) return 0;
    const int64_t rows = g.columnMajor ? std::min<int64_t>(count_, g.perLine) : g.lines;
    return Clamp32(g.originY + (rows - 1) * g.pitchY + g.cellH);
}

FileViewLayout::Range FileViewLayout::VisibleRange(int32_t scrollX, int32_t scrollY) const
{
    const Grid& g = Layout();
    Range none;
    if (count_ == 0 || width_ == 0 || height_ == 0) return none;
    const int64_t colLimit = g.columnMajor ? g.lines : g.perLine;
    const int64_t rowLimit = g.columnMajor ? g.perLine : g.lines;
    const Span cols = Meeting(g.originX, g.cellW, g.pitchX, scrollX, int64_t{scrollX} + width_, colLimit);
    const Span rows = Meeting(g.originY, g.cellH, g.pitchY, scrollY, int64_t{scrollY} + height_, rowLimit);
    if (cols.a > cols.b || rows.a > rows.b) return none;
    // Lines are the rows (columns in the compact mode), filled in index order; only the
    // last line may be short.
    const Span lines = g.columnMajor ? cols : rows;
    const Span within = g.columnMajor ? rows : cols;
    const int64_t first = lines.a * g.perLine + within.a;
    if (first >= count_) return none;
    int64_t lastLine = lines.b;
    if (CountInLine(g, lastLine) <= within.a) --lastLine;   // the short last line shows nothing
    const int64_t last = lastLine * g.perLine + std::min(within.b, CountInLine(g, lastLine) - 1);
    return Range{Clamp32(first), Clamp32(last)};
}

int32_t FileViewLayout::CellAt(int32_t x, int32_t y) const
{
    const Grid& g = Layout();
    const int64_t col = StrictlyIn(g.originX, g.cellW, g.pitchX, x);
    const int64_t row = StrictlyIn(g.originY, g.cellH, g.pitchY, y);
    if (col < 0 || row < 0) return -1;
    const int64_t line = g.columnMajor ? col : row;
    const int64_t pos = g.columnMajor ? row : col;
    if (pos >= g.perLine) return -1;
    const int64_t i = line * g.perLine + pos;
    return i < count_ ? static_cast<int32_t>(i) : -1;
}

int32_t FileViewLayout::HorizontalMaximum() const
{
    const Grid& g = Layout();
    switch (g.mode) {
    case FileColumns::kDetailsView:
        // Rounded up, so the row's end and the last column's sort arrow can be scrolled into view.
        return Clamp32(std::max<int64_t>(CeilDiv(int64_t{rowWidth_} - width_, kHorizontalStep), 0));
    case FileColumns::kCompactListView: {
        const double excess = (static_cast<double>(g.lines) * kCompactColumnWidth - width_) / kHorizontalStep;
        return fw::ToInt32(std::max(excess, 0.0));
    }
    case FileColumns::kIconView:
    case FileColumns::kThumbnailView: {
        // The largest cell start of the layout, in 165-px columns, against the width it shows.
        const int64_t maxX = count_ == 0 ? 0 : g.originX + (std::min<int64_t>(count_, g.perLine) - 1) * g.pitchX;
        return Clamp32(
            std::max<int64_t>(maxX / kIconCellWidth - (int64_t{width_} - kIconCellWidth) / kIconCellWidth, 0));
    }
    default:
        return 0;
    }
}

int32_t FileViewLayout::VerticalMaximum() const
{
    const Grid& g = Layout();
    const int64_t p = pageStep_;
    if (g.mode == FileColumns::kCompactListView) return 0;
    if (FileColumns::IsIconMode(g.mode)) {
        // The last row's top, with a page step of steps left below it.
        const int64_t lastTop = g.originY + std::max<int64_t>(g.lines - 1, 0) * g.pitchY;
        return Clamp32(std::max<int64_t>(fw::Div(lastTop, p) - fw::Div<int64_t>(height_, p) + p, 0));
    }
    // The rows with the band above the first one, so the last row can always be scrolled
    // fully into view (the header band alone is 17 px in the details mode).
    const int64_t extent = count_ == 0 ? 0 : g.originY + int64_t{count_} * g.rowHeight;
    return Clamp32(std::max<int64_t>(fw::Div(extent, p) - fw::Div<int64_t>(height_, p) + 1, 0));
}

int32_t FileViewLayout::HorizontalUnit() const
{
    return FileColumns::IsIconMode(Layout().mode) ? kIconCellWidth : kHorizontalStep;
}

int32_t FileViewLayout::ScrollPositionX(int32_t value) const { return Clamp32(int64_t{value} * HorizontalUnit()); }

int32_t FileViewLayout::ScrollPositionY(int32_t value) const { return Clamp32(int64_t{value} * pageStep_); }

std::optional<int32_t> FileViewLayout::ListIndexScrollValue(int32_t i, int32_t scrollY) const
{
    if (i < 0 || i >= count_) return std::nullopt;
    const int32_t mode = Layout().mode;
    const cRect cell = CellRect(i);
    const int64_t y = cell.Top;
    const int64_t step = pageStep_;
    // Below the visible bottom, or above a band at the top whose end depends on the mode
    // (a step below the top in the list, the header's height in the details).
    const bool below = y + cell.Height > int64_t{scrollY} + height_;
    const bool above = y < int64_t{scrollY} + step - step * mode + (mode == FileColumns::kDetailsView ? 25 : 0);
    if (!below && !above) return std::nullopt;
    return Clamp32(fw::Div(y - step, step));
}

std::optional<int32_t> FileViewLayout::ListIndexScrollValueX(int32_t i, int32_t scrollX) const
{
    if (i < 0 || i >= count_) return std::nullopt;
    const int32_t mode = Layout().mode;
    if (FileColumns::IsListMode(mode)) return std::nullopt;
    const cRect cell = CellRect(i);
    if (cell.Left >= scrollX && int64_t{cell.Left} + cell.Width <= int64_t{scrollX} + width_) return std::nullopt;
    // The cell's left edge at the view's left, within the bar's range.
    const int32_t value = std::min(cell.Left / HorizontalUnit(), HorizontalMaximum());
    if (ScrollPositionX(value) == scrollX) return std::nullopt;
    return value;
}
