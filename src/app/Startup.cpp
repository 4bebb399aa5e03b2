#include "app/Startup.h"

#include <sys/resource.h>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

#include "app/App.h"
#include "app/FileTypes.h"
#include "app/ProjectPictures.h"
#include "app/ToolWindows.h"
#include "browser/BrowserHostImpl.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/gui/QuitSignals.h"
#include "platform/fw/gui/SingleInstance.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/TransportableTrovexWindows.h"

namespace {

// Child-process tests close every window, as a user does, through TROVEX_TEST_CLOSE_WINDOWS:
// the windows that start-up opened close when Open ends.
class AppClosingItsFirstWindows : public App {
public:
    void Event_Open() override
    {
        AppleEventsHeld held(*this);
        App::Event_Open();
        for (int32_t i = fw::WindowCount() - 1; i >= 0; --i)
            if (fw::Ref<fw::Window> w = fw::WindowAt(i)) w->Close();
    }
};

// The start benchmarks time a real start through TROVEX_REPORT_RESTORED_PAINT: once every
// browser window that start-up opens has painted, the program prints "restored <windows>
// painted, cpu <seconds>" (the CPU time of all its threads so far) on its standard output and
// quits. A window counts once its first repaint has ended and been handed to the window
// system; later repaints (its rows listed, say) are not waited for. A window paints while its
// folder is read, which may be before Open returns: the line is printed then, and the quit
// waits for Open's end.
class AppReportingRestoredPaint : public App, public QObject {
public:
    void Event_Open() override
    {
        qApp->installEventFilter(this);
        {
            AppleEventsHeld held(*this);
            App::Event_Open();
        }
        opened_ = true;
        if (reported_) Quit();
        else if (!reporting_) ReportOnceAllPainted();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        // A window being made is not listed among the windows yet: it is known by its widget.
        QWidget* window = static_cast<QWidget*>(watched)->window();
        const fw::Window* w = fw::Window::FromWidget(window);
        if (w && BrowserHost::Get() && BrowserHost::Get()->IsBrowserWindow(*w)) painted_.insert(window);
        ReportOnceAllPainted();
        return false;
    }

private:
    // While Open makes the windows, as many as the start opens must have painted; after it,
    // every browser window there is.
    void ReportOnceAllPainted()
    {
        if (reporting_) return;
        if (!opened_) {
            const int64_t expected = WindowsAtStart();
            if (expected == 0 || static_cast<int64_t>(painted_.size()) < expected) return;
        } else {
            for (int32_t i = 0; i < fw::WindowCount(); ++i) {
                fw::Ref<fw::Window> w = fw::WindowAt(i);
                if (w && w->host() && BrowserHost::Get() && BrowserHost::Get()->IsBrowserWindow(*w) &&
                    !painted_.count(w->host()))
                    return;
            }
        }
        // A repaint draws the whole window and hands it on before it returns to the loop: the
        // loop's next turn comes after the last window's picture was handed on.
        reporting_ = true;
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { Report(); });
    }

    void Report()
    {
        struct rusage ru {};
        ::getrusage(RUSAGE_SELF, &ru);
        const double cpu = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
        std::printf("restored %zu painted, cpu %.6f\n", painted_.size(), cpu);
        std::fflush(stdout);
        reported_ = true;
        if (opened_) Quit();
    }

    bool opened_ = false, reporting_ = false, reported_ = false;
    std::set<QWidget*> painted_;
};

std::unique_ptr<class App> MakeApp()
{
    if (std::getenv("TROVEX_TEST_CLOSE_WINDOWS")) return std::make_unique<AppClosingItsFirstWindows>();
    if (std::getenv("TROVEX_REPORT_RESTORED_PAINT")) return std::make_unique<AppReportingRestoredPaint>();
    return std::make_unique<class App>();
}

}   // namespace

int RunTrovex(BrowserHost* host)
{
    FileTypes::_Initialize();
    int code = 0;
    {
        std::unique_ptr<class App> app = MakeApp();
        // No menu bar lives outside the windows: the last one closing leaves no way in.
        app->QuitWithLastWindow = true;
        _ApplicationAddMenuHandlers();
        // The signals first: one that comes while the instance is claimed still quits cleanly.
        fw::InstallQuitSignals();
        const fw::InstanceClaim claim = fw::SingleInstance::Claim(app->ApplicationIdentifier());
        if (claim != fw::InstanceClaim::Forwarded) {
            InstallProjectPictures();
            BrowserHostImpl browserWindows;
            InstallToolWindowOpeners(browserWindows.openers());
            BrowserHost* const before = BrowserHost::Register(host ? host : &browserWindows);
            code = app->Run();
            // The quit saved the browser windows themselves in the settings store; the store
            // lets go of them now, while the application is whole, not at the process's end.
            PreferenceKeys::AllTrovexSet.Set(fw::New<TransportableTrovexWindows>());
            BrowserHost::Register(before);
            fw::SingleInstance::Release();
        }
        ReleaseProjectSounds();
    }
    FileTypes::Release();
    return code;
}
