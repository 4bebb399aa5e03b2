/*
 * Routes the base classes' text and focus events through overridable handlers, each of which tells
 * the receiver first and raises the window's event second.
 */
#include "controls/NotifyingEditField.h"

using namespace fw;

NotifyingEditField::NotifyingEditField()
{
    TextEdit::TextChange = [this] { Event_TextChange(); };
    RectControl::GotFocus = [this] { Event_GotFocus(); };
    RectControl::LostFocus = [this] { Event_LostFocus(); };
}

void NotifyingEditField::AddEventReceiver(const Ref<EditFieldEventReceiver>& receiver) { theReceiver = receiver; }

// A receiver that has already been replaced can still call this without cutting off its successor.
void NotifyingEditField::RemoveEventReceiver(const Ref<EditFieldEventReceiver>& receiver)
{
    if (receiver && receiver == theReceiver) theReceiver = nullptr;
}

void NotifyingEditField::Event_TextChange()
{
    // A copy: the receiver may replace itself while it is told.
    if (Ref<EditFieldEventReceiver> r = theReceiver) r->HandleTextChange(*this);
    // This class's own event: raising TextEdit's here would run this handler again.
    TextChange();
}

void NotifyingEditField::Event_GotFocus()
{
    if (Ref<EditFieldEventReceiver> r = theReceiver) r->HandleGotFocus(*this);
    GotFocus();
}

void NotifyingEditField::Event_LostFocus()
{
    if (Ref<EditFieldEventReceiver> r = theReceiver) r->HandleLostFocus(*this);
    LostFocus();
}
