#pragma once

#include <cstdint>
#include <string>

#include "platform/fw/values/Event.h"
#include "platform/fw/values/Property.h"
#include "platform/fw/gui/RectControl.h"

class QCheckBox;

namespace fw {

// A check box. Action follows every change of Value, by the user or by the code;
// assigning the value it already has raises nothing.
class CheckBox : public RectControl {
public:
    static constexpr int32_t kUnchecked = 0;
    static constexpr int32_t kChecked = 1;
    static constexpr int32_t kIndeterminate = 2;

    CheckBox();

    Property<std::string> Caption;   // plain text
    Property<bool> Value;
    Property<int32_t> State;
    Property<std::string> TextFont;
    Property<double> TextSize;
    Property<bool> Bold;
    Property<bool> Italic;
    Property<bool> Underline;

    Event<void()> Action;

protected:
    bool NativeInput() const override { return true; }

private:
    QCheckBox* box_ = nullptr;
};

}   // namespace fw
