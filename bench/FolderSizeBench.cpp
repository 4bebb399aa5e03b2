// A folder's size as the folder-size thread computes it, against `du -s -B1`, in the same
// run. Both sides run as whole processes, started and timed the same way (wall clock from
// the start to the exit, CPU time of all threads): our walk in bench_size_walk, a small
// program that makes the walk and nothing else (it loads the libraries the program loads,
// Qt's among them; what starting and ending each process costs alone is printed beside). Both
// walk the same warm tree (one untimed run each first) and take turns going first; the
// figures are medians. Goal: at most 1.1 times `du`, wall and CPU.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/platform_finder/BenchTree.h"   // the shared benchmark tree
#include "BenchGoal.h"
#include "BenchProcess.h"
#include "SmallFiles.h"

namespace {

void CompareWithDu(benchmark::State& state, const std::string& what, const std::string& root, const std::string& error)
{
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const bool forks = state.range(0) != 0;
    const std::vector<std::string> walk = {Beside("bench_size_walk"), forks ? "1" : "0", root};
    const std::vector<std::string> du = {"du", "-s", "-B1", root};
    // The same two programs on an empty folder: what starting and ending each process costs.
    const std::string empty = std::filesystem::path(root).parent_path() / "empty";
    std::filesystem::create_directories(empty);
    bench::Sides sides, starts;
    std::vector<double> inside, insideCpu;
    auto ours = [&] {
        const ProcessRun r = RunTimed(walk, true);
        double wall = 0, cpu = 0;
        if (!r.ok || std::sscanf(r.out.c_str(), "%lf %lf", &wall, &cpu) != 2) state.SkipWithError("walk failed");
        sides.ours.push_back(r.wall);
        sides.oursCpu.push_back(r.cpu);
        inside.push_back(wall);
        insideCpu.push_back(cpu);
    };
    auto tool = [&] {
        const ProcessRun r = RunTimed(du);
        if (!r.ok) state.SkipWithError("du failed");
        sides.tool.push_back(r.wall);
        sides.toolCpu.push_back(r.cpu);
    };
    auto startOnly = [&](std::vector<std::string> args, std::vector<double>& wall, std::vector<double>& cpu) {
        args.back() = empty;
        const ProcessRun r = RunTimed(args);
        wall.push_back(r.wall);
        cpu.push_back(r.cpu);
    };
    RunTimed(walk);
    RunTimed(du);
    size_t round = 0;
    for (auto _ : state) {
        starts.Round(
            round, [&] { startOnly(walk, starts.ours, starts.oursCpu); },
            [&] { startOnly(du, starts.tool, starts.toolCpu); });
        sides.Round(round++, ours, tool);
        state.SetIterationTime(sides.ours.back());
    }
    sides.Counters(state, "du_s");
    state.counters["walk_inside_s"] = bench::Median(inside);
    state.counters["walk_inside_cpu_s"] = bench::Median(insideCpu);
    std::printf(
        "%s%s: walk process %.1f ms (CPU %.1f ms; the walk itself %.1f ms, CPU %.1f ms), du -s %.1f ms "
        "(CPU %.1f ms), medians of %zu\n",
        what.c_str(), forks ? " with forks" : "", bench::Median(sides.ours) * 1000, bench::Median(sides.oursCpu) * 1000,
        bench::Median(inside) * 1000, bench::Median(insideCpu) * 1000, bench::Median(sides.tool) * 1000,
        bench::Median(sides.toolCpu) * 1000, round);
    std::printf(
        "  of which starting and ending the process, as on an empty folder: walk %.1f ms (CPU %.1f ms), du "
        "%.1f ms (CPU %.1f ms)\n",
        bench::Median(starts.ours) * 1000, bench::Median(starts.oursCpu) * 1000, bench::Median(starts.tool) * 1000,
        bench::Median(starts.toolCpu) * 1000);
    bench::PrintSideGoals(sides, "size of " + what + (forks ? " with forks" : "") + " vs du -s", 1.1);
}

void BM_SmallFiles(benchmark::State& state)
{
    const bench::SmallFiles& tree = bench::SmallFilesOn(static_cast<int>(state.range(1)));
    CompareWithDu(state, "100k small files on " + bench::FileSystemName(tree.base), tree.root, tree.error);
}

void BM_LargeTree(benchmark::State& state)
{
    static bench::Tree tree(0);
    CompareWithDu(state, bench::TreeName(), tree.root, tree.error);
}

}   // namespace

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
