// The file view's geometry at 100,000 entries against 1,000, in every view mode, in the
// same run: a visible range and a hit cell per scroll position, at positions spread over
// the whole content. Both are arithmetic on the uniform grid, so the ratio should stay
// near 1 (the goal is at most 1.2). Rounds alternate the two sizes; medians of the rounds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "fileview/layout/FileViewLayout.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kQueries = 200000;
constexpr int kRounds = 15;

struct Query {
    int32_t scrollX, scrollY, pointX, pointY;
};

FileViewLayout MakeLayout(int32_t mode, int32_t count)
{
    FileViewLayout l;
    l.SetView(mode);
    l.SetIconSize(mode == 3 ? 128 : 16);
    l.SetCount(count);
    l.SetViewSize(1024, 700);
    l.SetColumnWidths(0);
    l.SetRowWidth(906);
    l.SetPageStep(16);
    return l;
}

std::vector<Query> MakeQueries(const FileViewLayout& l, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> sx(0, std::max(l.ContentWidth() - 1024, 0));
    std::uniform_int_distribution<int32_t> sy(0, std::max(l.ContentHeight() - 700, 0));
    std::uniform_int_distribution<int32_t> px(0, 1023), py(0, 699);
    std::vector<Query> q(kQueries);
    for (auto& e : q) e = {sx(rng), sy(rng), px(rng), py(rng)};
    return q;
}

double NanosPerQuery(const FileViewLayout& l, const std::vector<Query>& queries)
{
    auto t0 = Clock::now();
    int64_t sum = 0;
    for (const Query& q : queries) {
        FileViewLayout::Range r = l.VisibleRange(q.scrollX, q.scrollY);
        sum += r.first + r.last + l.CellAt(q.scrollX + q.pointX, q.scrollY + q.pointY);
    }
    benchmark::DoNotOptimize(sum);
    auto t1 = Clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / queries.size();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_VisibleRangeAndHit(benchmark::State& state)
{
    const int32_t mode = static_cast<int32_t>(state.range(0));
    const FileViewLayout small = MakeLayout(mode, 1000);
    const FileViewLayout large = MakeLayout(mode, 100000);
    const std::vector<Query> smallQueries = MakeQueries(small, 1);
    const std::vector<Query> largeQueries = MakeQueries(large, 2);
    std::vector<double> s, l;
    for (auto _ : state) {
        s.clear();
        l.clear();
        for (int round = 0; round < kRounds; ++round) {
            if (round % 2 == 0) {
                s.push_back(NanosPerQuery(small, smallQueries));
                l.push_back(NanosPerQuery(large, largeQueries));
            } else {
                l.push_back(NanosPerQuery(large, largeQueries));
                s.push_back(NanosPerQuery(small, smallQueries));
            }
        }
    }
    const double ns1k = Median(s), ns100k = Median(l);
    state.counters["ns_per_query_1000"] = ns1k;
    state.counters["ns_per_query_100000"] = ns100k;
    state.counters["ratio_100000_per_1000"] = ns100k / ns1k;
    state.counters["within_1_2x"] = ns100k <= 1.2 * ns1k ? 1 : 0;
}

}   // namespace

BENCHMARK(BM_VisibleRangeAndHit)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
