// The browser window at scale, in one run. Copy of 100,000 selected entries onto the
// program's clipboard against making their alias records in a plain loop over the same rows
// (goal: at most 2 times, since the copy adds only the selection walk, its yields and the
// existence check of each item).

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

#include "ViewBenchMain.h"
#include "browser/TrovexWND.h"
#include "core/AppShell.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFileLister.h"
#include "fs/FastFolderItem.h"
#include "fs/FileCommands.h"
#include "fs/FileList.h"
#include "platform/fw/runtime/Application.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "prefs/Preferences.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;
constexpr int kEntries = 100000;

class BenchApp : public fw::Application, public AppShell {};

std::string gRoot, gFolder;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void MakeFolder(const std::string& path, int count)
{
    std::filesystem::create_directories(path);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "file_%06d.txt", i);
        int fd = ::open((path + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) ::close(fd);
    }
}

void BM_CopySelection(benchmark::State& state)
{
    BenchApp app;
    auto win = fw::New<TrovexWND>(false);
    auto pane = win->CanvFileList();
    pane->NoUpdate = true;
    pane->DeleteAllFiles();
    FileList entries(fw::FolderItem::FromPath(gFolder), FastFolderItem::kCatalogBitmap);
    for (int32_t i = 0; i < entries.Count(); ++i) pane->AddFile(entries.Item(i), 0);
    pane->NoUpdate = false;
    pane->HasFocus = true;
    pane->SelectAll();
    if (pane->SelCount() != kEntries) state.SkipWithError("the pane does not hold every entry");

    std::vector<double> copy, plain;
    for (int r = 0; r < kRounds; ++r) {
        auto t0 = Clock::now();
        win->ToPasteFiles(false);
        auto t1 = Clock::now();
        std::vector<fw::Ref<pluginkit::MacAliasMBS>> records;
        for (int32_t i = 0; i <= pane->ListCount(); ++i) records.push_back(FileCommands::CreateAliasRecord(pane->GetFileRef(i)));
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(records.data());
        if (MGlobals::ToPaste.Count() != kEntries || records.size() != size_t(kEntries))
            state.SkipWithError("not every entry was taken");
        copy.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        plain.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    for (auto _ : state) {
    }
    MGlobals::ToPaste.Clear();
    win->Close();
    state.counters["copy_ms_100k"] = Median(copy);
    state.counters["records_ms_100k"] = Median(plain);
    state.counters["copy_ratio"] = Median(copy) / Median(plain);
}
BENCHMARK(BM_CopySelection)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    gRoot = std::filesystem::temp_directory_path().string() + "/trovex-browser-bench-" + std::to_string(::getpid());
    return RunViewBenchmarks(
        argc, argv,
        [] {
            // The window reads its settings from a home of its own.
            std::filesystem::create_directories(gRoot + "/home/.config");
            setenv("HOME", (gRoot + "/home").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (gRoot + "/home/.config").c_str(), 1);
            Preferences::TestSetup();
            gFolder = gRoot + "/big";
            MakeFolder(gFolder, kEntries);
        },
        [] { std::filesystem::remove_all(gRoot); });
}
