#pragma once

#include <cstdint>

// A plain rectangle with a strict point test; the file view item keeps the rectangle
// of its name in one.
class cRect {
public:
    virtual ~cRect() = default;

    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Height = 0;
    int32_t Width = 0;

    // True when the point lies strictly inside: a point on an edge is outside.
    virtual bool InRect(int32_t x, int32_t y);
};
