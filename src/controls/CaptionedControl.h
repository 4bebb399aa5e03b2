#pragma once

#include <cstdint>
#include <string>

#include "platform/fw/gui/RectControl.h"

// A button or box of a tool window: its caption in the system font at 12 points.
template <class T>
fw::Ref<T> NewCaptioned(const std::string& name, int32_t tab, int32_t left, int32_t top, int32_t width, int32_t height,
                        const std::string& caption)
{
    auto c = fw::NewControl<T>(name, tab, left, top, width, height);
    c->TextFont = std::string("System");
    c->TextSize = 12;
    c->Caption = caption;
    return c;
}
