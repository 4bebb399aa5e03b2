#include "app/Startup.h"

#include <cstdlib>

#include "app/App.h"
#include "app/BrowserWindows.h"
#include "app/FileTypes.h"
#include "app/ProjectPictures.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/runtime/QuitSignals.h"
#include "platform/fw/runtime/SingleInstance.h"
#include "platform/fw/runtime/Timer.h"

int RunTrovex(BrowserWindowHost* windows)
{
    FileTypes::_Initialize();
    int code = 0;
    {
        class App app;
        _ApplicationAddMenuHandlers();
        // The signals first: one that comes while the instance is claimed still quits cleanly.
        fw::InstallQuitSignals();
        const fw::InstanceClaim claim = fw::SingleInstance::Claim(app.ApplicationIdentifier());
        if (claim != fw::InstanceClaim::Forwarded) {
            InstallProjectPictures();
            BrowserWindows browserWindows;
            app.SetBrowserWindowHost(windows ? windows : &browserWindows);
            fw::Timer closeWindows(fw::Timer::ModeOff, 1);
            if (std::getenv("TROVEX_TEST_CLOSE_WINDOWS")) {
                // Child-process tests reach a running program without windows this way, as a
                // user does by closing them all.
                closeWindows.Action = [] {
                    for (int32_t i = fw::WindowCount() - 1; i >= 0; --i)
                        if (fw::Ref<fw::Window> w = fw::WindowAt(i)) w->Close();
                };
                closeWindows.Mode = fw::Timer::ModeSingle;
            }
            code = app.Run();
            app.SetBrowserWindowHost(nullptr);
            fw::SingleInstance::Release();
        }
        ReleaseProjectSounds();
    }
    FileTypes::Release();
    return code;
}
