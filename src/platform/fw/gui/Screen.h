#pragma once

// The displays as the framework numbered them: screen 0 is the main screen (the one with
// the menu bar, Qt's primary screen), the others follow in Qt's order. Rectangles are in
// global (desktop) coordinates; the available area leaves out panels and docks.

#include <cstdint>
#include <vector>

#include "platform/fw/values/Ref.h"

namespace fw {

// One screen's geometry as read when it was looked up.
class ScreenInfo {
public:
    ScreenInfo(int32_t left, int32_t top, int32_t width, int32_t height, int32_t availLeft, int32_t availTop,
               int32_t availWidth, int32_t availHeight, int32_t depth);
    int32_t Left() const { return left_; }
    int32_t Top() const { return top_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t AvailableLeft() const { return availLeft_; }
    int32_t AvailableTop() const { return availTop_; }
    int32_t AvailableWidth() const { return availWidth_; }
    int32_t AvailableHeight() const { return availHeight_; }
    int32_t Depth() const { return depth_; }   // bits per pixel

private:
    int32_t left_, top_, width_, height_;
    int32_t availLeft_, availTop_, availWidth_, availHeight_;
    int32_t depth_;
};

int32_t ScreenCount();
// Nil for an index outside 0 ... ScreenCount() - 1, like the other look-ups.
Ref<ScreenInfo> Screen(int32_t index);
// The screen that holds the point, else the main screen; nil when there is no screen at all.
Ref<ScreenInfo> ScreenAt(int32_t x, int32_t y);

// Test seam: the program sees these screens (the main one first) in place of the real ones,
// until it is given none.
void SetScreensForTesting(std::vector<ScreenInfo> screens);

}   // namespace fw
