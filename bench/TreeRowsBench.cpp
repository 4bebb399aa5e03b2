// The folder tree's drawing: a whole redraw of a tree of one folder and its 60 sub-folders,
// per row, and the volume list that each folder row's icon asks whether its folder is a mount
// point. The volume list answers from what it read unless the mount table changed.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ViewBenchMain.h"
#include "fileview/DragCanvas.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/fsys/Volumes.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFolders = 60;
constexpr int kRounds = 15;

std::string gFolder;

void BM_TreeRedraw(benchmark::State& state)
{
    DragCanvas tree;
    tree.Width = 300;
    tree.Height = 20 * (kFolders + 2);
    tree.IconSize = 16;
    tree.SetListColumns();
    tree.SetView(0);
    tree.AddFile(fw::New<FastFolderItem>(fw::FolderItem::FromPath(gFolder)), 1);
    tree.Item(0)->Expanded = true;
    tree.InsertFolderContents(0, 2, tree.GetFileRef(0), -1);
    std::vector<double> rounds;
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r) {
            const auto t0 = Clock::now();
            tree.Redraw(0, 0, tree.Width, tree.Height);
            rounds.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
    }
    std::sort(rounds.begin(), rounds.end());
    state.counters["rows"] = tree.ListCount() + 1;
    state.counters["redraw_us"] = rounds[rounds.size() / 2];
    state.counters["us_per_row"] = rounds[rounds.size() / 2] / (tree.ListCount() + 1);
}
BENCHMARK(BM_TreeRedraw)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_VolumeRoots(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(fw::fsys::VolumeRoots());
}
BENCHMARK(BM_VolumeRoots);

}   // namespace

int main(int argc, char** argv)
{
    gFolder = std::filesystem::temp_directory_path().string() + "/trovex-tree-bench-" + std::to_string(::getpid());
    return RunViewBenchmarks(
        argc, argv,
        [] {
            for (int i = 0; i < kFolders; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "/folder %03d", i);
                std::filesystem::create_directories(gFolder + name);
            }
        },
        [] { std::filesystem::remove_all(gFolder); });
}
