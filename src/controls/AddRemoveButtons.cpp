/*
 * Draws and runs a two-part button on one canvas. The constructor routes the base class's events
 * to the Event_ methods. The mouse methods turn the pointer position into a half with HalfAt, keep
 * it in mButton and call Update, which paints from mButton and the enabled flags. Add or Remove is
 * raised on release, or directly by PushAdd and PushRemove.
 */
#include "controls/AddRemoveButtons.h"

#include "controls/ProjectPictures.h"
#include "platform/fw/gui/Graphics.h"

using namespace fw;

namespace {
void DrawIfAny(Graphics& g, const Ref<Picture>& pic, int32_t x)
{
    if (pic) g.DrawPicture(pic, x, 0);
}
}   // namespace

AddRemoveButtons::AddRemoveButtons()
{
    // The qualified names are needed because this class declares its own Open and MouseDown, which
    // hide the base events.
    RectControl::Open = [this] { Event_Open(); };
    Canvas::MouseDown = [this](int32_t x, int32_t y) { return Event_MouseDown(x, y); };
    Canvas::MouseDrag = [this](int32_t x, int32_t y) { Event_MouseDrag(x, y); };
    Canvas::MouseUp = [this](int32_t x, int32_t y) { Event_MouseUp(x, y); };
    Canvas::Paint = [this](Ref<fw::Graphics>) { Update(); };
    // Taken here so that they never reach the window.
    Canvas::KeyDown = [](std::string) { return false; };
    Canvas::MouseExit = [] {};
    Canvas::MouseMove = [](int32_t, int32_t) {};
    Canvas::MouseEnter = [] {};
    Canvas::LostFocus = [] {};
    Canvas::GotFocus = [] {};
    Canvas::EnableMenuItems = [] {};
    Canvas::DropObject = [](Ref<DragItem>, int32_t) {};
}

void AddRemoveButtons::Update()
{
    Ref<fw::Graphics> g = Graphics();
    const bool on = Enabled();
    // A pressed half skips its normal picture here and gets the pressed one below.
    if (mButton != 1)
        DrawIfAny(*g, mAddEnabled && on ? ProjectPictures::PicAdd() : ProjectPictures::PicAddDisabled(), 0);
    if (mButton != 2)
        DrawIfAny(*g, mRemoveEnabled && on ? ProjectPictures::PicRemove() : ProjectPictures::PicRemoveDisabled(),
                  kRemoveLeft);
    if (mButton == 1) DrawIfAny(*g, ProjectPictures::PicAddPressed(), 0);
    if (mButton == 2) DrawIfAny(*g, ProjectPictures::PicRemovePressed(), kRemoveLeft);
}

void AddRemoveButtons::AddEnabled(bool value)
{
    mAddEnabled = value;
    Update();
}

void AddRemoveButtons::RemoveEnabled(bool value)
{
    mRemoveEnabled = value;
    Update();
}

void AddRemoveButtons::PushRemove() { Remove(); }
void AddRemoveButtons::PushAdd() { Add(); }

int32_t AddRemoveButtons::HalfAt(int32_t x) const
{
    // With kRemoveLeft 23 and a width of 45, x = 22 is Add, 23 to 44 is Remove and 0 is neither. A
    // disabled half answers 0.
    if (x >= 1 && x <= kRemoveLeft - 1 && mAddEnabled) return 1;
    if (x >= kRemoveLeft && x < Width() && mRemoveEnabled) return 2;
    return 0;
}

void AddRemoveButtons::Event_Open()
{
    mAddEnabled = true;
    mRemoveEnabled = true;
    Width = kWidth;
    Height = kHeight;
    // Raised last, so a handler can change the size or the flags set above and its values stay.
    Open();
}

bool AddRemoveButtons::Event_MouseDown(int32_t x, int32_t y)
{
    // A press is not tested vertically.
    mButton = HalfAt(x);
    Update();
    MouseDown(x, y, mButton);
    return true;
}

void AddRemoveButtons::Event_MouseDrag(int32_t x, int32_t y)
{
    mButton = y >= 1 && y < Height() ? HalfAt(x) : 0;
    Update();
}

void AddRemoveButtons::Event_MouseUp(int32_t x, int32_t y)
{
    // Worked out afresh from the release point: pressing on Add and releasing on Remove raises
    // Remove, and releasing outside raises nothing.
    const int32_t half = y >= 1 && y < Height() ? HalfAt(x) : 0;
    if (half == 1) Add();
    if (half == 2) Remove();
    mButton = 0;
    Update();
}
