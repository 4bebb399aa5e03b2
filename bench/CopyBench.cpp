#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../tests/platform_finder/BenchTree.h"   // the shared benchmark tree
#include "BenchGoal.h"
#include "SmallFiles.h"
#include "platform/finder/Operation.h"

// The program's copy job (walk, top folder, then the job as the copy command runs it,
// without a window) against `cp -a` of the same tree; each destination is new. Timed on
// the wall clock and on the CPU time of all threads of each side. Trees: the 1 GiB tree, and
// 100,000 small files on ext4 and on tmpfs, where the cost per entry shows. The source is read
// once before the first timed run, so every run copies from a warm cache. Goal: at most 0.9
// times `cp -a`, wall and CPU.
namespace {

void CompareWithCpA(benchmark::State& state, const std::string& what, const std::string& root, const std::string& base,
                    int64_t bytes)
{
    const std::string dst = base + "/copy";
    auto clear = [&] {
        finder::DeleteTree(dst, nullptr, nullptr);
        bench::Run({"sync"});   // the last copy's write-back is not timed
    };
    // One untimed copy first: the first timed side would otherwise be the only one to read a
    // cold source.
    clear();
    bench::Run({"cp", "-a", root, dst});
    bench::Sides sides;
    size_t round = 0;
    for (auto _ : state) {
        double t = 0;
        sides.Round(
            round++,
            [&] {
                clear();
                const double cpu = bench::ProcessCpuSeconds();
                t = bench::Seconds([&] {
                    finder::Operation op;
                    finder::TreeCopier copier(root, dst);
                    copier.Scan(nullptr);
                    if (copier.MakeFolder(0) != 0 || !op.CopyScannedTree(copier) || !copier.failures.empty())
                        state.SkipWithError("copy failed");
                });
                sides.ours.push_back(t);
                sides.oursCpu.push_back(bench::ProcessCpuSeconds() - cpu);
            },
            [&] {
                clear();
                double cpu = 0;
                sides.tool.push_back(bench::Seconds([&] { bench::Run({"cp", "-a", root, dst}, &cpu); }));
                sides.toolCpu.push_back(cpu);
            });
        state.SetIterationTime(t);
    }
    clear();
    sides.Counters(state, "cp_a");
    if (bytes > 0) state.SetBytesProcessed(bytes * static_cast<int64_t>(round));
    bench::PrintSideGoals(sides, "copy " + what + " vs cp -a", 0.9);
}

void BM_CopyVsCpA(benchmark::State& state)
{
    static bench::Tree tree(1);
    if (!tree.error.empty()) {
        state.SkipWithError(tree.error.c_str());
        return;
    }
    CompareWithCpA(state, bench::TreeName(), tree.root, tree.base, bench::TreeBytes());
}
BENCHMARK(BM_CopyVsCpA)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

// Argument: 0 = on $TMPDIR (ext4 here), 1 = on tmpfs.
void BM_CopySmallFilesVsCpA(benchmark::State& state)
{
    const bench::SmallFiles& tree = bench::SmallFilesOn(static_cast<int>(state.range(0)));
    if (!tree.error.empty()) {
        state.SkipWithError(tree.error.c_str());
        return;
    }
    CompareWithCpA(state, "100k small files on " + bench::FileSystemName(tree.base), tree.root, tree.base, 0);
}
BENCHMARK(BM_CopySmallFilesVsCpA)->Arg(0)->Arg(1)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

}   // namespace

BENCHMARK_MAIN();
