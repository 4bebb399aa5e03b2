#pragma once

// A bar the user drags to move a division of its window. Live, it follows the mouse itself;
// otherwise it leaves itself in place and moves the shared outline (splitRect). Either way
// it reports the offset of the split through windowSplit, clamped to its bounds (a bound of
// 0 is none), and its owner lays the panes out. It draws nothing of its own.

#include <cstdint>

#include "bars/dragRect.h"
#include "platform/fw/controls/Canvas.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"

class windowSplitter : public fw::Canvas {
public:
    windowSplitter();

    bool isVerticle = false;   // splits left and right: its Left moves
    bool liveSplit = false;
    int32_t minY = 0;
    int32_t maxY = 0;
    int32_t minX = 0;
    int32_t maxX = 0;
    fw::Ref<dragRect> splitRect;

    fw::Event<void(int32_t dx, int32_t dy, bool final)> windowSplit;
    fw::Event<void()> Open;
    // True when a method call starts the split, False when a mouse press does.
    fw::Event<void(bool byCall)> startSplit;

    virtual void drawHorizontal() {}
    virtual void drawVerticle() {}
    virtual void moveMe(int32_t x, int32_t y);
    virtual void setTop(int32_t top);
    virtual void setLeft(int32_t left);
    virtual void setLoc(int32_t left, int32_t top);
    virtual int32_t getTop() const { return Top(); }
    virtual int32_t getLeft() const { return Left(); }

protected:
    // The offset of x (y) from the press point, clamped so that the bar stays within its bounds.
    virtual int32_t getX(int32_t x) const;
    virtual int32_t getY(int32_t y) const;

    int32_t lastX = 0;
    int32_t lastY = 0;
};
