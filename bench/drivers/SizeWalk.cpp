// A folder's size as the folder-size thread computes it, in a process of its own, so that it
// can be timed as `du` is: from the start of the process to its exit. Prints the walk's own
// wall-clock and CPU seconds and the physical total.
//
//     bench_size_walk <forks 0|1> <folder>

#include <cstdio>
#include <cstdlib>

#include "DriverClock.h"
#include "platform/pluginkit/DirectorySizeMBS.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <forks 0|1> <folder>\n", argv[0]);
        return 2;
    }
    const double t0 = Now(), c0 = CpuNow();
    pluginkit::DirectorySizeMBS walker;
    if (!walker.Update(fw::FolderItem::FromPath(argv[2]), std::atoi(argv[1]) != 0, 0)) return 1;
    std::printf("%.9f %.9f %.0f\n", Now() - t0, CpuNow() - c0, walker.PhysicalTotalSize());
    return 0;
}
