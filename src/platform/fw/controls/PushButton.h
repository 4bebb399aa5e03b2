#pragma once

#include <string>

#include "platform/fw/values/Event.h"
#include "platform/fw/values/Property.h"
#include "platform/fw/gui/RectControl.h"

class QPushButton;

namespace fw {

// A push button. The Default button answers Return and Enter in its window, the Cancel
// button Escape (when the focused control does not use the key).
class PushButton : public RectControl {
public:
    PushButton();

    Property<std::string> Caption;   // plain text
    Property<bool> Default;
    Property<bool> Cancel;
    Property<std::string> TextFont;
    Property<double> TextSize;
    Property<bool> Bold;
    Property<bool> Italic;
    Property<bool> Underline;

    Event<void()> Action;

    // Presses the button as a click would (raises Action when it is enabled).
    void Push();

    bool AnswerDefaultKey(char key) override;

protected:
    bool NativeInput() const override { return true; }

private:
    QPushButton* button_ = nullptr;
};

}   // namespace fw
