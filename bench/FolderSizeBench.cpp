#include <benchmark/benchmark.h>

#include "../tests/platform_finder/BenchTree.h"   // the shared benchmark tree
#include "platform/pluginkit/DirectorySizeMBS.h"

// A folder's size as the folder-size thread computes it, against `du -s`, in the same run.
static void BM_FolderSizeVsDu(benchmark::State& state)
{
    static bench::Tree tree(0);
    if (!tree.error.empty()) {
        state.SkipWithError(tree.error.c_str());
        return;
    }
    double ours = 0, du = 0;
    int rounds = 0;
    auto folder = fw::FolderItem::FromPath(tree.root);
    for (auto _ : state) {
        double t = bench::Seconds([&] {
            pluginkit::DirectorySizeMBS walker;
            if (!walker.Update(folder, true, 0)) state.SkipWithError("walk failed");
            benchmark::DoNotOptimize(walker.PhysicalTotalSize());
        });
        double d = bench::Seconds([&] { bench::Run({"du", "-s", "-B1", tree.root}); });
        state.SetIterationTime(t);
        ours += t;
        du += d;
        ++rounds;
    }
    state.counters["trovex_s"] = ours / rounds;
    state.counters["du_s_s"] = du / rounds;
    state.counters["ratio"] = du > 0 ? ours / du : 0;
}
BENCHMARK(BM_FolderSizeVsDu)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
