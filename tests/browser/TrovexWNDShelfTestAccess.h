#pragma once

// The shelf's and the toolbar's steps that are not public: removing a link, the press-and-hold
// timer, the right edge of the last button, and the toolbar's first set of items.

#include <string>
#include <vector>

#include "bars/LinksMenuTimer.h"
#include "browser/TrovexWND.h"

struct TrovexWNDShelfTestAccess {
    static void DeleteMe(TrovexWND& w, int32_t index, bool allWindows) { w.DeleteMe(index, allWindows); }
    static fw::Ref<LinksMenuTimer> MenuTimer(const TrovexWND& w) { return w.MenuTimer; }
    static int32_t OldLW(const TrovexWND& w) { return w.OldLW; }
    static std::vector<std::string> FirstToolbarItems()
    {
        fw::Array<std::string> items = TrovexWND::FirstToolbarItems();
        return std::vector<std::string>(items.begin(), items.end());
    }
};
