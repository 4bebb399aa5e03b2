// Sorting a file view of 100,000 items the way the view does (FileSorter::IntroSort:
// keys read once, indexes sorted, contents moved along the permutation's cycles) against
// std::sort over the same records by the same key: the name and kind compared with
// CompareCI, the size as a number. Each run times both on the same shuffled list and
// reports the medians and their ratio (the goal is at most 1.5).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "BenchNames.h"
#include "fileview/model/DragPic.h"
#include "fileview/model/FileSorter.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/values/Text.h"

namespace {

constexpr int kItems = 100000;
constexpr int kRuns = 11;

class Record : public FastFolderItem {
public:
    std::string kind;
    std::string FileKind() override { return kind; }
};

std::vector<fw::Ref<Record>> MakeRecords()
{
    static const char* kinds[] = {
        "Plain Text", "PNG image", "JPEG image", "Folder", "PDF document", "C++ source",  "Header", "Shell script",
        "Archive",    "Movie",     "Document",   "Alias",  "Application",  "Spreadsheet", "Font",   "Disk image"};
    std::mt19937 rng(20261213);
    std::uniform_real_distribution<double> size(0, 4e9);
    std::vector<fw::Ref<Record>> records;
    records.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        auto r = fw::New<Record>();
        r->Name = MixedCaseName(rng, i);
        r->FileSize = size(rng);
        r->kind = kinds[rng() % 16];
        records.push_back(r);
    }
    return records;
}

const std::vector<fw::Ref<Record>>& Records()
{
    static const std::vector<fw::Ref<Record>> records = MakeRecords();
    return records;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class Fn>
double Seconds(Fn fn)
{
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// column: 0 name, 3 size, 4 kind.
void RunAgainstStdSort(benchmark::State& state, int32_t column)
{
    const auto& records = Records();
    FileSorter::Items items;
    for (const auto& r : records) items.Append(fw::New<DragPic>(r));
    // std::sort gets each record's kind read once, as the sorter does.
    std::vector<std::pair<std::string, const Record*>> kinds;
    for (const auto& r : records) kinds.emplace_back(r->kind, r.get());

    std::vector<double> ours, theirs;
    for (auto _ : state) {
        for (int64_t i = 0; i < kItems; ++i) {
            items[i]->FileRecord(records[size_t(i)]);
            items[i]->ResetProps();
            items[i]->Selected = i % 10 == 0;
        }
        const double t = Seconds([&] { SortItems(items, column, false, false); });
        benchmark::DoNotOptimize(items[0]->GetNativeFileRecord().get());

        double s = 0;
        if (column == 4) {
            auto v = kinds;
            s = Seconds([&] {
                std::sort(v.begin(), v.end(),
                          [](const auto& a, const auto& b) { return fw::CompareCI(a.first, b.first) < 0; });
            });
            benchmark::DoNotOptimize(v.data());
        } else {
            std::vector<fw::Ref<Record>> v = records;
            s = Seconds([&] {
                if (column == 3)
                    std::sort(v.begin(), v.end(),
                              [](const auto& a, const auto& b) { return a->FileSize < b->FileSize; });
                else
                    std::sort(v.begin(), v.end(),
                              [](const auto& a, const auto& b) { return fw::CompareCI(a->Name, b->Name) < 0; });
            });
            benchmark::DoNotOptimize(v.data());
        }
        ours.push_back(t);
        theirs.push_back(s);
        state.SetIterationTime(t);
    }
    state.counters["sorter_ms"] = Median(ours) * 1e3;
    state.counters["std_sort_ms"] = Median(theirs) * 1e3;
    state.counters["ratio"] = Median(ours) / Median(theirs);
}

void BM_SortByName(benchmark::State& state) { RunAgainstStdSort(state, 0); }
void BM_SortBySize(benchmark::State& state) { RunAgainstStdSort(state, 3); }
void BM_SortByKind(benchmark::State& state) { RunAgainstStdSort(state, 4); }

}   // namespace

BENCHMARK(BM_SortByName)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortBySize)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByKind)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
