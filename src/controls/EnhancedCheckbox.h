#pragma once

#include "platform/fw/controls/CheckBox.h"
#include "platform/fw/values/Event.h"

// A check box whose value the program can set without its owner hearing Action: the
// framework raises Action inside every change of Value, so a window that writes a setting
// back in Action would otherwise rewrite the setting it has just shown.
class EnhancedCheckbox : public fw::CheckBox {
public:
    EnhancedCheckbox();

    // While True the box's Action does not reach the owner.
    bool DontFireAction = false;

    virtual void SetValueNoAction(bool value);

    fw::Event<void()> Action;

protected:
    virtual void Event_Action();
};
