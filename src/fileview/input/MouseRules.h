#pragma once

// The geometry and timing rules of the file view's mouse handling, apart from the view so
// they read as tables: which column edge of the details header a press grabs, whether a
// release or press completes a double click, and the order a Shift range visits items.

#include <cstdint>
#include <functional>

#include "fileview/layout/FileViewLayout.h"
#include "fileview/model/ItemList.h"
#include "platform/fw/values/Array.h"

namespace MouseRules {

// The details header band: view y from 0 to this, whatever the vertical scroll.
inline constexpr int32_t kHeaderBand = FileViewLayout::kHeaderHeight;
// A press grabs an edge strictly closer than this (content pixels).
inline constexpr int32_t kEdgeReach = 5;
// The pointer may move this far (view pixels, each axis) between the clicks of a double click.
inline constexpr int32_t kDoubleClickSlop = 5;

// The first of the six column edges (right edges, content x) that content x `p` lies
// strictly within kEdgeReach of; -1 when none.
int32_t ColumnEdgeAt(const fw::Array<int32_t>& edges, int32_t p);

// Whether a click at tick `now` and view point (x, y) completes a double click after the
// single click recorded at `lastTicks`, (lastX, lastY); `dblTime` is in ticks.
bool IsDoubleClick(int32_t now, int32_t x, int32_t y, int32_t lastTicks, int32_t lastX, int32_t lastY, int32_t dblTime);

// Visits the items a Shift-click on `target` adds to a selection anchored at `anchor`, in
// the order they are added (which decides the next anchor): list and details (0, 2) by
// rows, the compact list (4) by index; other modes visit nothing. `last` is the last index.
void ShiftRange(const ItemList::Items& items, int32_t last, int32_t view, int32_t anchor, int32_t target,
                const std::function<void(int32_t index)>& visit);

}   // namespace MouseRules
