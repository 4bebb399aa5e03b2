#pragma once

#include "controls/EditFieldEventReceiver.h"
#include "controls/SelectAllField.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"

// A SelectAllField that tells one receiver (the search box it sits in) of every text and
// focus change, then raises the same event for its window. An exception from the receiver
// goes on to the framework and the window's event is not raised for that change.
class NotifyingEditField : public SelectAllField {
public:
    NotifyingEditField();

    // Makes `receiver` the one receiver (nil clears it); the field keeps it alive.
    virtual void AddEventReceiver(const fw::Ref<EditFieldEventReceiver>& receiver);
    // Drops the receiver only when it is the current one.
    virtual void RemoveEventReceiver(const fw::Ref<EditFieldEventReceiver>& receiver);

    fw::Event<void()> GotFocus;
    fw::Event<void()> LostFocus;
    fw::Event<void()> TextChange;

protected:
    virtual void Event_TextChange();
    virtual void Event_LostFocus();
    virtual void Event_GotFocus();

    fw::Ref<EditFieldEventReceiver> theReceiver;
};
