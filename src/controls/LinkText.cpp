/*
 * Routes the base control's events to virtual handlers that recolour the label as the mouse
 * enters, leaves, presses and releases. The address is read only at the release, so sURL may
 * change at any time before that.
 */
#include "controls/LinkText.h"

#include "platform/fw/gui/Cursor.h"
#include "platform/fw/gui/Application.h"

using namespace fw;

LinkText::LinkText()
{
    // The base's Open is named in full because the class's own Open hides it.
    RectControl::Open = [this] { Event_Open(); };
    RectControl::MouseEnter = [this] { Event_MouseEnter(); };
    RectControl::MouseExit = [this] { Event_MouseExit(); };
    RectControl::MouseDown = [this](int32_t x, int32_t y) { return Event_MouseDown(x, y); };
    RectControl::MouseUp = [this](int32_t x, int32_t y) { Event_MouseUp(x, y); };
}

void LinkText::Event_Open()
{
    TextColor = Color::FromValue(kColorAtRest);
    Underline = true;
    // Raised last, so a window's handler can still replace the colour and underline set above.
    Open();
}

void LinkText::Event_MouseEnter()
{
    MouseCursor = Cursors::FingerPointer();
    TextColor = Color::FromValue(kColorOver);
}

void LinkText::Event_MouseExit() { TextColor = Color::FromValue(kColorAtRest); }

bool LinkText::Event_MouseDown(int32_t, int32_t)
{
    TextColor = Color::FromValue(kColorPressed);
    Refresh(true);
    return true;
}

void LinkText::Event_MouseUp(int32_t x, int32_t y)
{
    TextColor = Color::FromValue(kColorOver);
    Refresh(true);
    // Strictly inside: a release on the left or top edge opens nothing.
    if (x > 0 && x < Width() && y > 0 && y < Height()) ShowURL(sURL);
}
