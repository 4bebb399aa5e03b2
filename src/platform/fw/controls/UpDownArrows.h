#pragma once

#include "platform/fw/values/Event.h"
#include "platform/fw/gui/RectControl.h"

class QToolButton;

namespace fw {

// The little pair of arrows: Up and Down repeat while an arrow is held.
class UpDownArrows : public RectControl {
public:
    UpDownArrows();
    Event<void()> Up;
    Event<void()> Down;

    // As a click on the upper or lower arrow would.
    void PressUp();
    void PressDown();

protected:
    bool NativeInput() const override { return true; }
    void GeometryChanged() override;

private:
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
};

}   // namespace fw
