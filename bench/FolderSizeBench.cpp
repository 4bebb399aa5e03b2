// A folder's size as the folder-size thread computes it, against `du -s -B1` and, with
// resource forks, against a floor, in the same run. Every side runs as a whole process,
// started and timed the same way (wall clock from the start to the exit, CPU time of all
// threads), on the same warm tree (one untimed run each first), the sides taking turns at
// going first; the figures are medians. Our walk runs in bench_size_walk, a small program that
// makes the walk and nothing else, linked as the walk's code is in the program: it loads the
// libraries that code needs (Qt's Core, Gui and Widgets through the platform's event loop, and
// what they load), which the program has loaded long before it sizes a folder. Loading them is
// nearly all that starting this process costs beyond `du` (a program that only links the same
// libraries starts as slowly), so each line also prints what starting and ending each process
// costs alone, as on an empty folder, and the ratio with that taken out of both sides; the
// goals stay on the whole processes.
// Goals: without forks, at most 1.1 times `du`, wall and CPU. With forks the walk also reads
// each regular file's resource-fork attribute, which `du` never does, so its goal is at most
// 1.1 times the floor (bench_size_floor: the same traversal and the same calls, written plainly
// with neither Qt nor our libraries), wall and CPU of the walk itself as each process times
// it, as the listing bench measures against its floor; `du` is then printed for information.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../tests/platform_finder/BenchTree.h"   // the shared benchmark tree
#include "BenchGoal.h"
#include "BenchProcess.h"
#include "SmallFiles.h"

namespace {

// One program's runs: on the tree (the whole process, and the walk inside it where the
// program reports it) and on an empty folder (starting and ending alone).
struct Side {
    explicit Side(std::vector<std::string> a, bool r = false) : args(std::move(a)), reports(r) {}
    std::vector<std::string> args;   // the folder last
    bool reports = false;            // prints "<wall> <cpu> <physical total>"
    std::vector<double> wall, cpu, inside, insideCpu, startWall, startCpu;
    std::string total;

    bool Run(const std::string& folder, bool start)
    {
        std::vector<std::string> a = args;
        a.back() = folder;
        const ProcessRun r = RunTimed(a, reports && !start);
        (start ? startWall : wall).push_back(r.wall);
        (start ? startCpu : cpu).push_back(r.cpu);
        if (!r.ok) return false;
        if (!reports || start) return true;
        double w = 0, c = 0;
        char physical[64] = {};
        if (std::sscanf(r.out.c_str(), "%lf %lf %63s", &w, &c, physical) != 3) return false;
        inside.push_back(w);
        insideCpu.push_back(c);
        total = physical;
        return true;
    }
    double Ms(const std::vector<double>& v) const { return bench::Median(v) * 1000; }
};

double Ratio(double a, double b) { return b > 0 ? a / b : kNoFigure; }

// The ratio of `ours` to `tool` with what starting and ending each costs taken out of both.
void PrintWithoutStart(const Side& ours, const Side& tool, const std::string& what)
{
    using bench::Median;
    std::printf("  %s, the start taken out of both: wall %.3f x, CPU %.3f x\n", what.c_str(),
                Ratio(Median(ours.wall) - Median(ours.startWall), Median(tool.wall) - Median(tool.startWall)),
                Ratio(Median(ours.cpu) - Median(ours.startCpu), Median(tool.cpu) - Median(tool.startCpu)));
}

void CompareWithDu(benchmark::State& state, const std::string& what, const std::string& root, const std::string& error)
{
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const bool forks = state.range(0) != 0;
    const std::string name = what + (forks ? " with forks" : "");
    const std::string empty = std::filesystem::path(root).parent_path() / "empty";
    std::filesystem::create_directories(empty);
    Side walk({Beside("bench_size_walk"), forks ? "1" : "0", root}, true);
    Side floor({Beside("bench_size_floor"), "1", root}, true);
    Side du({"du", "-s", "-B1", root});
    std::vector<Side*> sides = {&walk, &du};
    if (forks) sides.push_back(&floor);
    for (Side* s : sides)
        if (!s->Run(root, false)) state.SkipWithError(("warming up failed: " + s->args[0]).c_str());
    for (Side* s : sides) *s = Side(s->args, s->reports);
    size_t round = 0;
    for (auto _ : state) {
        for (bool start : {true, false})
            for (size_t k = 0; k < sides.size(); ++k) {
                Side& s = *sides[(k + round) % sides.size()];
                if (!s.Run(start ? empty : root, start)) state.SkipWithError(("failed: " + s.args[0]).c_str());
            }
        ++round;
        state.SetIterationTime(walk.wall.back());
    }
    if (forks && walk.total != floor.total) state.SkipWithError("the floor's total differs from the walk's");
    state.counters["walk_s"] = bench::Median(walk.wall);
    state.counters["walk_inside_s"] = bench::Median(walk.inside);
    state.counters["du_s"] = bench::Median(du.wall);
    state.counters["ratio"] = Ratio(bench::Median(walk.wall), bench::Median(du.wall));
    state.counters["cpu_ratio"] = Ratio(bench::Median(walk.cpu), bench::Median(du.cpu));
    state.SetLabel("medians of " + std::to_string(round) + " rounds, order turning");

    std::printf(
        "%s: walk process %.1f ms (CPU %.1f ms; the walk itself %.1f ms, CPU %.1f ms), du -s %.1f ms "
        "(CPU %.1f ms), medians of %zu\n",
        name.c_str(), walk.Ms(walk.wall), walk.Ms(walk.cpu), walk.Ms(walk.inside), walk.Ms(walk.insideCpu),
        du.Ms(du.wall), du.Ms(du.cpu), round);
    if (forks)
        std::printf(
            "  floor, the same calls in plain C++: process %.1f ms (CPU %.1f ms; the walk itself %.1f ms, CPU "
            "%.1f ms)\n",
            floor.Ms(floor.wall), floor.Ms(floor.cpu), floor.Ms(floor.inside), floor.Ms(floor.insideCpu));
    std::printf(
        "  starting and ending the process alone, as on an empty folder: walk %.1f ms (CPU %.1f ms), du %.1f "
        "ms (CPU %.1f ms)",
        walk.Ms(walk.startWall), walk.Ms(walk.startCpu), du.Ms(du.startWall), du.Ms(du.startCpu));
    if (forks) std::printf(", floor %.1f ms (CPU %.1f ms)", floor.Ms(floor.startWall), floor.Ms(floor.startCpu));
    std::printf("\n");
    if (!forks) {
        PrintWithoutStart(walk, du, "against du -s");
        bench::PrintSideGoals(bench::Sides{walk.wall, du.wall, walk.cpu, du.cpu}, "size of " + name + " vs du -s", 1.1);
        return;
    }
    std::printf("  against du -s, for information (du reads no attributes): whole processes wall %.3f x, CPU %.3f x\n",
                Ratio(bench::Median(walk.wall), bench::Median(du.wall)),
                Ratio(bench::Median(walk.cpu), bench::Median(du.cpu)));
    PrintWithoutStart(walk, du, "against du -s, for information");
    std::printf("  against the floor, whole processes: wall %.3f x, CPU %.3f x\n",
                Ratio(bench::Median(walk.wall), bench::Median(floor.wall)),
                Ratio(bench::Median(walk.cpu), bench::Median(floor.cpu)));
    bench::PrintSideGoals(bench::Sides{walk.inside, floor.inside, walk.insideCpu, floor.insideCpu},
                          "size of " + name + " / floor, same calls", 1.1);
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
