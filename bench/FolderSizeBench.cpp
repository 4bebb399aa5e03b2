#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "../tests/platform_finder/BenchTree.h"   // the shared benchmark tree
#include "platform/pluginkit/DirectorySizeMBS.h"

namespace {

// 100,000 files of 100 bytes, 100 to a folder, in folders two deep.
struct SmallFiles {
    SmallFiles()
    {
        char tmpl[4096];
        std::snprintf(tmpl, sizeof tmpl, "%s/trovex-bench-XXXXXX", bench::Scratch().c_str());
        if (!::mkdtemp(tmpl)) {
            error = "mkdtemp failed";
            return;
        }
        base = tmpl;
        root = base + "/tree";
        ::mkdir(root.c_str(), 0755);
        const std::string bytes(100, 's');
        for (int i = 0; i < 100000; ++i) {
            std::string dir = root + "/d" + std::to_string(i / 10000);
            if (i % 10000 == 0) ::mkdir(dir.c_str(), 0755);
            dir += "/e" + std::to_string(i / 100 % 100);
            if (i % 100 == 0) ::mkdir(dir.c_str(), 0755);
            int fd = ::open((dir + "/s" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) < 0) error = "cannot write the tree";
            if (fd >= 0) ::close(fd);
        }
    }
    ~SmallFiles()
    {
        std::error_code ec;
        if (!base.empty()) std::filesystem::remove_all(base, ec);
    }
    std::string base, root, error;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A folder's size as the folder-size thread computes it, against `du -s`, in the same run.
// Both sides walk the same warm tree (one untimed walk each first) and take turns going
// first, so neither profits from the other's reads; the counters are medians.
void CompareWithDu(benchmark::State& state, const std::string& root, const std::string& error)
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
}

void BM_SmallFiles(benchmark::State& state)
{
    static SmallFiles tree;
    CompareWithDu(state, tree.root, tree.error);
}

void BM_LargeTree(benchmark::State& state)
{
    static bench::Tree tree(0);
    CompareWithDu(state, tree.root, tree.error);
}

}  // namespace

// Argument: 0 = the physical total only (as the folder-size thread asks), 1 = with resource forks.
BENCHMARK(BM_SmallFiles)->Arg(0)->Arg(1)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeTree)->Arg(0)->Arg(1)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
