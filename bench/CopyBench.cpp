#include <benchmark/benchmark.h>

#include "../tests/platform_finder/BenchTree.h"   // the shared benchmark tree

// The program's tree copy against `cp -a` on the same tree, in the same run.
static void BM_CopyVsCpA(benchmark::State& state)
{
    static bench::Tree tree(2);
    if (!tree.error.empty()) {
        state.SkipWithError(tree.error.c_str());
        return;
    }
    double ours = 0, cp = 0;
    int rounds = 0;
    for (auto _ : state) {
        const std::string a = tree.base + "/ours", b = tree.base + "/cp";
        double t = bench::Seconds([&] {
            finder::TreeCopier copier(tree.root, a);
            if (!copier.Run(nullptr)) state.SkipWithError("copy failed");
        });
        double c = bench::Seconds([&] { bench::Run({"cp", "-a", tree.root, b}); });
        state.SetIterationTime(t);
        ours += t;
        cp += c;
        ++rounds;
        finder::DeleteTree(a, nullptr, nullptr);
        finder::DeleteTree(b, nullptr, nullptr);
    }
    state.counters["trovex_s"] = ours / rounds;
    state.counters["cp_a_s"] = cp / rounds;
    state.counters["ratio"] = cp > 0 ? ours / cp : 0;
    state.SetBytesProcessed(bench::TreeBytes() * rounds);
}
BENCHMARK(BM_CopyVsCpA)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
