// The browser window at scale, in one run, three ratios:
// - copy of 100,000 selected entries onto the program's clipboard against making their alias
//   records in a plain loop over the same rows (goal: at most 2 times, since the copy adds only
//   the selection walk, its yields and the existence check of each item);
// - a live-resize step (what the window does while its edge is dragged) with 100,000 entries
//   listed against 1,000 (goal: at most 1.2 times: only the visible rows are laid out);
// - recording a visit with 10,000 folders in the history against 10 (goal: at most 1.5 times).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchFolders.h"
#include "ViewBenchMain.h"
#include "browser/TrovexWND.h"
#include "core/AppShell.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FastFolderItem.h"
#include "fs/FileCommands.h"
#include "fs/FileList.h"
#include "platform/fw/gui/Application.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "prefs/Preferences.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;
constexpr int kEntries = 100000;
constexpr int kFewEntries = 1000;
constexpr int kResizeSteps = 400;
constexpr int kLongHistory = 10000;
constexpr int kShortHistory = 10;
constexpr int kVisits = 50;

class BenchApp : public fw::Application, public AppShell {};

std::string gRoot, gFolder, gFewFolder, gHistoryRoot;

}   // namespace

// The history is the window's own; the bench fills it directly and records visits as
// navigation does.
struct TrovexWNDTestAccess {
    static void FillHistory(TrovexWND& w, const std::vector<fw::Ref<fw::FolderItem>>& folders)
    {
        // Recorded the way visits are, so the history is what a long session leaves.
        w.HistoryList.Clear();
        w.history_.Clear();
        w.HistoryListPos = 0;
        for (const auto& f : folders) w.AddFileToHistory(f);
    }
    static void Record(TrovexWND& w, const fw::Ref<fw::FolderItem>& f) { w.AddFileToHistory(f); }
    static int64_t Entries(const TrovexWND& w) { return w.HistoryList.Count(); }
};

namespace {

// A window whose file pane lists every entry of the folder.
fw::Ref<TrovexWND> WindowListing(const std::string& folder)
{
    auto win = fw::New<TrovexWND>(false);
    auto pane = win->CanvFileList();
    pane->NoUpdate = true;
    pane->DeleteAllFiles();
    FileList entries(fw::FolderItem::FromPath(folder), FastFolderItem::kCatalogBitmap);
    for (int32_t i = 0; i < entries.Count(); ++i) pane->AddFile(entries.Item(i), 0);
    pane->NoUpdate = false;
    return win;
}

void BM_CopySelection(benchmark::State& state)
{
    BenchApp app;
    auto win = WindowListing(gFolder);
    auto pane = win->CanvFileList();
    pane->HasFocus = true;
    win->List1()->HasFocus = false;   // the selection is the pane's, not the tree's current folder
    pane->SelectAll();
    if (pane->SelCount() != kEntries) state.SkipWithError("the pane does not hold every entry");

    std::vector<double> copy, plain;
    for (int r = 0; r < kRounds; ++r) {
        auto t0 = Clock::now();
        win->ToPasteFiles(false);
        auto t1 = Clock::now();
        std::vector<fw::Ref<pluginkit::MacAliasMBS>> records;
        for (int32_t i = 0; i <= pane->ListCount(); ++i)
            records.push_back(FileCommands::CreateAliasRecord(pane->GetFileRef(i)));
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(records.data());
        if (MGlobals::ToPaste.Count() != kEntries || records.size() != size_t(kEntries))
            state.SkipWithError("not every entry was taken");
        copy.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        plain.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    for (auto _ : state) {}
    MGlobals::ToPaste.Clear();
    win->Close();
    state.counters["copy_ms_100k"] = Median(copy);
    state.counters["records_ms_100k"] = Median(plain);
    state.counters["copy_ratio"] = Median(copy) / Median(plain);
}
BENCHMARK(BM_CopySelection)->Iterations(1)->Unit(benchmark::kMillisecond);

// The median of one resize step, the window's width moving by a few pixels each time as
// under a dragged edge.
double ResizeStepMs(const std::string& folder, int expected, benchmark::State& state)
{
    auto win = WindowListing(folder);
    if (win->CanvFileList()->ListCount() + 1 != expected) state.SkipWithError("the pane does not hold every entry");
    win->Show();
    std::vector<double> steps;
    for (int i = 0; i < kResizeSteps; ++i) {
        // The new size reaches the controls through their locks before the event.
        auto t0 = Clock::now();
        win->Width = 700 + (i % 8) * 5;
        win->Event_Resizing();
        steps.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    win->Close();
    return Median(steps);
}

void BM_LiveResize(benchmark::State& state)
{
    BenchApp app;
    ResizeStepMs(gFewFolder, kFewEntries, state);   // the first shown window pays for the style's set-up
    const double few = ResizeStepMs(gFewFolder, kFewEntries, state);
    const double many = ResizeStepMs(gFolder, kEntries, state);
    for (auto _ : state) {}
    state.counters["resize_ms_1k"] = few;
    state.counters["resize_ms_100k"] = many;
    state.counters["resize_ratio"] = many / few;
}
BENCHMARK(BM_LiveResize)->Iterations(1)->Unit(benchmark::kMillisecond);

// The median time of recording a visit to a folder not yet in a history of that length.
double VisitMs(int historyLength, benchmark::State& state)
{
    auto win = fw::New<TrovexWND>(false);
    std::vector<fw::Ref<fw::FolderItem>> folders;
    for (int i = 0; i < historyLength; ++i)
        folders.push_back(fw::FolderItem::FromPath(gHistoryRoot + "/" + Numbered("seen", i)));
    TrovexWNDTestAccess::FillHistory(*win, folders);
    std::vector<double> visits;
    for (int i = 0; i < kVisits; ++i) {
        auto fresh = fw::FolderItem::FromPath(gHistoryRoot + "/" + Numbered("new", i));
        auto t0 = Clock::now();
        TrovexWNDTestAccess::Record(*win, fresh);
        visits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    if (TrovexWNDTestAccess::Entries(*win) != historyLength + kVisits) state.SkipWithError("a visit was not recorded");
    win->Close();
    return Median(visits);
}

void BM_RecordVisit(benchmark::State& state)
{
    BenchApp app;
    const double few = VisitMs(kShortHistory, state);
    const double many = VisitMs(kLongHistory, state);
    for (auto _ : state) {}
    state.counters["visit_ms_10"] = few;
    state.counters["visit_ms_10k"] = many;
    state.counters["visit_ratio"] = many / few;
}
BENCHMARK(BM_RecordVisit)->Iterations(1)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    gRoot = std::filesystem::temp_directory_path().string() + "/trovex-browser-bench-" + std::to_string(::getpid());
    return RunViewBenchmarks(
        argc, argv,
        [] {
            UseOwnHome(gRoot);
            Preferences::TestSetup();
            gFolder = gRoot + "/big";
            MakeFiles(gFolder, kEntries);
            gFewFolder = gRoot + "/small";
            MakeFiles(gFewFolder, kFewEntries);
            gHistoryRoot = gRoot + "/visited";
            for (int i = 0; i < kLongHistory; ++i)
                std::filesystem::create_directories(gHistoryRoot + "/" + Numbered("seen", i));
            for (int i = 0; i < kVisits; ++i)
                std::filesystem::create_directories(gHistoryRoot + "/" + Numbered("new", i));
        },
        [] { std::filesystem::remove_all(gRoot); });
}
