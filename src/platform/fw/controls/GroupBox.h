#pragma once

#include <string>

#include "platform/fw/values/Property.h"
#include "platform/fw/gui/RectControl.h"

class QGroupBox;

namespace fw {

// A titled frame around other controls (they are added with it as their container).
class GroupBox : public RectControl {
public:
    GroupBox();
    Property<std::string> Caption;   // plain text
    Property<std::string> TextFont;
    Property<double> TextSize;
    Property<bool> Bold;
    Property<bool> Italic;
    Property<bool> Underline;

private:
    QGroupBox* box_ = nullptr;
};

}   // namespace fw
