#pragma once

#include <cstdint>
#include <functional>

namespace fw {

// Sixtieths of a second since the program started (monotonic clock; never goes back).
int32_t Ticks();

// Test seam: Ticks answers what `ticks` gives until it is reset with nullptr.
void SetTicksForTesting(std::function<int32_t()> ticks);

// Microseconds since the program started (monotonic clock), with fractions.
double Microseconds();

}   // namespace fw
