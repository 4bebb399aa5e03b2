#pragma once

// Shortening of labels drawn in a fixed width (tabs, shelf links): a label that does not
// fit keeps as many of its first characters as fit with "..." after them, measured in the
// font of the Graphics that draws it.

#include <cstdint>
#include <string>

#include "platform/fw/gui/Graphics.h"

namespace LabelFit {

// The label itself when it is not wider than maxWidth; else its longest start (whole
// characters) followed by "..." that fits; "" when not even "..." fits.
std::string EndEllipsis(const fw::Graphics& g, const std::string& label, int32_t maxWidth);

}   // namespace LabelFit
