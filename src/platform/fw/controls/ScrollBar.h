#pragma once

#include <cstdint>

#include "platform/fw/values/Event.h"
#include "platform/fw/values/Property.h"
#include "platform/fw/gui/RectControl.h"

class QScrollBar;

namespace fw {

// A scroll bar, vertical when it is higher than wide. Value stays within Minimum and
// Maximum; ValueChanged follows every change of Value, by the user or by the code
// (including a change of range that moves it).
class ScrollBar : public RectControl {
public:
    ScrollBar();

    Property<int32_t> Minimum;
    Property<int32_t> Maximum;
    Property<int32_t> Value;
    Property<int32_t> LineStep;
    Property<int32_t> PageStep;
    Property<bool> LiveScroll;

    Event<void()> ValueChanged;

protected:
    bool NativeInput() const override { return true; }
    void GeometryChanged() override;

private:
    void SetRange(int32_t lo, int32_t hi);
    QScrollBar* bar_ = nullptr;
    int32_t last_ = 0;
};

}   // namespace fw
