#pragma once

#include <cstdint>

#include "platform/fw/values/Event.h"
#include "platform/fw/values/Property.h"
#include "platform/fw/gui/RectControl.h"

class QSlider;

namespace fw {

// A slider, vertical when it is higher than wide. ValueChanged follows every change of
// Value, by the user or by the code.
class Slider : public RectControl {
public:
    Slider();

    Property<int32_t> Minimum;
    Property<int32_t> Maximum;
    Property<int32_t> Value;
    Property<int32_t> LineStep;
    Property<int32_t> PageStep;
    Property<int32_t> TickStyle;   // 0 none, 1 top/left, 2 bottom/right, 3 both
    Property<bool> LiveScroll;

    Event<void()> ValueChanged;

protected:
    bool NativeInput() const override { return true; }
    void GeometryChanged() override;

private:
    QSlider* slider_ = nullptr;
    int32_t last_ = 0;
};

}   // namespace fw
