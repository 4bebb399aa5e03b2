#include "core/cRect.h"

bool cRect::InRect(int32_t x, int32_t y)
{
    // Widened so that Left + Width cannot overflow.
    const int64_t right = int64_t(Left) + Width;
    const int64_t bottom = int64_t(Top) + Height;
    return Left < x && x < right && Top < y && y < bottom;
}
