// Loading a settings document of about 1 MB (saved windows, themes, filter sets and plain
// values, the parts whose children are read by index) the way the program does at start:
// the file read, parsed and decoded into values. Goal: at most 0.5 s. A document of a
// quarter of the size is timed too, so that growth much faster than the size shows.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchFolders.h"
#include "BenchGoal.h"
#include "ViewBenchMain.h"
#include "platform/fw/values/Base64.h"
#include "prefs/Preferences.h"
#include "prefs/TransportManager.h"

namespace {

std::string gConfig;

// A document of `windows` saved windows, as many themes and filter sets a tenth as many,
// and as many plain values again.
std::string SettingsText(int windows)
{
    std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TransportableItem><dictionary>";
    t += "<item><key>AllTrovexSet</key><TrovexSet>";
    const std::string reference = fw::EncodeBase64(std::string(180, 'r'), 76);
    for (int i = 0; i < windows; ++i) {
        t += "<TrovexWindow><left>" + std::to_string(i) +
             "</left><top>40</top><width>800</width><height>600</height>"
             "<FolderWidth>220</FolderWidth><Links_Size>32</Links_Size><ActiveTab>0</ActiveTab><Tabs>";
        for (int k = 0; k < 3; ++k)
            t += "<tab" + std::to_string(k) + ">" + reference + "</tab" + std::to_string(k) + ">";
        t += "</Tabs><Selected_Flavor>1</Selected_Flavor></TrovexWindow>";
    }
    t += "</TrovexSet></item><item><key>Themes</key><All_Themes>";
    for (int i = 0; i < windows; ++i) {
        t += "<array><string>Theme " + std::to_string(i) + "</string>";
        for (int k = 0; k < 8; ++k) t += "<integer>" + std::to_string(i * 8 + k) + "</integer>";
        t += "</array>";
    }
    t += "</All_Themes></item>";
    for (int i = 0; i < windows; ++i)
        t += "<item><key>value" + std::to_string(i) + "</key><string>/home/user/folder " + std::to_string(i) +
             "</string></item>";
    t += "</dictionary></TransportableItem>";
    return t;
}

// Seconds of one load of a document written with `windows` windows; its size in `bytes`.
double TimeLoad(int windows, size_t& bytes)
{
    const std::string text = SettingsText(windows);
    bytes = text.size();
    std::ofstream(gConfig + "/" + Preferences::FileName(), std::ios::binary) << text;
    TransportManager::TrovexWindowSets.Redim(-1);
    const double s = SecondsOf([] { Preferences::Load(); });
    if (TransportManager::TrovexWindowSets.Count() != windows) return -1;
    return s;
}

void BM_LoadSettings(benchmark::State& state)
{
    // About 1 MB and about 256 KB.
    constexpr int kLarge = 800, kSmall = kLarge / 4;
    std::vector<double> large, small;
    size_t largeBytes = 0, smallBytes = 0;
    for (auto _ : state) {
        const double a = TimeLoad(kLarge, largeBytes), b = TimeLoad(kSmall, smallBytes);
        if (a < 0 || b < 0) state.SkipWithError("the saved windows were not all read");
        large.push_back(a);
        small.push_back(b);
        state.SetIterationTime(a);
    }
    const double l = Median(large), s = Median(small);
    state.counters["document_KB"] = largeBytes / 1024.0;
    state.counters["load_s"] = l;
    state.counters["quarter_load_s"] = s;
    PrintGoal("settings load, " + std::to_string(largeBytes / 1024) + " KB document", l, 0.5, "s");
    std::printf("     a quarter of the size: %.3f s\n", s);
}
BENCHMARK(BM_LoadSettings)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    char tmpl[] = "/tmp/trovex-settingsbench-XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    gConfig = tmpl;
    setenv("XDG_CONFIG_HOME", tmpl, 1);
    const int rc = RunViewBenchmarks(
        argc, argv, [] {}, [] {});
    std::error_code ec;
    std::filesystem::remove_all(gConfig, ec);
    return rc;
}
