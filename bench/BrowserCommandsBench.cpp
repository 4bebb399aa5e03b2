// The browser window's commands at scale, in one run, two ratios:
// - 10,000 new subfolders reported by the file pane while the folder tree shows 10,000 rows
//   against 1,000 into 1,000 (goal: at most 12 times, so each report costs about the same
//   whatever the tree's length);
// - Move To Trash of 10,000 selected files against a bare loop of the file layer's
//   MoveFileToTrash over as many (goal: at most 1.3 times), under a temporary home.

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
#include "BenchGoal.h"
#include "BenchWindow.h"
#include "ViewBenchMain.h"
#include "browser/TrovexWND.h"
#include "core/AppShell.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FastFolderItem.h"
#include "fs/FileCommands.h"
#include "fs/FileCommandsMove.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Application.h"
#include "prefs/Preferences.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 3;
constexpr int kMany = 10000;
constexpr int kFew = 1000;

std::string gRoot;
int gRound = 0;

// The time of reporting `count` new subfolders of a folder whose open tree row already shows
// `count` subfolders; the new names fall between the old ones, as a pane's listing meets them.
double ReportNewFoldersMs(int count, benchmark::State& state)
{
    const std::string folder = gRoot + "/tree" + std::to_string(count) + "_" + std::to_string(gRound++);
    for (int i = 0; i < count; ++i) std::filesystem::create_directories(folder + "/" + Numbered("old", i));
    auto win = fw::New<TrovexWND>(false);
    auto tree = win->List1();
    tree->NoUpdate = true;
    tree->DeleteAllFiles();
    tree->AddFile(fw::New<FastFolderItem>(fw::FolderItem::FromPath(folder)), 1);
    tree->Expanded(0, true);
    tree->NoUpdate = false;
    // The tree reads an opened row on a worker; the reports are timed once its rows are in.
    WaitFor([&] { return !tree->Reading(); }, 60000);
    if (tree->ListCount() != count) {
        state.SkipWithError("the tree does not show every subfolder");
        win->Close();
        return kNoFigure;
    }
    std::vector<fw::Ref<fw::FolderItem>> added;
    for (int i = 0; i < count; ++i) {
        const std::string path = folder + "/" + Numbered("old", i) + "a";
        std::filesystem::create_directory(path);
        added.push_back(fw::FolderItem::FromPath(path));
    }
    const auto parent = fw::FolderItem::FromPath(folder);
    auto pane = win->CanvFileList();
    auto t0 = Clock::now();
    for (const auto& a : added) pane->NewDirectoryAdded(parent, a);
    // Until the tree shows them: a report may hand its read to a worker.
    const bool shown = WaitFor([&] { return !tree->Reading() && tree->ListCount() == 2 * count; }, 60000);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (!shown) state.SkipWithError("a reported subfolder got no tree row");
    const bool complete = shown && tree->ListCount() == 2 * count;
    win->Close();
    std::filesystem::remove_all(folder);
    return complete ? ms : kNoFigure;
}

void BM_NewSubfoldersReported(benchmark::State& state)
{
    BenchApp app;
    std::vector<double> few, many;
    for (int r = 0; r < kRounds; ++r) {
        few.push_back(ReportNewFoldersMs(kFew, state));
        many.push_back(ReportNewFoldersMs(kMany, state));
    }
    for (auto _ : state) {}
    state.counters["report_ms_1k_into_1k"] = Median(few);
    state.counters["report_ms_10k_into_10k"] = Median(many);
    state.counters["report_ratio"] = Median(many) / Median(few);
    PrintGoal("10k subfolders reported into 10k tree rows / 1k into 1k", Median(many) / Median(few), 12);
}
BENCHMARK(BM_NewSubfoldersReported)->Iterations(1)->Unit(benchmark::kMillisecond);

// Answers any question a command asks with its default button, so nothing waits for a person.
struct QuietDialogs {
    QuietDialogs()
    {
        old = fw::SetDialogAnswererForTesting([](const fw::DialogRequest&) { return fw::DialogAnswer{}; });
    }
    ~QuietDialogs() { fw::SetDialogAnswererForTesting(old); }
    fw::DialogAnswerer old;
};

void BM_MoveToTrash(benchmark::State& state)
{
    BenchApp app;
    QuietDialogs dialogs;
    std::vector<double> command, bare;
    for (int r = 0; r < kRounds; ++r) {
        const std::string selected = gRoot + "/home/selected" + std::to_string(r);
        const std::string looped = gRoot + "/home/looped" + std::to_string(r);
        MakeFiles(selected, kMany);
        MakeFiles(looped, kMany);

        auto win = fw::New<TrovexWND>(false);
        auto pane = win->CanvFileList();
        pane->ListFolderContents(fw::FolderItem::FromPath(selected));
        pane->HasFocus = true;
        win->List1()->HasFocus = false;
        pane->SelectAll();
        if (pane->SelCount() != kMany) state.SkipWithError("the pane does not hold every file");
        auto t0 = Clock::now();
        win->_FileMoveToTrash_Action();
        command.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        win->Close();
        if (!std::filesystem::is_empty(selected)) state.SkipWithError("Move To Trash left files behind");
        // Both start from an empty Trash, so neither pays for the other's names.
        std::filesystem::remove_all(gRoot + "/home/.local/share/Trash");

        std::vector<fw::Ref<fw::FolderItem>> items;
        for (int i = 0; i < kMany; ++i)
            items.push_back(fw::FolderItem::FromPath(looped + "/" + Numbered("file", i) + ".txt"));
        t0 = Clock::now();
        for (const auto& item : items) FileCommands::MoveFileToTrash(item);
        bare.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        std::filesystem::remove_all(gRoot + "/home/.local/share/Trash");
    }
    for (auto _ : state) {}
    state.counters["trash_command_ms_10k"] = Median(command);
    state.counters["trash_loop_ms_10k"] = Median(bare);
    state.counters["trash_ratio"] = Median(command) / Median(bare);
    PrintGoal("Move To Trash of 10k selected files / a loop of MoveFileToTrash", Median(command) / Median(bare), 1.3);
}
BENCHMARK(BM_MoveToTrash)->Iterations(1)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    gRoot = std::filesystem::temp_directory_path().string() + "/trovex-commands-bench-" + std::to_string(::getpid());
    return RunViewBenchmarks(
        argc, argv,
        [] {
            // Settings and the Trash live in a home of the bench's own.
            std::filesystem::create_directories(gRoot + "/home/.config");
            std::filesystem::create_directories(gRoot + "/home/.local/share");
            setenv("HOME", (gRoot + "/home").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (gRoot + "/home/.config").c_str(), 1);
            setenv("XDG_DATA_HOME", (gRoot + "/home/.local/share").c_str(), 1);
            Preferences::TestSetup();
        },
        [] { std::filesystem::remove_all(gRoot); });
}
