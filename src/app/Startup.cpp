#include "app/Startup.h"

#include <sys/resource.h>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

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

// The restore benchmark times a real start through TROVEX_REPORT_RESTORED_PAINT: once every
// browser window that start-up opened has painted, the program prints "restored <windows>
// painted, cpu <seconds>" (the CPU time of all its threads so far) on its standard output and
// quits. A window counts once its first repaint has ended and been handed to the window
// system; later repaints (its rows listed, say) are not waited for.
class AppReportingRestoredPaint : public App, public QObject {
public:
    void Event_Open() override
    {
        // Open shows each window and lets the loop run: some paint before it returns.
        qApp->installEventFilter(this);
        {
            AppleEventsHeld held(*this);
            App::Event_Open();
        }
        opened_ = true;
        for (int32_t i = 0; i < fw::WindowCount(); ++i) {
            fw::Ref<fw::Window> w = fw::WindowAt(i);
            if (w && w->host() && BrowserHost::Get() && BrowserHost::Get()->IsBrowserWindow(*w) &&
                !painted_.count(w->host()))
                waiting_.insert(w->host());
        }
        if (waiting_.empty()) ReportSoon();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (!opened_) painted_.insert(window);
        else if (waiting_.erase(window) && waiting_.empty()) ReportSoon();
        return false;
    }

private:
    // A repaint draws the whole window and hands it on before it returns to the loop: the
    // loop's next turn comes after the last window's picture was handed on.
    void ReportSoon()
    {
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { Report(); });
    }

    void Report()
    {
        struct rusage ru {};
        ::getrusage(RUSAGE_SELF, &ru);
        const double cpu = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
        std::printf("restored %d painted, cpu %.6f\n", fw::WindowCount(), cpu);
        std::fflush(stdout);
        Quit();
    }

    bool opened_ = false;
    std::set<QWidget*> painted_, waiting_;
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
