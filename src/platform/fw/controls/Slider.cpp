/*
 * Wraps a QSlider and turns changes of its value into ValueChanged. Changes made by code go
 * through the bound setters, which block the widget's signals and raise the event themselves;
 * other changes arrive through the widget's valueChanged signal. Both paths compare with last_,
 * the value last announced, so one change is announced once.
 */
#include "platform/fw/controls/Slider.h"

#include <algorithm>

#include <QSignalBlocker>
#include <QSlider>

namespace fw {

Slider::Slider()
{
    slider_ = new QSlider(Qt::Horizontal);
    SetWidget(slider_);
    Height = 22;
    slider_->setRange(0, 100);
    // A new bound can push the value along. With the value at 0, a Minimum of 10 lifts it to 10;
    // last_ is still 0, so ValueChanged follows.
    auto rangeChanged = [this] {
        int32_t v = static_cast<int32_t>(slider_->value());
        if (v != last_) {
            last_ = v;
            ValueChanged();
        }
    };
    Minimum.Bind([this] { return static_cast<int32_t>(slider_->minimum()); },
                 [this, rangeChanged](const int32_t& v) {
                     {
                         // Blocked only while the bound moves, so that the signal handler does not
                         // announce the pushed value before rangeChanged does.
                         QSignalBlocker b(slider_);
                         slider_->setMinimum(v);
                     }
                     rangeChanged();
                 });
    Maximum.Bind([this] { return static_cast<int32_t>(slider_->maximum()); },
                 [this, rangeChanged](const int32_t& v) {
                     {
                         QSignalBlocker b(slider_);
                         slider_->setMaximum(v);
                     }
                     rangeChanged();
                 });
    Value.Bind([this] { return static_cast<int32_t>(slider_->value()); },
               [this](const int32_t& v) {
                   // Out of range values are clamped, so 150 in a range of 0 to 100 becomes 100.
                   // QSlider keeps its minimum no greater than its maximum, as std::clamp
                   // requires.
                   int32_t c = std::clamp(v, static_cast<int32_t>(slider_->minimum()),
                                          static_cast<int32_t>(slider_->maximum()));
                   if (c == last_) return;
                   {
                       QSignalBlocker b(slider_);
                       slider_->setValue(c);
                   }
                   // Updated before the event, so that a handler which sets Value again compares
                   // with the current one.
                   last_ = c;
                   ValueChanged();
               });
    LineStep.Bind([this] { return static_cast<int32_t>(slider_->singleStep()); },
                  [this](const int32_t& v) { slider_->setSingleStep(v); });
    PageStep.Bind([this] { return static_cast<int32_t>(slider_->pageStep()); },
                  [this](const int32_t& v) { slider_->setPageStep(v); });
    TickStyle.Bind(nullptr, [this](const int32_t& v) {
        TickStyle.Store(v);
        // Qt's above and left share one value, as do below and right, so this serves both
        // orientations. Other numbers show no ticks.
        slider_->setTickPosition(v == 1   ? QSlider::TicksAbove
                                 : v == 2 ? QSlider::TicksBelow
                                 : v == 3 ? QSlider::TicksBothSides
                                          : QSlider::NoTicks);
    });
    LiveScroll.Store(true);
    LiveScroll.Bind(nullptr, [this](const bool& v) {
        LiveScroll.Store(v);
        slider_->setTracking(v);
    });
    QObject::connect(slider_, &QSlider::valueChanged, slider_, [this](int v) {
        if (v == last_) return;
        last_ = v;
        Raise([this] { ValueChanged(); });
    });
}

void Slider::GeometryChanged() { slider_->setOrientation(Height() > Width() ? Qt::Vertical : Qt::Horizontal); }

}   // namespace fw
