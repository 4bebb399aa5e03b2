#pragma once

// A picture filled with one colour, for checking which picture a control drew where.

#include <cstdint>

#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Color.h"
#include "platform/fw/values/Ref.h"

inline fw::Ref<fw::Picture> Solid(int32_t w, int32_t h, const fw::Color& c)
{
    auto p = fw::NewPicture(w, h);
    p->Graphics()->ForeColor = c;
    p->Graphics()->FillRect(0, 0, w, h);
    return p;
}
