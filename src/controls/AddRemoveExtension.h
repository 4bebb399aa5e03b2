#pragma once

#include <cstdint>

#include "platform/fw/controls/Canvas.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"

// A push button drawn from three pictures that the window supplies (normal, disabled,
// pressed). It shows itself pressed while the mouse button is held over it and raises Action
// on a release over it. The leftmost column and the top row count as outside.
class AddRemoveExtension : public fw::Canvas {
public:
    AddRemoveExtension();

    // Assigning a picture does not redraw; the next paint, press or Update shows it.
    fw::Ref<fw::Picture> ImageEnabled;
    fw::Ref<fw::Picture> ImageDisabled;
    fw::Ref<fw::Picture> ImagePressed;

    virtual void Update();
    // Raises Action whatever the enabled state.
    virtual void Push();

    bool Pressed() const { return mState != 0; }

    fw::Event<void()> Action;
    fw::Event<void()> Open;

protected:
    virtual bool Event_MouseDown(int32_t x, int32_t y);
    virtual void Event_MouseUp(int32_t x, int32_t y);
    virtual void Event_MouseDrag(int32_t x, int32_t y);
    virtual void Event_Open();

private:
    bool Inside(int32_t x, int32_t y) const;
    int32_t mState = 0;
};
