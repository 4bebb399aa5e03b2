#include "app/Startup.h"

#include <sys/resource.h>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/App.h"
#include "app/FileTypes.h"
#include "app/ProjectPictures.h"
#include "app/ToolWindows.h"
#include "browser/BrowserHostImpl.h"
#include "browser/TrovexWND.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/gui/QuitSignals.h"
#include "platform/fw/gui/SingleInstance.h"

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
// browser window that start-up opened shows its folder's rows and its tree (the pane's listing
// and the tree's opening down to the folder read, and all they drew painted on the screen),
// the program prints "restored <windows> drawn, cpu <seconds>" (the CPU time of all its threads
// so far) on its standard output and quits. Reads of changes that other programs make
// meanwhile (in a busy /tmp, say) are not waited for.
class AppReportingRestoredDrawing : public App, public QObject {
public:
    void Event_Open() override
    {
        {
            AppleEventsHeld held(*this);
            App::Event_Open();
        }
        for (int32_t i = 0; i < fw::WindowCount(); ++i)
            if (const auto w = std::dynamic_pointer_cast<TrovexWND>(fw::WindowAt(i).shared())) waiting_.push_back(w);
        // Rows come in on workers and are painted by the loop: each turn of it may end a wait.
        timer_ = new QTimer(this);
        QObject::connect(timer_, &QTimer::timeout, this, [this] { Check(); });
        timer_->start(kCheckMs);
        Check();
    }

private:
    static constexpr int kCheckMs = 5;

    static bool Drawn(TrovexWND& w)
    {
        const fw::Ref<cFolderLister> tree = w.List1();
        const fw::Ref<cFileLister> pane = w.CanvFileList();
        // A window that lost its views (closed) is not waited for.
        if (!tree || !pane) return true;
        return pane->ListingNumber() > 0 && !pane->Reading() && !tree->ReadingUpTo(0) && tree->ShowsItsDrawing() &&
               pane->ShowsItsDrawing();
    }

    void Check()
    {
        std::erase_if(waiting_, [](const std::weak_ptr<TrovexWND>& weak) {
            const auto w = weak.lock();
            return !w || Drawn(*w);
        });
        if (!waiting_.empty()) return;
        timer_->stop();
        // Painted is not yet handed on: the loop's next turn comes after the last window's
        // picture went to the window system.
        QTimer::singleShot(0, this, [this] { Report(); });
    }

    void Report()
    {
        struct rusage ru {};
        ::getrusage(RUSAGE_SELF, &ru);
        const double cpu = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
        std::printf("restored %d drawn, cpu %.6f\n", fw::WindowCount(), cpu);
        std::fflush(stdout);
        Quit();
    }

    std::vector<std::weak_ptr<TrovexWND>> waiting_;
    QTimer* timer_ = nullptr;
};

std::unique_ptr<class App> MakeApp()
{
    if (std::getenv("TROVEX_TEST_CLOSE_WINDOWS")) return std::make_unique<AppClosingItsFirstWindows>();
    if (std::getenv("TROVEX_REPORT_RESTORED_PAINT")) return std::make_unique<AppReportingRestoredDrawing>();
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
            BrowserHost::Register(before);
            fw::SingleInstance::Release();
        }
        ReleaseProjectSounds();
    }
    FileTypes::Release();
    return code;
}
