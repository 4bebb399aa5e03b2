#pragma once

#include "platform/fw/gui/RectControl.h"

namespace fw {

// The spinning busy indicator; it turns while it is visible.
class ProgressWheel : public RectControl {
public:
    ProgressWheel();
    ~ProgressWheel() override;

private:
    class Wheel;
    Wheel* wheel_ = nullptr;
};

}   // namespace fw
