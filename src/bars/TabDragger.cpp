/*
 * Turns drag-tracking messages into the Mode of MyTimer. A message counts only while the mouse is
 * inside the visible TabBar; the tab under it becomes CurrentTab and is compared with LastTab,
 * which carries the answer from one message to the next.
 */
#include "bars/TabDragger.h"

#include "bars/Tabs.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Window.h"

using namespace fw;

bool TabDragger::Event_Dragging(int32_t message, Ref<DragItem>)
{
    if (!TabBar || !TabBar->Visible()) return false;
    if (message != kDragTrackingInWindow) return false;
    fw::Window* w = TabBar->Window();
    if (!w || !MyTimer) return false;
    const int32_t left = w->Left() + TabBar->Left(), top = w->Top() + TabBar->Top();
    const int32_t x = MouseX(), y = MouseY();
    if (!(left < x && x < left + TabBar->Width() && top < y && y < top + TabBar->Height())) return false;
    // IsOverTab wants a position within the bar: with left at 100, a mouse at 350 asks about 250.
    CurrentTab = TabBar->IsOverTab(x - left);
    if (!CurrentTab) {
        MyTimer->Mode = 0;
        LastTab = nullptr;
    } else if (CurrentTab == LastTab) {
        MyTimer->Mode = 1;
        MyTimer->TabBar = TabBar;
        MyTimer->CurrentTab = CurrentTab;
    } else {
        MyTimer->Mode = 0;
        LastTab = CurrentTab;
    }
    return true;
}
