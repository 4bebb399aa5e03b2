// The batch info changer's run against the bare system call, in one run: Append on 100,000
// files that a file pane lists, against a loop of renameat2 over the same names (goal: ratio
// at most 1.5). Each side renames every file once per round; the rounds alternate. The pane
// is held during the run as the window holds it, then told once; the time it then takes to
// show the new names (its one merge) is reported apart.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <unistd.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchFolders.h"
#include "BenchGoal.h"
#include "ViewBenchMain.h"
#include "host/BrowserHost.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/model/DragPic.h"
#include "fs/FastFolderItem.h"
#include "info/batch/BatchChange.h"

namespace {

constexpr int kFiles = 100000;
constexpr int kRounds = 5;
std::string gRoot;

// The name a row shows, as listed: asking the row for its file would look a stale row up.
std::string RowName(cFileLister& pane, int32_t i)
{
    const fw::Ref<DragPic> row = pane.Item(i);
    const fw::Ref<FastFolderItem> record = row ? row->GetNativeFileRecord() : nullptr;
    return record ? record->Name : std::string();
}

// Whether the pane's rows are exactly `expected`, in its order.
bool Shows(cFileLister& pane, const std::vector<std::string>& expected)
{
    if (pane.ListCount() + 1 != static_cast<int32_t>(expected.size())) return false;
    for (int32_t i = 0; i <= pane.ListCount(); ++i)
        if (RowName(pane, i) != expected[static_cast<size_t>(i)]) return false;
    return true;
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
}

void BM_AppendAgainstRenameat2(benchmark::State& state)
{
    const std::string folder = gRoot + "/batch";
    MakeFiles(folder, kFiles);
    std::vector<double> ours, bare, refresh;
    int round = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r, ++round) {
            auto runOurs = [&] {
                cFileLister pane;
                pane.Width = 1000;
                pane.Height = 700;
                pane.SetView(0);
                pane.SetListColumns();
                pane.ListFolderContents(fw::FolderItem::FromPath(folder));
                BatchChange::Options o;
                o.find = "a";
                o.nameOp = BatchChange::kAppend;
                BatchChange run(o);
                // The names sort as they did with the suffix added.
                std::vector<std::string> expected;
                for (int32_t i = 0; i <= pane.ListCount(); ++i) expected.push_back(RowName(pane, i) + o.find);
                ours.push_back(SecondsOf([&] {
                    run.TakeSnapshot(pane.PaneItems());
                    pane.NoUpdate = true;
                    run.Run();
                }));
                if (!run.Failures().empty()) state.SkipWithError("a rename failed");
                refresh.push_back(SecondsOf([&] {
                    pane.NoUpdate = false;
                    pane.NotifyOfChange();
                    pane.Update();
                    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                    while (!Shows(pane, expected) && std::chrono::steady_clock::now() < giveUp)
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
                }));
                if (!Shows(pane, expected)) state.SkipWithError("the pane does not show the new names");
            };
            auto runBare = [&] {
                const std::vector<std::string> names = Names(folder);
                bare.push_back(SecondsOf([&] {
                    for (const std::string& n : names) {
                        const std::string from = folder + "/" + n;
                        const std::string to = from + "b";
                        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
                            state.SkipWithError("renameat2 failed");
                    }
                }));
            };
            if (round % 2 == 0) {
                runOurs();
                runBare();
            } else {
                runBare();
                runOurs();
            }
        }
    }
    state.counters["batch_s"] = Median(ours);
    state.counters["renameat2_s"] = Median(bare);
    state.counters["pane_refresh_s"] = Median(refresh);
    const double ratio = Median(bare) > 0 ? Median(ours) / Median(bare) : 0;
    state.counters["ratio"] = ratio;
    PrintGoal("Append on 100,000 listed files vs a renameat2 loop", ratio, 1.5);
}
BENCHMARK(BM_AppendAgainstRenameat2)->Iterations(1)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/trovex-batch-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    gRoot = pattern;
    return RunViewBenchmarks(
        argc, argv, [] {}, [] { std::filesystem::remove_all(gRoot); });
}
