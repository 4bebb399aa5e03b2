// The list box at scale, each ratio measured in the same run:
//  - scrolling a page and repainting at 100,000 rows against 1,000 (goal <= 1.2: only the
//    visible rows are drawn);
//  - sorting 100,000 rows by name (the built-in sort), and by size and by date kept as values
//    beside the rows (keys made once per row, rows moved in one step), against std::sort of the
//    same keys alone (goal <= 1.5);
//  - expanding a row to 100,000 children and collapsing it against 10,000 (goal <= 12: the
//    children go in and out in one block).

#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "BenchNames.h"
#include "platform/fw/controls/Listbox.h"
#include "platform/fw/values/Text.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 9;
constexpr int kWidth = 800, kHeight = 600;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Since(Clock::time_point t0) { return std::chrono::duration<double, std::micro>(Clock::now() - t0).count(); }

// A delete-window-like list: name, two dates, size, kind.
fw::Ref<fw::Listbox> MakeList(int32_t rows, uint32_t seed)
{
    auto list = fw::New<fw::Listbox>();
    list->Width = kWidth;
    list->Height = kHeight;
    list->ColumnCount = 5;
    list->ColumnWidths = "220,110,110,50,180";
    list->HasHeading = true;
    list->SetHeading(-1, "Name\tDate Created\tDate Modified\tSize\tKind");
    list->DefaultRowHeight = 18;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int64_t> size(0, 5'000'000'000LL);
    std::uniform_int_distribution<int> year(1990, 2030), day(1, 28), sec(0, 86399);
    for (int32_t i = 0; i < rows; ++i) {
        char date[32];
        const int s = sec(rng);
        std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d", year(rng), day(rng) % 12 + 1, day(rng),
                      s / 3600, s / 60 % 60, s % 60);
        list->AddRow({MixedCaseName(rng, i), date, date, std::to_string(size(rng)), "Document"});
    }
    return list;
}

void Paint(fw::Listbox& list, QImage& into) { list.widget()->render(&into); }

double PageScroll(fw::Listbox& list, uint32_t seed)
{
    QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 rng(seed);
    const int32_t page = list.VisibleRowCount();
    std::uniform_int_distribution<int32_t> at(0, std::max(0, list.ListCount() - 2 * page));
    std::vector<double> t;
    Paint(list, img);
    // A page is quick: more rounds, so that the median stands still on a busy machine.
    for (int r = 0; r < 4 * kRounds; ++r) {
        list.ScrollPosition = at(rng);
        Paint(list, img);
        const auto t0 = Clock::now();
        list.ScrollPosition = list.ScrollPosition() + page;
        Paint(list, img);
        t.push_back(Since(t0));
    }
    return Median(t);
}

void BM_ScrollPage(benchmark::State& state)
{
    auto small = MakeList(1000, 1);
    auto big = MakeList(100000, 1);
    double s = 0, b = 0;
    for (auto _ : state) {
        s = PageScroll(*small, 7);
        b = PageScroll(*big, 7);
    }
    state.counters["page_us_1k"] = s;
    state.counters["page_us_100k"] = b;
    state.counters["page_ratio"] = b / s;
}
BENCHMARK(BM_ScrollPage)->Iterations(1)->Unit(benchmark::kMillisecond);

void Shuffle(fw::Listbox& list, std::mt19937& rng)
{
    std::vector<int32_t> order(static_cast<size_t>(list.ListCount()));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), rng);
    list.ReorderRows(order);
}

int64_t DateKey(const std::string& text)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6) return 0;
    return ((((int64_t(y) * 13 + mo) * 32 + d) * 24 + h) * 60 + mi) * 60 + s;
}

// An owner that keeps a number per row beside the list (sizes, dates kept as values) and
// sorts by it: keys made once per row, the rows and its own array moved in one step each.
void SortByValues(fw::Listbox& list, std::vector<int64_t>& values)
{
    const size_t n = values.size();
    std::vector<std::pair<int64_t, int32_t>> keys(n);
    for (size_t i = 0; i < n; ++i) keys[i] = {values[i], static_cast<int32_t>(i)};
    std::sort(keys.begin(), keys.end());
    std::vector<int32_t> order(n);
    std::vector<int64_t> moved(n);
    for (size_t i = 0; i < n; ++i) {
        order[i] = keys[i].second;
        moved[i] = values[static_cast<size_t>(keys[i].second)];
    }
    list.ReorderRows(order);
    values.swap(moved);
}

void BM_Sort(benchmark::State& state)
{
    const int32_t column = static_cast<int32_t>(state.range(0));   // 0 name, 2 date, 3 size
    auto list = MakeList(100000, 3);
    const int32_t n = list->ListCount();
    std::mt19937 rng(5);
    std::vector<double> ours, plain;
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r) {
            Shuffle(*list, rng);
            std::vector<int64_t> values;
            if (column != 0)
                for (int32_t i = 0; i < n; ++i) {
                    const std::string text = list->Cell(i, column);
                    values.push_back(column == 2 ? DateKey(text) : std::atoll(text.c_str()));
                }
            // The baseline: the same keys, made beforehand, sorted alone.
            double baseline = 0;
            if (column == 0) {
                std::vector<std::pair<std::string, int32_t>> keys(static_cast<size_t>(n));
                for (int32_t i = 0; i < n; ++i) keys[static_cast<size_t>(i)] = {fw::FoldedKey(list->Cell(i, 0)), i};
                const auto t0 = Clock::now();
                std::sort(keys.begin(), keys.end());
                baseline = Since(t0);
            } else {
                std::vector<std::pair<int64_t, int32_t>> keys(static_cast<size_t>(n));
                for (int32_t i = 0; i < n; ++i) keys[static_cast<size_t>(i)] = {values[static_cast<size_t>(i)], i};
                const auto t0 = Clock::now();
                std::sort(keys.begin(), keys.end());
                baseline = Since(t0);
            }
            const auto t0 = Clock::now();
            if (column == 0) {
                list->SetColumnSortDirection(0, fw::Listbox::kSortAscending);
                list->HeadingIndex = 0;
            } else {
                SortByValues(*list, values);
            }
            ours.push_back(Since(t0));
            plain.push_back(baseline);
        }
    }
    state.counters["sort_ms"] = Median(ours) / 1000;
    state.counters["std_sort_ms"] = Median(plain) / 1000;
    state.counters["sort_ratio"] = Median(ours) / Median(plain);
}
BENCHMARK(BM_Sort)->Arg(0)->Arg(2)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

double ExpandCollapse(int32_t children)
{
    auto list = fw::New<fw::Listbox>();
    list->Width = kWidth;
    list->Height = kHeight;
    list->Hierarchical = true;
    list->AddFolder("above");
    list->AddFolder("folder");
    list->AddFolder("below");
    std::vector<std::string> names;
    std::mt19937 rng(9);
    for (int32_t i = 0; i < children; ++i) names.push_back(MixedCaseName(rng, i));
    list->ExpandRow = [&](int32_t) {
        for (const std::string& n : names) list->AddRow(n);
    };
    std::vector<double> t;
    for (int r = 0; r < kRounds; ++r) {
        const auto t0 = Clock::now();
        list->SetExpanded(1, true);
        list->SetExpanded(1, false);
        t.push_back(Since(t0));
    }
    return Median(t);
}

void BM_ExpandCollapse(benchmark::State& state)
{
    double s = 0, b = 0;
    for (auto _ : state) {
        s = ExpandCollapse(10000);
        b = ExpandCollapse(100000);
    }
    state.counters["expand_us_10k"] = s;
    state.counters["expand_us_100k"] = b;
    state.counters["expand_ratio"] = b / s;
}
BENCHMARK(BM_ExpandCollapse)->Iterations(1)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
