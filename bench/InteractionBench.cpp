// The file view's input at 100,000 entries against 1,000, in one run: a Shift-click range
// from the first row to the last (goal: at most 110 times the time over 1,000 rows, since
// the walk is linear and the view repaints once); type-to-select of the last of 100,000
// names against a plain case-blind prefix scan over the names the view's items hold (goal:
// at most 3 times); and 1,000 DragOver events at random points of the visible part, each
// finding the item under the pointer, moving the drop highlight and arming or disarming the
// spring-loading timer (goal: at most 1.2 times, since the item under a point comes from the
// uniform layout and only the items under the pointer are touched).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ViewBenchMain.h"
#include "fileview/DragCanvas.h"
#include "fs/FileList.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/runtime/Time.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 7;
constexpr int kWidth = 800, kHeight = 600;

std::string gBig, gSmall;

std::string Name(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "file_%06d.txt", i);
    return name;
}

void MakeFolder(const std::string& path, int count)
{
    std::filesystem::create_directories(path);
    for (int i = 0; i < count; ++i) {
        const std::string entry = path + "/" + Name(i);
        // Every tenth entry a folder, so a drag meets drop targets too.
        if (i % 10 == 0) {
            std::filesystem::create_directory(entry);
        } else {
            int fd = ::open(entry.c_str(), O_CREAT | O_WRONLY, 0644);
            if (fd >= 0) ::close(fd);
        }
    }
}

// A list view of the folder in name order, as a folder pane shows it.
std::unique_ptr<DragCanvas> MakeView(const std::string& folder)
{
    auto view = std::make_unique<DragCanvas>();
    view->Width = kWidth;
    view->Height = kHeight;
    view->IconSize = 16;
    view->SetListColumns();
    view->SetView(0);
    view->NoUpdate = true;
    FileList entries(fw::FolderItem::FromPath(folder), FastFolderItem::kCatalogBitmap);
    std::vector<fw::Ref<FastFolderItem>> records;
    for (int32_t i = 0; i < entries.Count(); ++i) records.push_back(entries.Item(i));
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a->Name < b->Name; });
    for (const auto& r : records) view->AddFile(r, 0);
    view->Resized(true);
    view->NoUpdate = false;
    view->HasFocus = true;
    return view;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Microseconds of a Shift-click on the last row with the first row selected.
double ShiftRange(DragCanvas& v)
{
    std::vector<double> times;
    for (int r = 0; r < kRounds; ++r) {
        v.RemoveAllSelections();
        v.ScrollPositionY = 0;
        v.SelectFile(v.Item(0), true);
        auto last = v.Item(v.ListCount());
        v.ScrollPositionY = last->y - 100;
        fw::SetModifiersForTesting(Qt::ShiftModifier);
        auto t0 = Clock::now();
        v.Event_MouseDown(100, 105);
        auto t1 = Clock::now();
        fw::SetModifiersForTesting(std::nullopt);
        if (v.SelCount() != v.ListCount() + 1) std::fprintf(stderr, "range selected %d\n", v.SelCount());
        times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    return Median(times);
}

// Measures views of 1,000 and 100,000 entries and reports both times and their ratio.
void AtScale(benchmark::State& state, const std::string& what, const std::function<double(DragCanvas&)>& measure)
{
    auto small = MakeView(gSmall);
    auto big = MakeView(gBig);
    double s = 0, b = 0;
    for (auto _ : state) {
        s = measure(*small);
        b = measure(*big);
    }
    state.counters[what + "_us_1k"] = s;
    state.counters[what + "_us_100k"] = b;
    state.counters[what + "_ratio"] = b / s;
}

void BM_ShiftRange(benchmark::State& state) { AtScale(state, "range", ShiftRange); }
BENCHMARK(BM_ShiftRange)->Iterations(1)->Unit(benchmark::kMillisecond);

// Type-to-select of the last name, its last key timed, against a plain scan for the prefix
// over the same items' names.
void BM_TypeToSelect(benchmark::State& state)
{
    auto view = MakeView(gBig);
    const std::string target = Name(99999);
    const std::string prefix = target.substr(0, 11);   // "file_099999": a space would be Quick Look
    const auto& items = view->mPics;
    fw::SetTicksForTesting([] { return 1000; });
    std::vector<double> typed, plain;
    for (int r = 0; r < kRounds; ++r) {
        view->RemoveAllSelections();
        for (size_t k = 0; k + 1 < prefix.size(); ++k) view->Event_KeyDown(prefix.substr(k, 1));
        auto t0 = Clock::now();
        view->Event_KeyDown(prefix.substr(prefix.size() - 1));
        auto t1 = Clock::now();
        int64_t found = -1;
        for (int64_t i = 0; i <= items.Ubound(); ++i)
            if (::strncasecmp(items[i]->GetNativeFileRecord()->Name.c_str(), prefix.c_str(), prefix.size()) == 0) {
                found = i;
                break;
            }
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(found);
        if (view->ListIndex() != 99999 || found != 99999) std::fprintf(stderr, "type-to-select missed\n");
        typed.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        plain.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        // A second later the next round starts a new prefix.
        fw::SetTicksForTesting([r] { return 2000 + 100 * r; });
    }
    fw::SetTicksForTesting(nullptr);
    for (auto _ : state) {}
    state.counters["type_us_100k"] = Median(typed);
    state.counters["scan_us_100k"] = Median(plain);
    state.counters["type_ratio"] = Median(typed) / Median(plain);
}
BENCHMARK(BM_TypeToSelect)->Iterations(1)->Unit(benchmark::kMillisecond);

// Microseconds for 1,000 drag-overs at a scroll position in the middle of the content.
double DragOvers(DragCanvas& v, uint32_t seed)
{
    constexpr int kEvents = 1000;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> px(0, kWidth - 1), py(v.RowHeight, kHeight - v.RowHeight - 1);
    auto drag = fw::New<fw::DragItem>(0, 0, 10, 10);
    std::vector<double> times;
    for (int r = 0; r < kRounds; ++r) {
        v.ScrollPositionY = std::max(v.Layout().ContentHeight() / 2 - kHeight / 2, 0);
        const auto t0 = Clock::now();
        for (int k = 0; k < kEvents; ++k) {
            // Two events per point: the second arms the timer as a resting pointer does.
            const int32_t x = px(rng), y = py(rng);
            v.Event_DragOver(x, y, drag, fw::kDragActionMove);
            v.Event_DragOver(x, y, drag, fw::kDragActionMove);
        }
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        v.Event_DragExit(drag, fw::kDragActionMove);
    }
    return Median(times);
}

void BM_DragOver(benchmark::State& state)
{
    AtScale(state, "dragover", [](DragCanvas& v) { return DragOvers(v, 1); });
}
BENCHMARK(BM_DragOver)->Iterations(1)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    const std::string root =
        std::filesystem::temp_directory_path().string() + "/trovex-interaction-bench-" + std::to_string(::getpid());
    return RunViewBenchmarks(
        argc, argv,
        [&] {
            gBig = root + "/big";
            gSmall = root + "/small";
            MakeFolder(gBig, 100000);
            MakeFolder(gSmall, 1000);
        },
        [&] { std::filesystem::remove_all(root); });
}
