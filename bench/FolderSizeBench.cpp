#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../tests/platform_finder/BenchTree.h"   // the shared benchmark tree
#include "BenchGoal.h"
#include "SmallFiles.h"
#include "platform/pluginkit/DirectorySizeMBS.h"

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A folder's size as the folder-size thread computes it, against `du -s`, in the same run.
// Both sides walk the same warm tree (one untimed walk each first) and take turns going
// first, so neither profits from the other's reads; the counters are medians.
void CompareWithDu(benchmark::State& state, const std::string& what, const std::string& root,
                   const std::string& error)
{
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const bool forks = state.range(0) != 0;
    auto folder = fw::FolderItem::FromPath(root);
    auto ours = [&] {
        pluginkit::DirectorySizeMBS walker;
        if (!walker.Update(folder, forks, 0)) state.SkipWithError("walk failed");
        benchmark::DoNotOptimize(walker.PhysicalTotalSize());
    };
    auto du = [&] { bench::Run({"du", "-s", "-B1", root}); };
    ours();
    du();
    std::vector<double> oursTimes, duTimes;
    for (auto _ : state) {
        double t = 0, d = 0;
        if (oursTimes.size() % 2 == 0) {
            t = bench::Seconds(ours);
            d = bench::Seconds(du);
        } else {
            d = bench::Seconds(du);
            t = bench::Seconds(ours);
        }
        state.SetIterationTime(t);
        oursTimes.push_back(t);
        duTimes.push_back(d);
    }
    const double t = Median(oursTimes), d = Median(duTimes);
    state.counters["trovex_ms"] = t * 1000;
    state.counters["du_s_ms"] = d * 1000;
    state.counters["ratio"] = d > 0 ? t / d : 0;
    PrintGoal("size of " + what + (forks ? " with forks" : "") + " vs du -s", d > 0 ? t / d : 0, 1.1);
}

void BM_SmallFiles(benchmark::State& state)
{
    const bench::SmallFiles& tree = bench::SmallFilesOn(static_cast<int>(state.range(1)));
    CompareWithDu(state, "100k small files on " + bench::FileSystemName(tree.base), tree.root, tree.error);
}

void BM_LargeTree(benchmark::State& state)
{
    static bench::Tree tree(0);
    CompareWithDu(state, "1 GiB tree", tree.root, tree.error);
}

}  // namespace

// First argument: 0 = the physical total only (as the folder-size thread asks), 1 = with
// resource forks; the small files take a second: 0 = on $TMPDIR (ext4 here), 1 = on tmpfs.
BENCHMARK(BM_SmallFiles)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeTree)->Arg(0)->Arg(1)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
