/*
 * Judges a press or click from plain numbers and walks the items of a Shift range. The two tests
 * keep no state. The range walk hands each index to a callback that may shorten the list, so the
 * bounds are checked again before every access.
 */
#include "fileview/input/MouseRules.h"

#include <algorithm>
#include <cstdlib>

#include "fileview/model/DragPic.h"
#include "fileview/model/FileColumns.h"

namespace MouseRules {

int32_t ColumnEdgeAt(const fw::Array<int32_t>& edges, int32_t p)
{
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(edges.Count(), 6));
    // Both bounds are strict: an edge at 100 is grabbed from 96 to 104. Where two reaches overlap,
    // the lower index wins.
    for (int32_t k = 0; k < n; ++k)
        if (edges[k] - kEdgeReach < p && p < edges[k] + kEdgeReach) return k;
    return -1;
}

bool IsDoubleClick(int32_t now, int32_t x, int32_t y, int32_t lastTicks, int32_t lastX, int32_t lastY, int32_t dblTime)
{
    return now - lastTicks <= dblTime && std::abs(x - lastX) <= kDoubleClickSlop &&
           std::abs(y - lastY) <= kDoubleClickSlop;
}

void ShiftRange(const ItemList::Items& items, int32_t last, int32_t view, int32_t anchor, int32_t target,
                const std::function<void(int32_t index)>& visit)
{
    // A visit may yield, and a folder change handled meanwhile may take items away.
    auto stands = [&](int32_t i) { return i >= 0 && i <= last && i <= static_cast<int32_t>(items.Ubound()); };
    if (!stands(anchor) || !stands(target)) return;
    if (view == FileColumns::kCompactListView) {
        const int32_t step = anchor <= target ? 1 : -1;
        for (int32_t i = anchor; stands(i); i += step) {
            visit(i);
            if (i == target) break;
        }
        return;
    }
    if (!FileColumns::IsListMode(view)) return;
    // Copied before the first visit, which may take the anchor or target away.
    const int32_t top = items[anchor]->y;
    const int32_t bottom = items[target]->y;
    if (top < bottom) {
        for (int32_t i = anchor; stands(i); ++i) {
            const int32_t y = items[i]->y;
            if (y < top || y > bottom) break;
            visit(i);
        }
        return;
    }
    // With the target level with or above the anchor, the scan starts at index 0, so items still
    // come in index order.
    for (int32_t i = 0; stands(i); ++i) {
        const int32_t y = items[i]->y;
        if (bottom <= y && y <= top) visit(i);
    }
}

}   // namespace MouseRules
