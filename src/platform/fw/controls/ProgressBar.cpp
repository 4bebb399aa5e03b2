/*
 * Maps Value and Maximum straight onto a Qt progress bar, which holds both numbers; the range
 * starts at 0..100.
 */
#include "platform/fw/controls/ProgressBar.h"

#include <algorithm>

#include <QProgressBar>

namespace fw {

ProgressBar::ProgressBar()
{
    bar_ = new QProgressBar;
    bar_->setTextVisible(false);
    bar_->setRange(0, 100);
    SetWidget(bar_);
    Height = 16;
    // A Qt bar that has been reset holds one less than its minimum, here -1, which reads as 0.
    Value.Bind([this] { return static_cast<int32_t>(std::max(0, bar_->value())); },
               [this](const int32_t& v) { bar_->setValue(std::clamp(v, 0, std::max(0, bar_->maximum()))); });
    Maximum.Bind([this] { return static_cast<int32_t>(bar_->maximum()); },
                 [this](const int32_t& v) { bar_->setRange(0, std::max(0, v)); });
}

}   // namespace fw
