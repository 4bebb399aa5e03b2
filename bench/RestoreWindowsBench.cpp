// A start that restores its saved browser windows: the application object opens as at
// launch (settings read, menus made, every saved window made and shown) with 100 saved
// windows and with 25. Goals: 100 windows in at most 2 s, and at most 5 times the time of
// 25 (the cost grows with the windows, not with their square).

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchFolders.h"
#include "BenchGoal.h"
#include "ViewBenchMain.h"
#include "app/App.h"
#include "app/Menu.h"
#include "browser/BrowserHostImpl.h"
#include "core/WindowManager.h"
#include "platform/fw/gui/Window.h"
#include "prefs/Preferences.h"

namespace {

std::string gBase;

void WriteSavedWindows(int count)
{
    std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TransportableItem><dictionary>"
                    "<item><key>AllTrovexSet</key><TrovexSet>";
    for (int i = 0; i < count; ++i)
        t += "<TrovexWindow><left>" + std::to_string(20 + i % 40 * 10) + "</left><top>" + std::to_string(40 + i % 30 * 10) +
             "</top><width>700</width><height>500</height><FolderWidth>200</FolderWidth>"
             "<Selected_Flavor>1</Selected_Flavor></TrovexWindow>";
    t += "</TrovexSet></item></dictionary></TransportableItem>";
    std::ofstream(gBase + "/config/" + Preferences::FileName(), std::ios::binary) << t;
}

void CloseAll()
{
    for (int32_t i = fw::WindowCount() - 1; i >= 0; --i)
        if (auto w = fw::WindowAt(i)) w->Close();
    QCoreApplication::processEvents();
}

// Seconds from the application's Open to every saved window shown; -1 when some are missing.
double TimeStart(int windows)
{
    WriteSavedWindows(windows);
    WindowManager::ResetForTesting();
    Preferences::ResetForTesting();
    BrowserHostImpl host;
    BrowserHost* const before = BrowserHost::Register(&host);
    auto app = std::make_unique<class App>();
    app->MenuBar = fw::New<class Menu>();
    _ApplicationAddMenuHandlers();
    const double s = SecondsOf([&] {
        fw::Guarded([&] { app->Event_Open(); });
        QCoreApplication::processEvents();
    });
    const int32_t shown = fw::WindowCount();
    CloseAll();
    app.reset();
    BrowserHost::Register(before);
    Preferences::ResetForTesting();
    return shown >= windows ? s : -1;
}

void BM_RestoreSavedWindows(benchmark::State& state)
{
    std::vector<double> many, few;
    bool manyFirst = true;
    for (auto _ : state) {
        // The order turns each round: a start made after another reuses the memory that one
        // gave back, which here costs far less than fresh memory.
        double a = 0, b = 0;
        if (manyFirst) {
            a = TimeStart(100);
            b = TimeStart(25);
        } else {
            b = TimeStart(25);
            a = TimeStart(100);
        }
        manyFirst = !manyFirst;
        if (a < 0 || b < 0) state.SkipWithError("not every saved window opened");
        many.push_back(a);
        few.push_back(b);
        state.SetIterationTime(a);
    }
    const double m = Median(many), f = Median(few);
    state.counters["windows_100_s"] = m;
    state.counters["windows_25_s"] = f;
    PrintGoal("start restoring 100 saved windows", m, 2.0, "s");
    PrintGoal("start restoring 100 vs 25 saved windows", f > 0 ? m / f : 0, 5);
}
BENCHMARK(BM_RestoreSavedWindows)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    char tmpl[] = "/tmp/trovex-restorebench-XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    gBase = tmpl;
    for (const char* sub : {"home", "config", "data"}) std::filesystem::create_directories(gBase + "/" + sub);
    for (int i = 0; i < 10; ++i) std::ofstream(gBase + "/home/file" + std::to_string(i) + ".txt") << i;
    setenv("HOME", (gBase + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (gBase + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (gBase + "/data").c_str(), 1);
    const int rc = RunViewBenchmarks(argc, argv, [] {}, [] {});
    std::error_code ec;
    std::filesystem::remove_all(gBase, ec);
    return rc;
}
