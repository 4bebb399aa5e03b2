// A folder's size as the folder-size thread computes it, in a process of its own, so that it
// can be timed as `du` is: from the start of the process to its exit. Prints the walk's own
// wall-clock and CPU seconds and the physical total.
//
//     bench_size_walk <forks 0|1> <folder>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/pluginkit/DirectorySizeMBS.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <forks 0|1> <folder>\n", argv[0]);
        return 2;
    }
    auto cpuNow = [] {
        struct rusage ru {};
        ::getrusage(RUSAGE_SELF, &ru);
        return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    };
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpuNow();
    pluginkit::DirectorySizeMBS walker;
    if (!walker.Update(fw::FolderItem::FromPath(argv[2]), std::atoi(argv[1]) != 0, 0)) return 1;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%.9f %.9f %.0f\n", wall, cpuNow() - c0, walker.PhysicalTotalSize());
    return 0;
}
