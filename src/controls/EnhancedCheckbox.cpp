/*
 * Passes the box's Action on to its owner, except while SetValueNoAction holds DontFireAction set
 * around its write to Value.
 */
#include "controls/EnhancedCheckbox.h"

EnhancedCheckbox::EnhancedCheckbox()
{
    fw::CheckBox::Action = [this] { Event_Action(); };
}

void EnhancedCheckbox::Event_Action()
{
    if (!DontFireAction) Action();
}

void EnhancedCheckbox::SetValueNoAction(bool value)
{
    DontFireAction = true;
    Value = value;
    DontFireAction = false;
}
