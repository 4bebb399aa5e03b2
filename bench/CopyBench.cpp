#include <benchmark/benchmark.h>

#include "../tests/platform_finder/BenchTree.h"   // the shared benchmark tree
#include "platform/finder/Operation.h"

// The program's copy job (walk, top folder, then the job as the copy command runs it,
// without a window) against `cp -a` of the same tree; each destination is new.
static void BM_CopyVsCpA(benchmark::State& state)
{
    static bench::Tree tree(1);
    if (!tree.error.empty()) {
        state.SkipWithError(tree.error.c_str());
        return;
    }
    const std::string dst = tree.base + "/copy";
    auto clear = [&] {
        finder::DeleteTree(dst, nullptr, nullptr);
        bench::Run({"sync"});   // the last copy's write-back is not timed
    };
    bench::Sides sides;
    size_t round = 0;
    for (auto _ : state) {
        double t = 0;
        sides.Round(
            round++,
            [&] {
                clear();
                const double cpu = bench::ThreadCpuSeconds();
                t = bench::Seconds([&] {
                    finder::Operation op;
                    finder::TreeCopier copier(tree.root, dst);
                    copier.Scan(nullptr);
                    if (copier.MakeFolder(0) != 0 || !op.CopyScannedTree(copier) || !copier.failures.empty())
                        state.SkipWithError("copy failed");
                });
                sides.ours.push_back(t);
                sides.oursCpu.push_back(bench::ThreadCpuSeconds() - cpu);
            },
            [&] {
                clear();
                double cpu = 0;
                sides.tool.push_back(bench::Seconds([&] { bench::Run({"cp", "-a", tree.root, dst}, &cpu); }));
                sides.toolCpu.push_back(cpu);
            });
        state.SetIterationTime(t);
    }
    clear();
    sides.Counters(state, "cp_a");
    state.SetBytesProcessed(bench::TreeBytes() * static_cast<int64_t>(round));
}
BENCHMARK(BM_CopyVsCpA)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
