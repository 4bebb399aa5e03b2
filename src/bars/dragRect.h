#pragma once

// The dotted outline that splitters move while an outline split is under way: hidden until
// newDragRect places it over a bar, hidden again by stopDrag. It can also be pressed and
// dragged itself, reporting where it went.

#include <cstdint>

#include "platform/fw/controls/Canvas.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"

class dragRect : public fw::Canvas {
public:
    dragRect();

    bool verticle = false;     // may move up and down
    bool horizontal = false;   // may move left and right
    bool autoHide = false;     // stopDrag hides it

    fw::Event<void(int32_t left, int32_t top)> dragging;
    fw::Event<void()> initDrag;
    fw::Event<void(int32_t left, int32_t top)> dragged;
    fw::Event<void()> open;

    // Places the outline on the rectangle (window coordinates), builds its dots and shows it.
    virtual void newDragRect(int32_t left, int32_t top, int32_t width, int32_t height);
    virtual void stopDrag();

    const fw::Ref<fw::Picture>& Outline() const { return rectPict; }

protected:
    fw::Ref<fw::Picture> rectPict;
    int32_t deltaX = 0;
    int32_t deltaY = 0;
};
