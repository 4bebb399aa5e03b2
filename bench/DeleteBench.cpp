#include <benchmark/benchmark.h>

#include "../tests/platform_finder/BenchTree.h"   // the shared benchmark tree

// The program's tree delete against `rm -rf` on identical copies, in the same run.
static void BM_DeleteVsRmRf(benchmark::State& state)
{
    static bench::Tree tree(2);
    if (!tree.error.empty()) {
        state.SkipWithError(tree.error.c_str());
        return;
    }
    double ours = 0, rm = 0;
    int rounds = 0;
    for (auto _ : state) {
        const std::string a = tree.base + "/ours", b = tree.base + "/rm";
        bench::Run({"cp", "-a", tree.root, a});
        bench::Run({"cp", "-a", tree.root, b});
        double t = bench::Seconds([&] {
            if (!finder::DeleteTree(a, nullptr, nullptr)) state.SkipWithError("delete failed");
        });
        double r = bench::Seconds([&] { bench::Run({"rm", "-rf", b}); });
        state.SetIterationTime(t);
        ours += t;
        rm += r;
        ++rounds;
    }
    state.counters["trovex_s"] = ours / rounds;
    state.counters["rm_rf_s"] = rm / rounds;
    state.counters["ratio"] = rm > 0 ? ours / rm : 0;
}
BENCHMARK(BM_DeleteVsRmRf)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
