#include "app/Startup.h"

#include <cstdlib>
#include <memory>

#include "app/App.h"
#include "app/FileTypes.h"
#include "app/ProjectPictures.h"
#include "app/ToolWindows.h"
#include "browser/BrowserHostImpl.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/runtime/QuitSignals.h"
#include "platform/fw/runtime/SingleInstance.h"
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

}  // namespace

int RunTrovex(BrowserHost* host)
{
    FileTypes::_Initialize();
    int code = 0;
    {
        std::unique_ptr<class App> app = std::getenv("TROVEX_TEST_CLOSE_WINDOWS")
                                             ? std::make_unique<AppClosingItsFirstWindows>()
                                             : std::make_unique<class App>();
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
