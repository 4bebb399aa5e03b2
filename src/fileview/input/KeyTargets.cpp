/*
 * Finds the item an arrow or page key leads to by scanning from the current index and comparing
 * item positions. Each arrow function first cuts the caller's last index down to the list's real
 * end, then answers at once for a start outside the list, and only then scans. Nothing is selected
 * or stored here: the answer is just an index.
 */
#include "fileview/input/KeyTargets.h"

#include <algorithm>

#include "fileview/model/DragPic.h"
#include "fileview/model/FileColumns.h"

namespace KeyTargets {

namespace {

// Keeps the scans inside the list when the caller's last index lies past its end.
int32_t Last(const ItemList::Items& items, int32_t last)
{
    return std::min<int32_t>(last, static_cast<int32_t>(items.Ubound()));
}

}   // namespace

int32_t PageUp(int32_t y) { return std::max(y - kPageStep, 0); }

int32_t PageDown(int32_t y, int32_t last) { return std::min(y + kPageStep, last); }

int32_t Right(const ItemList::Items& items, int32_t last, int32_t view, int32_t y)
{
    last = Last(items, last);
    if (y < 0 || y > last) return last;
    const DragPic& from = *items[y];
    if (view == FileColumns::kCompactListView) {
        // Items run down the columns, so the next one with the same y is one column over: with 10
        // to a column, item 3 leads to 13.
        for (int32_t i = y + 1; i <= last; ++i)
            if (items[i]->y == from.y) return i;
        return -1;
    }
    // Selected cells are stepped over. Meeting another row gives Y back, but running out of items
    // gives -1.
    for (int32_t i = y; i <= last; ++i) {
        const DragPic& item = *items[i];
        // The end of the row keeps Y.
        if (item.y != from.y) return y;
        if (item.x > from.x && !item.Selected) return i;
    }
    return -1;
}

int32_t Left(const ItemList::Items& items, int32_t last, int32_t view, int32_t y)
{
    last = Last(items, last);
    if (y < 0 || y > last) return 0;
    const DragPic& from = *items[y];
    if (view == FileColumns::kCompactListView) {
        for (int32_t i = y - 1; i >= 0; --i)
            if (items[i]->y == from.y) return i;
        return -1;
    }
    for (int32_t i = y; i >= 0; --i) {
        const DragPic& item = *items[i];
        if (item.y != from.y) return y;
        if (item.x < from.x && !item.Selected) return i;
    }
    return -1;
}

int32_t Up(const ItemList::Items& items, int32_t last, int32_t view, int32_t y)
{
    last = Last(items, last);
    // Without a valid start the list modes go to the far end, the other modes to the first item;
    // Down mirrors both.
    if (y < 0 || y > last) return FileColumns::IsListMode(view) ? last : 0;
    const DragPic& from = *items[y];
    for (int32_t i = y; i >= 0; --i) {
        const DragPic& item = *items[i];
        if (item.y < from.y && item.x == from.x && !item.Selected) return i;
    }
    return -1;
}

int32_t Down(const ItemList::Items& items, int32_t last, int32_t view, int32_t y)
{
    last = Last(items, last);
    if (y < 0 || y > last) return FileColumns::IsListMode(view) ? 0 : last;
    const DragPic& from = *items[y];
    for (int32_t i = y; i <= last; ++i) {
        const DragPic& item = *items[i];
        if (item.y > from.y && item.x == from.x && !item.Selected) return i;
    }
    return -1;
}

}   // namespace KeyTargets
