#include <benchmark/benchmark.h>

#include "../tests/platform_finder/BenchTree.h"   // the shared benchmark tree
#include "platform/finder/Operation.h"

// The program's delete job (as the delete command runs it, without a window) against
// `rm -rf`, each on a fresh copy of the tree made just before it runs.
static void BM_DeleteVsRmRf(benchmark::State& state)
{
    static bench::Tree tree(1);
    if (!tree.error.empty()) {
        state.SkipWithError(tree.error.c_str());
        return;
    }
    const std::string victim = tree.base + "/victim";
    auto fresh = [&] {
        bench::Run({"cp", "-a", tree.root, victim});
        bench::Run({"sync"});   // the copy's write-back is not timed
    };
    bench::Sides sides;
    size_t round = 0;
    for (auto _ : state) {
        double t = 0;
        sides.Round(
            round++,
            [&] {
                fresh();
                const double cpu = bench::ThreadCpuSeconds();
                t = bench::Seconds([&] {
                    finder::Operation op;
                    finder::TreeDeleter deleter(victim);
                    if (op.Delete(deleter) != finder::TreeDeleter::Result::Done) state.SkipWithError("delete failed");
                });
                sides.ours.push_back(t);
                sides.oursCpu.push_back(bench::ThreadCpuSeconds() - cpu);
            },
            [&] {
                fresh();
                double cpu = 0;
                sides.tool.push_back(bench::Seconds([&] { bench::Run({"rm", "-rf", victim}, &cpu); }));
                sides.toolCpu.push_back(cpu);
            });
        state.SetIterationTime(t);
    }
    sides.Counters(state, "rm_rf");
}
BENCHMARK(BM_DeleteVsRmRf)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
