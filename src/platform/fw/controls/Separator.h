#pragma once

#include "platform/fw/gui/RectControl.h"

class QFrame;

namespace fw {

// A separator line: horizontal when it is wider than high, else vertical.
class Separator : public RectControl {
public:
    Separator();

protected:
    void GeometryChanged() override;

private:
    QFrame* line_ = nullptr;
};

}   // namespace fw
