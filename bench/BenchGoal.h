#pragma once

// One line per measured goal, so a reader sees at a glance what was measured, the figure,
// the goal and whether it was met.

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

// What a side that did not finish, or a ratio with nothing to divide by, reports instead of a
// figure: a goal without a figure fails rather than passing as 0.
inline constexpr double kNoFigure = std::numeric_limits<double>::quiet_NaN();

// `value` against an upper bound `goal`, both in `unit` ("x" for a ratio, "s", "B"...). The
// machine's load when the goal was measured goes with it: a busy machine slows the side that
// uses more threads more.
inline void PrintGoal(const std::string& what, double value, double goal, const char* unit = "x")
{
    double load = -1;
    ::getloadavg(&load, 1);
    if (!std::isfinite(value) || value < 0) {
        std::printf("GOAL %-58s %10s %-2s (goal <= %g %s)  FAIL  load %.1f\n", what.c_str(), "no figure", "", goal,
                    unit, load);
        std::fflush(stdout);
        return;
    }
    std::printf("GOAL %-58s %10.3f %-2s (goal <= %g %s)  %s  load %.1f\n", what.c_str(), value, unit, goal, unit,
                value <= goal ? "PASS" : "FAIL", load);
    std::fflush(stdout);
}

// Wall-clock seconds that `fn` takes.
inline double SecondsOf(const std::function<void()>& fn)
{
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
