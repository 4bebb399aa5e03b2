/*
 * Turns presses and drags on a bar into split offsets. A press stores its point in lastX and
 * lastY, getX and getY measure each later point from there within the bounds, and windowSplit
 * carries the result to the owner. The set methods send the same event without a mouse.
 */
#include "bars/windowSplitter.h"

#include "core/CarbonModule.h"

using namespace fw;

namespace {
// The offset of `at` from the press point, so that position + offset stays within the
// bounds; when both apply the maximum wins.
int32_t Clamped(int32_t at, int32_t pressed, int32_t position, int32_t lowest, int32_t highest)
{
    int32_t d = at - pressed;
    // With position 200, lowest 150 and a drag of -63 the bar would land at 137, so the offset
    // becomes -50 and it stops at 150.
    if (lowest > 0 && position + (at - pressed) <= lowest) d = lowest - position;
    if (highest > 0 && position + (at - pressed) >= highest) d = highest - position;
    return d;
}
}   // namespace

windowSplitter::windowSplitter()
{
    RectControl::Open = [this] {
        // Set before the Open handlers run, so they can override it; a square bar counts as
        // vertical.
        isVerticle = Height() >= Width();
        Open();
    };
    Canvas::MouseDown = [this](int32_t x, int32_t y) {
        // Runs first, so a handler can still set the bounds, liveSplit or splitRect before they
        // are read.
        startSplit(false);
        lastX = x;
        lastY = y;
        if (!liveSplit && splitRect) splitRect->newDragRect(Left(), Top(), Width(), Height());
        return true;
    };
    Canvas::MouseDrag = [this](int32_t x, int32_t y) {
        if (liveSplit) {
            if (isVerticle) Left = Left() + getX(x);
            else Top = Top() + getY(y);
            windowSplit(getX(x), getY(y), false);
        } else if (splitRect) {
            if (isVerticle) splitRect->Left = Left() + getX(x);
            else splitRect->Top = Top() + getY(y);
        }
    };
    Canvas::MouseUp = [this](int32_t x, int32_t y) {
        if (!liveSplit && splitRect) splitRect->stopDrag();
        if (!CarbonModule::IsAquaPresent()) windowSplit(getX(x), getY(y), true);
        // setTop relies on lastY being zero: its getY call then clamps a plain distance instead of
        // a mouse point.
        lastX = 0;
        lastY = 0;
    };
}

int32_t windowSplitter::getX(int32_t x) const { return Clamped(x, lastX, Left(), minX, maxX); }

int32_t windowSplitter::getY(int32_t y) const { return Clamped(y, lastY, Top(), minY, maxY); }

void windowSplitter::setTop(int32_t top)
{
    startSplit(true);
    if (windowSplit.IsBound()) windowSplit(0, getY(top - Top()), true);
}

void windowSplitter::setLeft(int32_t left)
{
    startSplit(true);
    windowSplit(left - Left(), 0, true);
}

void windowSplitter::setLoc(int32_t left, int32_t top)
{
    startSplit(true);
    windowSplit(left - Left(), top - Top(), true);
}

void windowSplitter::moveMe(int32_t x, int32_t)
{
    Left = getX(x);
    windowSplit(Left(), getY(Top()), true);
}
