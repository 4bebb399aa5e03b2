#pragma once

#include <cstdint>

#include "platform/fw/values/Property.h"
#include "platform/fw/gui/RectControl.h"

class QProgressBar;

namespace fw {

// A progress bar; Maximum 0 makes it indeterminate (the barber pole).
class ProgressBar : public RectControl {
public:
    ProgressBar();
    Property<int32_t> Value;
    Property<int32_t> Maximum;

private:
    QProgressBar* bar_ = nullptr;
};

}   // namespace fw
