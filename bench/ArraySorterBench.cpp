// Sorting a file view's worth of items the way the view does it: a fresh sorter per
// sort, pIntroSort with depth 0 (the heap sort), contents moved through Swap while the
// item objects stay at their indexes. std::sort over the same records is the baseline.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BenchNames.h"
#include "core/ArraySorter.h"
#include "platform/fw/values/Text.h"

namespace {

// Times two ways of ordering the same 100,000 records, each by name and by size. All runs read one
// shared list that is never reordered itself: Fill or a vector copy restores its order before each
// sort, with the clock paused, so no iteration starts from sorted input. The comparators return a
// negative, zero or positive number, which the sorter's callback passes on and the std::sort
// lambda turns into a less-than test.
constexpr int kItems = 100000;

struct Record {
    std::string name;
    double size = 0;
};

// Stands in for the view's item: it holds a shared record and a selection flag.
struct Item {
    fw::Ref<Record> record;
    bool selected = false;
};

using Sorter = ArraySorterOf<Item>;

std::vector<fw::Ref<Record>> MakeRecords()
{
    std::mt19937 rng(20261213);
    std::uniform_real_distribution<double> size(0, 4e9);
    std::vector<fw::Ref<Record>> records;
    records.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        // Name and size draw from the same generator, so changing the order of the draws changes
        // the data set.
        std::string name = MixedCaseName(rng, i);
        records.push_back(fw::New<Record>(Record{name, size(rng)}));
    }
    return records;
}

const std::vector<fw::Ref<Record>>& Records()
{
    // Built on the first call, which both callers make while the clock is paused.
    static const std::vector<fw::Ref<Record>> records = MakeRecords();
    return records;
}

void Fill(Sorter::Items& items)
{
    const auto& records = Records();
    // Items are allocated in the first iteration only; later ones overwrite the contents, which
    // undoes the previous sort.
    if (items.Count() != kItems) {
        items.Clear();
        for (int i = 0; i < kItems; ++i) items.Append(fw::New<Item>());
    }
    for (int i = 0; i < kItems; ++i) {
        items[i]->record = records[size_t(i)];
        items[i]->selected = (i % 10) == 0;
    }
}

void Report(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kItems);
    // The rate is items per second and the inversion makes it seconds per item: 10 iterations in
    // 0.5 s are 2,000,000 items per second, shown as 500 ns.
    state.counters["time_per_item"] = benchmark::Counter(double(state.iterations()) * kItems,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class CompareFn>
void SortThroughSorter(benchmark::State& state, CompareFn compare)
{
    Sorter::Items items;
    for (auto _ : state) {
        state.PauseTiming();
        Fill(items);
        state.ResumeTiming();

        Sorter sorter;
        sorter.Compare = [&](const Sorter::ItemRef& a, const Sorter::ItemRef& b) {
            return compare(*a->record, *b->record);
        };
        // Both fields must move together, or a selection flag would end up with another record.
        sorter.Swap = [](const Sorter::ItemRef& a, const Sorter::ItemRef& b) {
            std::swap(a->record, b->record);
            std::swap(a->selected, b->selected);
        };
        sorter.pIntroSort(items, 0, static_cast<int32_t>(items.Ubound()), 0);
        benchmark::DoNotOptimize(items[0]->record.get());
    }
    Report(state);
}

int32_t ByName(const Record& a, const Record& b) { return fw::CompareCI(a.name, b.name); }

// Compares instead of subtracting: sizes reach 4e9, beyond int32_t, and a difference of 0.5 would
// truncate to 0 and count as equal.
int32_t BySize(const Record& a, const Record& b) { return a.size > b.size ? 1 : (a.size < b.size ? -1 : 0); }

void BM_HeapSortByName(benchmark::State& state) { SortThroughSorter(state, ByName); }

void BM_HeapSortBySize(benchmark::State& state) { SortThroughSorter(state, BySize); }

template <int32_t (*Cmp)(const Record&, const Record&)>
void BM_StdSortBaseline(benchmark::State& state)
{
    std::vector<fw::Ref<Record>> v;
    for (auto _ : state) {
        state.PauseTiming();
        v = Records();
        state.ResumeTiming();
        // The test must stay strict, since std::sort requires equal records to compare false both
        // ways.
        std::sort(v.begin(), v.end(),
                  [](const fw::Ref<Record>& a, const fw::Ref<Record>& b) { return Cmp(*a, *b) < 0; });
        benchmark::DoNotOptimize(v.data());
    }
    Report(state);
}

}   // namespace

BENCHMARK(BM_HeapSortByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeapSortBySize)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_StdSortBaseline, ByName)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_StdSortBaseline, BySize)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
