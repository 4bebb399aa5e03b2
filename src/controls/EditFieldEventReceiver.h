#pragma once

namespace fw {
class TextField;
}

// What a NotifyingEditField tells its one receiver, before its window hears of it.
class EditFieldEventReceiver {
public:
    virtual ~EditFieldEventReceiver() = default;
    virtual void HandleTextChange(fw::TextField& field) = 0;
    virtual void HandleGotFocus(fw::TextField& field) = 0;
    virtual void HandleLostFocus(fw::TextField& field) = 0;
};
