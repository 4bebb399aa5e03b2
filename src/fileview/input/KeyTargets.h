#pragma once

// Where the file view's navigation keys move the selection in each view mode: the target
// item of Page Up/Down and of the arrows, found by a scan over the items' cells. Y is the
// index of the last-selected item, -1 with no selection; every answer is an index, or -1
// for no target (the key is then passed on).

#include <cstdint>

#include "fileview/model/ItemList.h"

namespace KeyTargets {

// Page Up and Page Down move this many items in every mode.
inline constexpr int32_t kPageStep = 16;

int32_t PageUp(int32_t y);
int32_t PageDown(int32_t y, int32_t last);
// The Right and Left arrows of the icon and compact modes (the list modes act on tree rows).
int32_t Right(const ItemList::Items& items, int32_t last, int32_t view, int32_t y);
int32_t Left(const ItemList::Items& items, int32_t last, int32_t view, int32_t y);
// The nearest unselected item straight above or below Y, in its column.
int32_t Up(const ItemList::Items& items, int32_t last, int32_t view, int32_t y);
int32_t Down(const ItemList::Items& items, int32_t last, int32_t view, int32_t y);

}   // namespace KeyTargets
