/*
 * Both clocks measure from one steady_clock instant, gStart; a function set by SetTicksForTesting
 * replaces Ticks alone, while Microseconds keeps reading the real clock.
 */
#include "platform/fw/runtime/Time.h"

#include <chrono>
#include <utility>

namespace fw {

namespace {
using Clock = std::chrono::steady_clock;
// Set during static initialisation, i.e. at program start.
const Clock::time_point gStart = Clock::now();
std::function<int32_t()> gTestTicks;
}   // namespace

int32_t Ticks()
{
    if (gTestTicks) return gTestTicks();
    const auto elapsed = Clock::now() - gStart;
    // Multiplying before the integer division keeps whole ticks exact: 50,000 microseconds give
    // 3,000,000 / 1,000,000 = 3.
    return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * 60 / 1000000);
}

void SetTicksForTesting(std::function<int32_t()> ticks) { gTestTicks = std::move(ticks); }

double Microseconds() { return std::chrono::duration<double, std::micro>(Clock::now() - gStart).count(); }

}   // namespace fw
