/*
 * Draws a dotted outline and lets it be dragged. A press stores the pointer's offset in deltaX and
 * deltaY, each drag event moves the control by the difference, and a release ends the drag.
 * newDragRect has to run before there is anything to paint, since it builds the picture that Paint
 * draws.
 */
#include "bars/dragRect.h"

using namespace fw;

dragRect::dragRect()
{
    RectControl::Open = [this] {
        open();
        // Whatever the layout or the open handler chose, a fresh outline is hidden, moves
        // both ways and hides itself when the split ends.
        verticle = true;
        horizontal = true;
        autoHide = true;
        Visible = false;
    };
    Canvas::Paint = [this](Ref<fw::Graphics> g) {
        if (g && rectPict) g->DrawPicture(rectPict, 0, 0);
    };
    Canvas::MouseDown = [this](int32_t x, int32_t y) {
        initDrag();
        deltaX = x;
        deltaY = y;
        return true;
    };
    Canvas::MouseDrag = [this](int32_t x, int32_t y) {
        if (horizontal) Left = Left() + x - deltaX;
        if (verticle) Top = Top() + y - deltaY;
        dragging(Left(), Top());
    };
    Canvas::MouseUp = [this](int32_t, int32_t) {
        // Comes first, so with autoHide set the outline is already hidden when the dragged
        // handlers run.
        stopDrag();
        dragged(Left(), Top());
    };
}

void dragRect::newDragRect(int32_t left, int32_t top, int32_t width, int32_t height)
{
    Left = left;
    Top = top;
    Width = width;
    Height = height;
    rectPict = NewPicture(width, height, 1);
    if (rectPict) {
        rectPict->Transparent = 1;
        Ref<fw::Graphics> g = rectPict->Graphics();
        for (int32_t i = 0; i <= width; i += 2) {
            g->DrawLine(i, 0, i, 0);
            g->DrawLine(i, height - 1, i, height - 1);
        }
        // Stops at height - 2 because the loop above dots the bottom row: a height of 6 puts side
        // dots at 0, 2 and 4.
        for (int32_t i = 0; i <= height - 2; i += 2) {
            g->DrawLine(0, i, 0, i);
            g->DrawLine(width - 1, i, width - 1, i);
        }
    }
    Visible = true;
    Refresh();
}

void dragRect::stopDrag()
{
    if (autoHide) Visible = false;
}
