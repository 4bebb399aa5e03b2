// The file view's layout: view modes, icon sizes, columns, resizing, scroll ranges and hit tests.
#include "fileview/DragCanvas.h"

#include <algorithm>

#include "core/RuntimeExceptionPlus.h"
#include "fs/FileCommands.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Exceptions.h"
#include "fileview/model/FileColumns.h"

using namespace fw;

namespace {
// Stands in when there is no vertical bar or its step is not positive, so the layout never gets a
// step of zero.
constexpr int32_t kDefaultPageStep = 16;
}

// The layout keeps its own copies of the view's mode, sizes and count, so this must run after they
// change and before the layout is asked for cells or ranges. It also brings the derived row height
// and icon column width back into the view.
void DragCanvas::SyncLayout()
{
    mLayout.SetView(View);
    mLayout.SetIconSize(IconSize);
    // ListCount is the last index, so the number of cells is one more; an empty view's -1 becomes
    // 0.
    mLayout.SetCount(ListCount() + 1);
    mLayout.SetViewSize(Width, Height);
    // The column widths are stored as running right edges, so the last entry is the width of the
    // whole row.
    if (cWidths && cWidths->ColumnWidths.Count() > 0)
        mLayout.SetRowWidth(cWidths->ColumnWidths[cWidths->ColumnWidths.Ubound()]);
    const int32_t step = ScrollBarV ? static_cast<int32_t>(ScrollBarV->PageStep) : 0;
    mLayout.SetPageStep(step > 0 ? step : kDefaultPageStep);
    RowHeight = mLayout.RowHeight();
    IconColumnsWidth = mLayout.IconColumnsWidth();
}

// Gives the item the cell at this index and records the index as its SortOrder, which removal and
// key handling use to find it again. The layout must be in step with the view beforehand.
void DragCanvas::PlaceItem(DragPic& item, int32_t index)
{
    const cRect r = mLayout.CellRect(index);
    item.x = r.Left;
    item.y = r.Top;
    item.Width = r.Width;
    item.Height = r.Height;
    item.iconSize = IconSize;
    item.View = mLayout.View();
    item.cWidths = cWidths;
    item.SortOrder = index;
}

void DragCanvas::PlaceAll()
{
    SyncLayout();
    for (int32_t i = 0; i <= ListCount(); ++i) PlaceItem(*mPics[i], i);
    if (auto last = Item(ListCount())) {
        LastAddedX = last->x;
        LastAddedY = last->y;
    } else {
        LastAddedX = LastAddedY = 0;
    }
}

void DragCanvas::SetView(int32_t mode)
{
    try {
        View = FileColumns::ValidMode(mode);
        // The workers fill in what one mode shows; the caller starts what the new mode needs.
        KillFolderSizeCounter();
        KillThumbnailThread();
        // PicHit adds the horizontal position to the click, so one left over from an icon mode
        // would shift hits in the list.
        if (FileColumns::IsListMode(View)) ScrollPositionX = 0;
        PlaceAll();
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.SetView");
    }
}

void DragCanvas::ChangeIconSize(int32_t size)
{
    try {
        // Thumbnails keep the size in use before them; the next other mode returns to it.
        if (View == FileColumns::kThumbnailView) {
            OldIconSize = IconSize;
            IconSize = std::max(size, 0);
        } else {
            // With 32 in use, asking for 128 in thumbnail view saves 32 and sets 128. The next
            // call in another mode returns to 32 whatever size it is given, and -1 then marks that
            // nothing is saved.
            IconSize = OldIconSize > 0 ? OldIconSize : std::max(size, 0);
            OldIconSize = -1;
        }
        // The name column's least width follows the icon size in use.
        if (cWidths && cWidths->MinColumnWidths.Ubound() > 1)
            cWidths->MinColumnWidths[FileColumns::kName] =
                FileColumns::MinWidth(FileColumns::Columns()[FileColumns::kName], IconSize);
        SetView(View);
        {
            const bool noUpdate = NoUpdate;
            // AdjustBars does nothing while this is set, so the bars are fitted once, after the
            // cells are placed. The earlier value is put back so that a caller's own hold on
            // updates lasts.
            NoUpdate = true;
            PlaceAll();
            ViewDataChanged();
            NoUpdate = noUpdate;
        }
        AdjustBars();
        Update();
        // SetView stopped the thumbnail thread above, so it is started again once the cells have
        // their new size.
        if (View == FileColumns::kThumbnailView) StartThumbnailThread();
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.ChangeIconSize");
    }
}

void DragCanvas::SetColumnWidths(int32_t n)
{
    SyncLayout();
    const int32_t before = mLayout.ColumnsPerRow();
    mLayout.SetColumnWidths(std::max(n, 0));
    // Placing every item is needed only if the number of columns in a row changes.
    if (mLayout.ColumnsPerRow() != before) PlaceAll();
    IconColumnsWidth = mLayout.IconColumnsWidth();
}

void DragCanvas::SetListColumns()
{
    auto widths = New<cColumnWidths>();
    int32_t edge = 0;
    for (const auto& column : FileColumns::Columns()) {
        // Widths add up to right edges: columns of 200, 80 and 60 give 200, 280 and 340. The
        // minimum widths beside them stay single widths and are not summed.
        edge += FileColumns::Width(column, IconSize);
        widths->ColumnWidths.Append(edge);
        widths->MinColumnWidths.Append(FileColumns::MinWidth(column, IconSize));
    }
    widths->ColumnWidths.Append(edge + FileColumns::kRowEndExtra);
    widths->MinColumnWidths.Append(FileColumns::kRowEndMinWidth);
    // Items hold the widths object from their last PlaceItem, so the new one reaches them at the
    // next PlaceAll.
    cWidths = widths;
}

void DragCanvas::Resized(bool force)
{
    SyncLayout();
    const int32_t perRow = mLayout.ColumnsPerRow();
    const int32_t perColumn = mLayout.RowsPerColumn();
    const bool widthChanged = Width != OldWidth;
    const bool heightChanged = Height != OldHeight;
    bool relayout = force;
    if (View == FileColumns::kDetailsView && cWidths && cWidths->ColumnWidths.Count() > 0) {
        // A view wider than its columns stretches the last column to its edge.
        const int32_t w = std::max<int32_t>(Width, 25);
        auto& edges = cWidths->ColumnWidths;
        // The edge only grows: 700 in a view 900 wide becomes 900, while a narrower view leaves it
        // and the row runs past the view.
        if (edges[edges.Ubound()] < w) {
            edges[edges.Ubound()] = w;
            relayout = true;
        }
    }
    mLayout.SetViewSize(Width, Height);
    SyncLayout();
    if (View == FileColumns::kListView && widthChanged) relayout = true;
    if (mLayout.ColumnsPerRow() != perRow || mLayout.RowsPerColumn() != perColumn) relayout = true;
    if (relayout) PlaceAll();
    (void)heightChanged;
    OldWidth = Width;
    OldHeight = Height;
}

void DragCanvas::AdjustBars()
{
    if (NoUpdate) return;
    try {
        FitBars();
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.AsjustBars");
    }
}

void DragCanvas::FitBars()
{
    SyncLayout();
    if (ScrollBarV) ScrollBarV->Maximum = mLayout.VerticalMaximum();
    if (ScrollBarH) {
        const int32_t h = mLayout.HorizontalMaximum();
        ScrollBarH->Maximum = h;
        // With nothing to scroll sideways, the bar returns to the start so the view is not left
        // shifted.
        if (h == 0) ScrollBarH->Value = 0;
    }
}

void DragCanvas::ScrollMe(int32_t dx, int32_t dy)
{
    // The name editor lies over its cell, so it is closed before the cells move under it.
    HideEditableCell();
    if (ScrollBarH && dx != 0) ScrollBarH->Value = ScrollBarH->Value + dx;
    if (ScrollBarV && dy != 0) ScrollBarV->Value = ScrollBarV->Value + dy;
}

int32_t DragCanvas::RowToY(int32_t index) const
{
    auto item = Item(index);
    return item ? item->y - ScrollPositionY : 0;
}

bool DragCanvas::InArrow(const DragPic& item, int32_t x, int32_t)
{
    const int32_t d = item.Depth;
    // The arrow moves 15 to the right with each level: depth 1 is hit from x 3 to 13, depth 2 from
    // 18 to 28, and depth 0 has no arrow.
    return d > 0 && 15 * d - 13 < x && x < 15 * d - 1;
}

void DragCanvas::CheckifObjectInRect(int32_t, int32_t y1, int32_t, int32_t y2)
{
    if (!FileColumns::IsListMode(View)) return;
    const int32_t lo = std::min(y1, y2);
    const int32_t hi = std::max(y1, y2);
    for (int32_t i = 0; i <= ListCount(); ++i) {
        auto item = Item(i);
        if (!item) break;   // a cooperative thread emptied the view meanwhile
        const int32_t top = item->y - ScrollPositionY;
        // A row is selected when it overlaps the dragged span, and the others are deselected, so
        // shrinking the rectangle lets rows go. A row from 40 to 60 is taken by a drag from 50 to
        // 70, but not by one that starts at 60.
        mItems.SelectFile(item, lo < top + item->Height && top < hi);
        // Other events run here and may change the rows, which is why the count and the item are
        // asked for again on each pass.
        YieldToEventLoop();
    }
}

Ref<DragPic> DragCanvas::PicHit(int32_t x, int32_t y)
{
    try {
        LastSelectedIndex = ListIndex();
        SyncLayout();
        // Cells are laid out in content coordinates, so a click at 10 in a view scrolled by 300 is
        // looked up at 310.
        const int32_t cx = x + ScrollPositionX;
        const int32_t cy = y + ScrollPositionY;
        auto item = Item(mLayout.CellAt(cx, cy));
        if (!item) return nullptr;
        // A file the item's latest look found gone is dropped; the click reads nothing itself.
        if (!item->GetNativeFileRecord() || item->LookedGone()) {
            RemoveFile(item->SortOrder);
            return nullptr;
        }
        mClickedName = item->InText(cx, cy);
        // Outside the icon modes a hit anywhere in the cell counts. In an icon mode the blank part
        // around the icon and name counts as empty space.
        if (!FileColumns::IsIconMode(View)) return item;
        if (mClickedName || item->InIcon(cx, cy)) return item;
        return nullptr;
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.PicHit");
    }
}
