#pragma once

#include <cstdint>

namespace fw {

// Sixtieths of a second since the program started (monotonic clock; never goes back).
int32_t Ticks();

// Microseconds since the program started (monotonic clock), with fractions.
double Microseconds();

}  // namespace fw
