// A drag resting over the file view, at 100,000 entries against 1,000 in the same run: 1,000
// DragOver events at random points of the visible part, each finding the item under the
// pointer, moving the drop highlight and arming or disarming the spring-loading timer.
// Goal: the ratio at most 1.2, since the item under a point comes from the uniform layout and
// only the items under the pointer are touched.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ViewBenchMain.h"
#include "fileview/DragCanvas.h"
#include "fs/FileList.h"
#include "platform/fw/gui/DragItem.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 9;
constexpr int kEvents = 1000;
constexpr int kWidth = 1000, kHeight = 700;

std::string gBig, gSmall;

void MakeFolder(const std::string& path, int count)
{
    std::filesystem::create_directories(path);
    for (int i = 0; i < count; ++i) {
        char name[32];
        // Every tenth entry a folder, so the pointer meets drop targets too.
        std::snprintf(name, sizeof name, "/entry %06d", i);
        if (i % 10 == 0) {
            std::filesystem::create_directory(path + name);
        } else {
            int fd = ::open((path + name).c_str(), O_CREAT | O_WRONLY, 0644);
            if (fd >= 0) ::close(fd);
        }
    }
}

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
    for (int32_t i = 0; i < entries.Count(); ++i) view->AddFile(entries.Item(i), 0);
    view->Resized(true);
    view->NoUpdate = false;
    return view;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Microseconds for kEvents drag-overs at a scroll position in the middle of the content.
double Measure(DragCanvas& v, uint32_t seed)
{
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

void BM_DragOverAtScale(benchmark::State& state)
{
    auto small = MakeView(gSmall);
    auto big = MakeView(gBig);
    double s = 0, b = 0;
    for (auto _ : state) {
        s = Measure(*small, 1);
        b = Measure(*big, 1);
    }
    state.counters["dragover_us_1k"] = s;
    state.counters["dragover_us_100k"] = b;
    state.counters["dragover_ratio"] = b / s;
}
BENCHMARK(BM_DragOverAtScale)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    const std::string root = std::filesystem::temp_directory_path().string() + "/trovex-dragover-bench-" +
                             std::to_string(::getpid());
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
