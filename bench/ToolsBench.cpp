// The tool windows' bulk paths grow with their input, not faster, measured in one run: a drop
// of 10,000 items on a file bank and on the delete window's list against the same for 1,000
// (goal: ratio at most 12 each, so no look-up is quadratic), and saving a 100,000-item file
// list with every column against a 10,000-item one (goal: ratio at most 12).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchFolders.h"
#include "BenchGoal.h"
#include "ViewBenchMain.h"
#include "extras/delete/DeleteWND.h"
#include "platform/fw/files/FolderItem.h"
#include "tools/filelist/FileListWriter.h"
#include "tools/stacks/cFileStacks.h"

namespace {

std::string gRoot;

std::vector<fw::Ref<fw::FolderItem>> Items(const std::string& folder, int count)
{
    std::vector<fw::Ref<fw::FolderItem>> items;
    for (int i = 0; i < count; ++i)
        items.push_back(fw::FolderItem::FromPath(folder + "/" + Numbered("file", i) + ".txt"));
    return items;
}

double BankDrop(const std::vector<fw::Ref<fw::FolderItem>>& items)
{
    auto bank = fw::New<cFileStacks>();
    return SecondsOf([&] { bank->AddFiles(items); });
}

double ListDrop(const std::vector<fw::Ref<fw::FolderItem>>& items)
{
    fw::Array<fw::Ref<fw::FolderItem>> array;
    for (const auto& item : items) array.Append(item);
    fw::Ref<DeleteWND> w = DeleteWND::Instance();
    const double s = SecondsOf([&] { w->AddItems(array); });
    w->Close();
    return s;
}

double Save(const std::vector<fw::Ref<fw::FolderItem>>& items)
{
    FileListWriter writer;
    writer.columns.fill(true);
    auto target = fw::FolderItem::FromPath(gRoot + "/list.txt");
    return SecondsOf([&] { writer.Write(target, items); });
}

void BM_ToolsGrowLinearly(benchmark::State& state)
{
    MakeFiles(gRoot + "/small", 1000);
    MakeFiles(gRoot + "/large", 10000);
    MakeFiles(gRoot + "/huge", 100000);
    const auto small = Items(gRoot + "/small", 1000);
    const auto large = Items(gRoot + "/large", 10000);
    const auto huge = Items(gRoot + "/huge", 100000);
    std::vector<double> bank1k, bank10k, list1k, list10k, save10k, save100k;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            bank1k.push_back(BankDrop(small));
            bank10k.push_back(BankDrop(large));
            list1k.push_back(ListDrop(small));
            list10k.push_back(ListDrop(large));
        }
        save10k.push_back(Save(large));
        save100k.push_back(Save(huge));
    }
    const double bankRatio = Median(bank10k) / Median(bank1k);
    const double listRatio = Median(list10k) / Median(list1k);
    const double saveRatio = Median(save100k) / Median(save10k);
    state.counters["bank_ratio"] = bankRatio;
    state.counters["list_ratio"] = listRatio;
    state.counters["save_ratio"] = saveRatio;
    PrintGoal("drop of 10,000 items on a bank vs 1,000", bankRatio, 12);
    PrintGoal("drop of 10,000 items on the delete list vs 1,000", listRatio, 12);
    PrintGoal("saving 100,000 items with all columns vs 10,000", saveRatio, 12);
}
BENCHMARK(BM_ToolsGrowLinearly)->Iterations(1)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/trovex-tools-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    gRoot = pattern;
    // The settings the lists read come from a folder of the bench's own.
    std::filesystem::create_directories(gRoot + "/config");
    setenv("XDG_CONFIG_HOME", (gRoot + "/config").c_str(), 1);
    return RunViewBenchmarks(
        argc, argv, [] {}, [] { std::filesystem::remove_all(gRoot); });
}
