#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../tests/platform_finder/BenchTree.h"   // the shared benchmark tree
#include "BenchGoal.h"
#include "SmallFiles.h"
#include "platform/finder/Operation.h"

// The program's delete job (as the delete command runs it, without a window) against
// `rm -rf`, each on a fresh copy of the tree made just before it runs. Timed on the wall
// clock and on the CPU time of all threads of each side. Trees: the 1 GiB tree, and 100,000
// small files on ext4 and on tmpfs, where the cost per entry shows. The source is read once
// before the first timed run. Goal: at most 1.1 times `rm -rf`, wall and CPU.
namespace {

void CompareWithRmRf(benchmark::State& state, const std::string& what, const std::string& root, const std::string& base)
{
    const std::string victim = base + "/victim";
    auto fresh = [&] {
        bench::Run({"cp", "-a", root, victim});
        bench::Run({"sync"});   // the copy's write-back is not timed
    };
    // One untimed copy and removal first: the first round would otherwise copy from a cold
    // source, and delete a copy whose folders are still being written back.
    fresh();
    bench::Run({"rm", "-rf", victim});
    bench::Sides sides;
    size_t round = 0;
    for (auto _ : state) {
        double t = 0;
        sides.Round(
            round++,
            [&] {
                fresh();
                const double cpu = bench::ProcessCpuSeconds();
                t = bench::Seconds([&] {
                    finder::Operation op;
                    finder::TreeDeleter deleter(victim);
                    if (op.Delete(deleter) != finder::TreeDeleter::Result::Done) state.SkipWithError("delete failed");
                });
                sides.ours.push_back(t);
                sides.oursCpu.push_back(bench::ProcessCpuSeconds() - cpu);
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
    bench::PrintSideGoals(sides, "delete " + what + " vs rm -rf", 1.1);
}

void BM_DeleteVsRmRf(benchmark::State& state)
{
    static bench::Tree tree(1);
    if (!tree.error.empty()) {
        state.SkipWithError(tree.error.c_str());
        return;
    }
    CompareWithRmRf(state, bench::TreeName(), tree.root, tree.base);
}
BENCHMARK(BM_DeleteVsRmRf)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

// Argument: 0 = on $TMPDIR (ext4 here), 1 = on tmpfs.
void BM_DeleteSmallFilesVsRmRf(benchmark::State& state)
{
    const bench::SmallFiles& tree = bench::SmallFilesOn(static_cast<int>(state.range(0)));
    if (!tree.error.empty()) {
        state.SkipWithError(tree.error.c_str());
        return;
    }
    CompareWithRmRf(state, "100k small files on " + bench::FileSystemName(tree.base), tree.root, tree.base);
}
BENCHMARK(BM_DeleteSmallFilesVsRmRf)->Arg(0)->Arg(1)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

}   // namespace

BENCHMARK_MAIN();
