// The Get Info window fills at once whatever the folder holds: GetFileInfo on a folder of
// 100,000 entries against the same on an empty folder, in one run (goal: ratio at most 1.2).
// The folder's size follows from its walk on a worker; closing the window stops it. A file's
// version is read in bounded time and memory whatever its sidecar claims.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchFolders.h"
#include "BenchGoal.h"
#include "ViewBenchMain.h"
#include "../tests/support/ForkBytes.h"
#include "info/GetInfoWND.h"
#include "platform/fw/gui/Application.h"

namespace {

constexpr int kEntries = 100000;
constexpr int kRounds = 9;
std::string gRoot;

long PeakKilobytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class BenchApp : public fw::Application {};

double Fill(const std::string& folder)
{
    auto w = fw::New<GetInfoWND>();
    const auto item = fw::FolderItem::FromPath(folder);
    const double seconds = SecondsOf([&] { w->GetFileInfo(item); });
    w->Close();
    return seconds;
}

void BM_FillBigAgainstEmptyFolder(benchmark::State& state)
{
    BenchApp app;
    const std::string big = gRoot + "/big";
    const std::string empty = gRoot + "/empty";
    MakeFiles(big, kEntries);
    std::filesystem::create_directories(empty);
    std::vector<double> bigTimes, emptyTimes;
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r) {
            if (r % 2 == 0) {
                bigTimes.push_back(Fill(big));
                emptyTimes.push_back(Fill(empty));
            } else {
                emptyTimes.push_back(Fill(empty));
                bigTimes.push_back(Fill(big));
            }
        }
    }
    state.counters["big_ms"] = Median(bigTimes) * 1000;
    state.counters["empty_ms"] = Median(emptyTimes) * 1000;
    const double ratio = Median(emptyTimes) > 0 ? Median(bigTimes) / Median(emptyTimes) : 0;
    state.counters["ratio"] = ratio;
    PrintGoal("GetFileInfo of a 100,000-entry folder vs an empty one", ratio, 1.2);
}
BENCHMARK(BM_FillBigAgainstEmptyFolder)->Iterations(1)->Unit(benchmark::kMillisecond);

// A file beside a crafted "._name" sidecar of a few kilobytes, whose fork names one reference
// list from each of its type entries and one data block from each reference: GetFileInfo
// reads its version at the cost of any small file (goal: at most 50 ms), and the process's
// peak memory grows by less than 16 MiB.
void BM_FillFileBesideACraftedSidecar(benchmark::State& state)
{
    BenchApp app;
    const std::string file = gRoot + "/crafted";
    const std::string sidecar = testfs::AppleDouble(testfs::SharingFork(100, 300, 0, true, 2000));
    std::filesystem::create_directories(gRoot);
    std::ofstream(file) << "data";
    std::ofstream(gRoot + "/._crafted", std::ios::binary) << sidecar;
    std::ofstream(gRoot + "/plain") << "data";
    Fill(gRoot + "/plain");   // the first window's own memory is not the sidecar's
    const long peakBefore = PeakKilobytes();
    std::vector<double> times;
    for (auto _ : state)
        for (int r = 0; r < kRounds; ++r) times.push_back(Fill(file));
    const double growthMiB = static_cast<double>(PeakKilobytes() - peakBefore) / 1024;
    state.counters["sidecar_bytes"] = static_cast<double>(sidecar.size());
    state.counters["fill_ms"] = Median(times) * 1000;
    state.counters["peak_growth_MiB"] = growthMiB;
    PrintGoal("GetFileInfo beside a crafted 7 KB sidecar", Median(times), 0.05, "s");
    PrintGoal("peak memory growth of that GetFileInfo", growthMiB, 16, "MiB");
}
BENCHMARK(BM_FillFileBesideACraftedSidecar)->Iterations(1)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/trovex-getinfo-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    gRoot = pattern;
    return RunViewBenchmarks(
        argc, argv, [] {}, [] { std::filesystem::remove_all(gRoot); });
}
