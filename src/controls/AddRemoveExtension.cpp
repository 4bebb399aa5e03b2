/*
 * Runs a single push button on a canvas. Press and drag set mState from Inside and the enabled
 * state, Update picks the picture from it, and a release inside raises Action before the state is
 * cleared.
 */
#include "controls/AddRemoveExtension.h"

#include "platform/fw/gui/Graphics.h"

using namespace fw;

AddRemoveExtension::AddRemoveExtension()
{
    Canvas::MouseDown = [this](int32_t x, int32_t y) { return Event_MouseDown(x, y); };
    Canvas::MouseUp = [this](int32_t x, int32_t y) { Event_MouseUp(x, y); };
    Canvas::MouseDrag = [this](int32_t x, int32_t y) { Event_MouseDrag(x, y); };
    Canvas::Paint = [this](Ref<fw::Graphics>) { Update(); };
    RectControl::Open = [this] { Event_Open(); };
    // Taken here so that they never reach the window.
    Canvas::MouseMove = [](int32_t, int32_t) {};
    Canvas::MouseEnter = [] {};
    Canvas::MouseExit = [] {};
    Canvas::LostFocus = [] {};
    Canvas::KeyDown = [](std::string) { return false; };
    Canvas::GotFocus = [] {};
    Canvas::EnableMenuItems = [] {};
    Canvas::DropObject = [](Ref<DragItem>, int32_t) {};
}

// In a control 20 wide and 20 high, 1 to 19 counts as inside on each axis.
bool AddRemoveExtension::Inside(int32_t x, int32_t y) const { return x >= 1 && x < Width() && y >= 1 && y < Height(); }

void AddRemoveExtension::Update()
{
    // Disabled wins over pressed. When the chosen picture is nil nothing is drawn, and no other
    // picture is tried.
    const Ref<Picture>& pic = !Enabled() ? ImageDisabled : mState != 0 ? ImagePressed : ImageEnabled;
    if (pic) Graphics()->DrawPicture(pic, 0, 0);
}

void AddRemoveExtension::Push() { Action(); }

bool AddRemoveExtension::Event_MouseDown(int32_t x, int32_t y)
{
    mState = Inside(x, y) && Enabled() ? 1 : 0;
    Update();
    return true;
}

void AddRemoveExtension::Event_MouseDrag(int32_t x, int32_t y)
{
    mState = Inside(x, y) && Enabled() ? 1 : 0;
    Update();
}

void AddRemoveExtension::Event_MouseUp(int32_t x, int32_t y)
{
    if (Inside(x, y) && Enabled()) Action();
    // Cleared only after Action, so a handler that asks Pressed still sees the state left by the
    // last press or drag.
    mState = 0;
    Update();
}

void AddRemoveExtension::Event_Open() { Open(); }
