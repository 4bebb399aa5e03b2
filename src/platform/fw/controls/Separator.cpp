/*
 * Shows a QFrame as a line and sets its direction from the current size; a square counts as
 * horizontal.
 */
#include "platform/fw/controls/Separator.h"

#include <QFrame>

namespace fw {

Separator::Separator()
{
    line_ = new QFrame;
    line_->setFrameShadow(QFrame::Sunken);
    SetWidget(line_);
    Height = 4;
    GeometryChanged();
}

void Separator::GeometryChanged() { line_->setFrameShape(Width() >= Height() ? QFrame::HLine : QFrame::VLine); }

}   // namespace fw
