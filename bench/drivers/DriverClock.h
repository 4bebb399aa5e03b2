#pragma once

// The clocks the benchmarks' driver programs time themselves with: plain system calls, so a
// floor that includes this still needs neither Qt nor our libraries.

#include <sys/resource.h>
#include <time.h>

// Seconds on the monotonic clock.
inline double Now()
{
    timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// User and system seconds of every thread of this process so far.
inline double CpuNow()
{
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}
