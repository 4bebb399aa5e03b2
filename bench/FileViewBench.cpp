// The file view control at 100,000 entries against 1,000, in every view mode, in the same
// run: a full redraw at a random scroll position, a page of scrolling (move one page down
// and redraw) and a hit test at a random point. Goal: each ratio at most 1.2, since only the
// visible items are drawn and the hit cell is worked out from the uniform layout. Memory:
// the resident size after listing 100,000 entries and scrolling through all of them, per
// entry above start-up (goal: at most 1 KB).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <QtWidgets/QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ViewBenchMain.h"
#include "fileview/DragCanvas.h"
#include "fs/FileList.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 9;
constexpr int kWidth = 1000, kHeight = 700;

std::string gBig, gSmall;
double gStartKB = 0;   // resident size at start-up, before any view

void MakeFolder(const std::string& path, int count)
{
    std::filesystem::create_directories(path);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/file %06d.txt", i);
        int fd = ::open((path + name).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) ::close(fd);
    }
}

double ResidentKB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024.0);
}

// Bytes of live heap blocks.
double HeapKB() { return mallinfo2().uordblks / 1024.0; }

std::unique_ptr<DragCanvas> MakeView(int32_t mode, const std::string& folder)
{
    auto view = std::make_unique<DragCanvas>();
    view->Width = kWidth;
    view->Height = kHeight;
    view->IconSize = mode == 3 ? 64 : (mode == 1 ? 32 : 16);
    view->SetListColumns();
    view->SetView(mode);
    view->NoUpdate = true;
    FileList entries(fw::FolderItem::FromPath(folder), FastFolderItem::kCatalogBitmap);
    for (int32_t i = 0; i < entries.Count(); ++i) view->AddFile(entries.Item(i), 0);
    view->Resized(true);
    view->NoUpdate = false;
    return view;
}

struct Timings {
    double redraw = 0, page = 0, hit = 0;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

Timings Measure(DragCanvas& v, uint32_t seed)
{
    std::mt19937 rng(seed);
    const auto& l = v.Layout();
    std::uniform_int_distribution<int32_t> sx(0, std::max(l.ContentWidth() - kWidth, 0));
    std::uniform_int_distribution<int32_t> sy(0, std::max(l.ContentHeight() - kHeight, 0));
    std::uniform_int_distribution<int32_t> px(0, kWidth - 1), py(0, kHeight - 1);
    std::vector<double> redraw, page, hit;
    for (int r = 0; r < kRounds; ++r) {
        v.ScrollPositionX = (v.View == 0 || v.View == 2) ? 0 : sx(rng);
        v.ScrollPositionY = v.View == 4 ? 0 : sy(rng);
        auto t0 = Clock::now();
        v.Redraw(v.ScrollPositionX, v.ScrollPositionY, kWidth, kHeight);
        auto t1 = Clock::now();
        if (v.View == 4) v.ScrollPositionX += kWidth;
        else v.ScrollPositionY += kHeight;
        v.Redraw(v.ScrollPositionX, v.ScrollPositionY, kWidth, kHeight);
        auto t2 = Clock::now();
        int64_t found = 0;
        for (int k = 0; k < 1000; ++k) found += v.PicHit(px(rng), py(rng)) != nullptr;
        benchmark::DoNotOptimize(found);
        auto t3 = Clock::now();
        redraw.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        page.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        hit.push_back(std::chrono::duration<double, std::nano>(t3 - t2).count() / 1000);
    }
    return {Median(redraw), Median(page), Median(hit)};
}

void BM_ViewAtScale(benchmark::State& state)
{
    const int32_t mode = static_cast<int32_t>(state.range(0));
    auto small = MakeView(mode, gSmall);
    auto big = MakeView(mode, gBig);
    Timings s, b;
    for (auto _ : state) {
        s = Measure(*small, 1);
        b = Measure(*big, 1);
    }
    state.counters["redraw_us_1k"] = s.redraw;
    state.counters["redraw_us_100k"] = b.redraw;
    state.counters["redraw_ratio"] = b.redraw / s.redraw;
    state.counters["page_ratio"] = b.page / s.page;
    state.counters["pichit_ns_100k"] = b.hit;
    state.counters["pichit_ratio"] = b.hit / s.hit;
}
BENCHMARK(BM_ViewAtScale)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond);

// Lists 100,000 entries and scrolls page by page through all of them in every mode.
void BM_MemoryPerEntry(benchmark::State& state)
{
    const double start = gStartKB;
    double worst = 0, listed = 0, heap = 0;
    for (auto _ : state) {
        for (int32_t mode = 0; mode <= 4; ++mode) {
            const double heapBefore = HeapKB();
            auto v = MakeView(mode, gBig);
            heap = std::max(heap, HeapKB() - heapBefore);
            listed = std::max(listed, ResidentKB() - start);
            const auto& l = v->Layout();
            if (mode == 4) {
                for (v->ScrollPositionX = 0; v->ScrollPositionX < l.ContentWidth(); v->ScrollPositionX += kWidth)
                    v->Redraw(v->ScrollPositionX, 0, kWidth, kHeight);
            } else {
                for (v->ScrollPositionY = 0; v->ScrollPositionY < l.ContentHeight(); v->ScrollPositionY += kHeight)
                    v->Redraw(v->ScrollPositionX, v->ScrollPositionY, kWidth, kHeight);
            }
            worst = std::max(worst, ResidentKB() - start);
        }
    }
    state.counters["kb_per_entry"] = worst / 100000.0;
    state.counters["kb_per_entry_listed"] = listed / 100000.0;
    // What the view keeps per entry (live heap) against what the process holds.
    state.counters["heap_kb_per_entry"] = heap / 100000.0;
    state.counters["sizeof_record"] = sizeof(FastFolderItem);
    state.counters["sizeof_item"] = sizeof(DragPic);
}
BENCHMARK(BM_MemoryPerEntry)->Iterations(1)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    const std::string root =
        std::filesystem::temp_directory_path().string() + "/trovex-fileview-bench-" + std::to_string(::getpid());
    return RunViewBenchmarks(
        argc, argv,
        [&] {
            gStartKB = ResidentKB();
            gBig = root + "/big";
            gSmall = root + "/small";
            MakeFolder(gBig, 100000);
            MakeFolder(gSmall, 1000);
        },
        [&] { std::filesystem::remove_all(root); });
}
