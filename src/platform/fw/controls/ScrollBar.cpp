/*
 * Wraps a Qt scroll bar so that ValueChanged comes once for each change, whatever its source.
 * last_ holds the value last reported: changes from code block the toolkit's signal, update last_
 * and raise the event directly, while user scrolling arrives through the signal and Raise. The bar
 * itself paints from a kept picture while the mouse leaves it alone.
 */
#include "platform/fw/controls/ScrollBar.h"

#include <algorithm>

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>

#include "platform/fw/gui/KeptLooks.h"

namespace fw {

namespace {

// Each look is drawn once and kept (see KeptLooks.h). A bar under the mouse or held is drawn by
// the style as it is, with its hovered or pressed part.
class KeptLookScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (underMouse() || isSliderDown() || QApplication::mouseButtons() != Qt::NoButton) {
            QScrollBar::paintEvent(e);
            return;
        }
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        opt.subControls = QStyle::SC_All;
        // The key names what the picture depends on, such as range, slider position, state and
        // palette. A property that alters the drawing but is left out of it would bring back an
        // outdated picture.
        const QString key = QStringLiteral("scrollbar %1..%2 %3 %4 %5 %6 %7 %8")
                                .arg(opt.minimum)
                                .arg(opt.maximum)
                                .arg(opt.sliderPosition)
                                .arg(opt.pageStep)
                                .arg(static_cast<uint>(opt.state))
                                .arg(static_cast<int>(opt.orientation) * 2 + (opt.upsideDown ? 1 : 0))
                                .arg(static_cast<int>(opt.direction))
                                .arg(opt.palette.cacheKey());
        const QPixmap look = gui::KeptLook(
            *this, key, [&](QPainter& p) { style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this); });
        QPainter(this).drawPixmap(0, 0, look);
    }
};

}   // namespace

ScrollBar::ScrollBar()
{
    bar_ = new KeptLookScrollBar(Qt::Vertical);
    SetWidget(bar_);
    Width = 16;
    bar_->setRange(0, 100);
    // A limit set past the other one pushes it along: with 0..100, a Minimum of 150 gives
    // 150..150, and the value moves to 150.
    Minimum.Bind([this] { return static_cast<int32_t>(bar_->minimum()); },
                 [this](const int32_t& v) { SetRange(v, std::max(v, static_cast<int32_t>(bar_->maximum()))); });
    Maximum.Bind([this] { return static_cast<int32_t>(bar_->maximum()); },
                 [this](const int32_t& v) { SetRange(std::min(v, static_cast<int32_t>(bar_->minimum())), v); });
    Value.Bind([this] { return static_cast<int32_t>(bar_->value()); },
               [this](const int32_t& v) {
                   int32_t c =
                       std::clamp(v, static_cast<int32_t>(bar_->minimum()), static_cast<int32_t>(bar_->maximum()));
                   // Compares after clamping, so with a Maximum of 100 already reached, setting
                   // 120 raises nothing.
                   if (c == last_) return;
                   {
                       QSignalBlocker block(bar_);
                       bar_->setValue(c);
                   }
                   last_ = c;
                   ValueChanged();
               });
    LineStep.Bind([this] { return static_cast<int32_t>(bar_->singleStep()); },
                  [this](const int32_t& v) { bar_->setSingleStep(v); });
    PageStep.Bind([this] { return static_cast<int32_t>(bar_->pageStep()); },
                  [this](const int32_t& v) { bar_->setPageStep(v); });
    LiveScroll.Store(true);
    LiveScroll.Bind(nullptr, [this](const bool& v) {
        LiveScroll.Store(v);
        // Without tracking, Qt holds back the value signal during a drag until the slider is
        // released.
        bar_->setTracking(v);
    });
    QObject::connect(bar_, &QScrollBar::valueChanged, bar_, [this](int v) {
        if (v == last_) return;
        last_ = v;
        Raise([this] { ValueChanged(); });
    });
    // Sets the orientation for the starting size, before any later change of geometry.
    GeometryChanged();
}

void ScrollBar::SetRange(int32_t lo, int32_t hi)
{
    {
        // Qt may move the value to fit the new range; with its signal blocked, the comparison
        // below reports that move, and just once.
        QSignalBlocker block(bar_);
        bar_->setRange(lo, hi);
    }
    int32_t v = static_cast<int32_t>(bar_->value());
    if (v != last_) {
        last_ = v;
        ValueChanged();
    }
}

// A bar as high as it is wide counts as horizontal.
void ScrollBar::GeometryChanged() { bar_->setOrientation(Height() > Width() ? Qt::Vertical : Qt::Horizontal); }

}   // namespace fw
