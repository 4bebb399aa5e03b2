#pragma once

#include <cstdint>
#include <string>

#include "platform/fw/values/Color.h"
#include "platform/fw/values/Property.h"
#include "platform/fw/gui/RectControl.h"

class QLabel;

namespace fw {

// A label. Its text is always shown as plain text; CR, LF and CRLF break lines.
class StaticText : public RectControl {
public:
    // TextAlign, numbered as the framework numbered a label's alignment.
    static constexpr int32_t kAlignLeft = 0;
    static constexpr int32_t kAlignCenter = 1;
    static constexpr int32_t kAlignRight = 2;

    StaticText();

    Property<std::string> Text;
    Property<int32_t> TextAlign;
    Property<Color> TextColor;
    Property<bool> Multiline;   // wrap at the width
    Property<std::string> TextFont;
    Property<double> TextSize;
    Property<bool> Bold;
    Property<bool> Italic;
    Property<bool> Underline;

private:
    void ApplyStyle();
    QLabel* label_ = nullptr;
};

}   // namespace fw
