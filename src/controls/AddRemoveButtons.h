#pragma once

#include <cstdint>

#include "platform/fw/controls/Canvas.h"
#include "platform/fw/values/Event.h"

// Two adjoining drawn push buttons, Add on the left and Remove on the right. The half under
// the pointer shows pressed while the mouse button is held, and a release over an enabled
// half raises its event. Each half is enabled on its own; the control's own Enabled changes
// the look only.
class AddRemoveButtons : public fw::Canvas {
public:
    static constexpr int32_t kWidth = 45;
    static constexpr int32_t kHeight = 20;
    static constexpr int32_t kRemoveLeft = 23;   // where the Remove picture is drawn

    AddRemoveButtons();

    // Draws both halves from the current state, at once.
    virtual void Update();
    virtual bool AddEnabled() const { return mAddEnabled; }
    virtual bool RemoveEnabled() const { return mRemoveEnabled; }
    virtual void AddEnabled(bool value);
    virtual void RemoveEnabled(bool value);
    // Raise the event whatever the enabled flags say.
    virtual void PushRemove();
    virtual void PushAdd();

    // The half shown pressed: 0 none, 1 Add, 2 Remove.
    int32_t PressedButton() const { return mButton; }

    fw::Event<void()> Add;
    fw::Event<void()> Remove;
    fw::Event<void()> Open;
    fw::Event<void(int32_t x, int32_t y, int32_t button)> MouseDown;

protected:
    virtual void Event_Open();
    virtual bool Event_MouseDown(int32_t x, int32_t y);
    virtual void Event_MouseDrag(int32_t x, int32_t y);
    virtual void Event_MouseUp(int32_t x, int32_t y);

private:
    // The half an enabled zone gives at x (0 when none); the row test is the caller's.
    int32_t HalfAt(int32_t x) const;

    int32_t mButton = 0;
    bool mAddEnabled = false;
    bool mRemoveEnabled = false;
};
