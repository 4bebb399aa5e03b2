/*
 * Wraps two tool buttons in one box widget and turns their clicks, repeated while held, into the
 * Up and Down events.
 */
#include "platform/fw/controls/UpDownArrows.h"

#include <QToolButton>
#include <QWidget>

namespace fw {

UpDownArrows::UpDownArrows()
{
    auto* box = new QWidget;
    up_ = new QToolButton(box);
    down_ = new QToolButton(box);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        // Clicking an arrow leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
    }
    QObject::connect(up_, &QToolButton::clicked, up_, [this] { Raise([this] { Up(); }); });
    QObject::connect(down_, &QToolButton::clicked, down_, [this] { Raise([this] { Down(); }); });
    SetWidget(box);
    AddInputWidget(up_);
    AddInputWidget(down_);
    Width = 13;
    Height = 23;
    GeometryChanged();
}

void UpDownArrows::PressUp() { Up(); }
void UpDownArrows::PressDown() { Down(); }

void UpDownArrows::GeometryChanged()
{
    // The division rounds down and the lower arrow takes the rest: height 23 gives 11 and 12, with
    // no gap.
    int h = Height() / 2;
    up_->setGeometry(0, 0, Width(), h);
    down_->setGeometry(0, h, Width(), Height() - h);
}

}   // namespace fw
