#include "app/App.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "app/DesktopKeys.h"
#include "app/Menu.h"
#include "cf/Resources.h"
#include "core/Appearance.h"
#include "core/CarbonModule.h"
#include "core/MGlobals.h"
#include "core/MenuAccessors.h"
#include "core/ToolBoxRoutines.h"
#include "fs/QuickLookPreview.h"
#include "platform/fw/files/ResourceFork.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/pluginkit/TimeZoneMBS.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "prefs/TransportManager.h"
#include "prefs/TransportableTrovexWindows.h"

App::App()
{
    MenuBar = Menu();
    fw::SetCommandKeys(DesktopKeys());
    deferredTimer_.Action = [this] { DeliverDeferredEvents(); };
}

App::~App() = default;

class App& App()
{
    auto* app = dynamic_cast<class App*>(&fw::App());
    if (!app) throw fw::NilObjectException("The application object is not an App");
    return *app;
}

namespace {

std::string ClassName(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

// Until the issue reporter exists, one plain alert names what failed; the program runs on.
bool App::Event_UnhandledException(fw::RuntimeException& error)
{
    std::string text = ClassName(typeid(error)) + "\r" + error.Message;
    if (!error.Trail.empty()) text += error.Trail;
    text += "\rUnknown Source";
    fw::MsgBox(text);
    return true;
}

// Everything here runs once, when the event loop starts. Nothing is caught: a failure ends
// Open where it happens and reaches Event_UnhandledException, and the program runs on with
// the windows opened so far.
void App::Event_Open()
{
    AppleEventsHeld held(*this);

    CarbonModule::SetAquaVar();
    if (CarbonModule::IsAquaPresent())
        if (fw::Ref<fw::MenuItem> find = FileFind()) find->Close();

    fw::Ref<fw::ResourceFork> resources = ResourceFork();
    MGlobals::pEjectVolume = resources ? resources->GetPicture(252) : nullptr;
    if (MGlobals::pEjectVolume) {
        if (fw::Ref<fw::Picture> mask = resources->GetPicture(253))
            MGlobals::pEjectVolume->Mask(true)->Graphics()->DrawPicture(mask, 0, 0);
    }

    MGlobals::QL = fw::Ref<QuickLookPreview>(std::make_shared<QuickLookPreview>());
    if (!MGlobals::QL->IsQuickLooksupported()) MGlobals::QL = nullptr;

    Appearance::DisclosuredOpened = Resources::GetPNGPicture("DirArrowOpened.png");
    Appearance::DisclosureClosed = Resources::GetPNGPicture("DirArrow.png");

    Preferences::Load();
    PreferenceKeys::LoadStartupSettings();
    MGlobals::TimeZoneOffset = pluginkit::TimeZoneMBS().GmtDeltaTotalseconds();
    CarbonModule::SetMenus();
    ToolBoxRoutines::TBGetDblTime();
    // The silent update check waits for its own window and sends nothing yet.

    if (!host_) return;
    // The set lists the windows front first: showing the last one first puts the window that
    // was in front at quit in front again.
    const fw::Array<fw::Ref<fw::XmlNode>>& saved = TransportManager::TrovexWindowSets;
    for (int64_t n = saved.Ubound(); n >= 0; --n) {
        host_->RestoreBrowserWindow(saved[n])->Show();
        fw::YieldToEventLoop();
    }

    fw::Ref<fw::Window> taken;
    for (int32_t i = 0; i < fw::WindowCount() && !taken; ++i) {
        fw::Ref<fw::Window> w = fw::WindowAt(i);
        if (w && host_->IsBrowserWindow(*w)) taken = w;
        else fw::YieldToEventLoop();
    }
    if (!taken) {
        taken = host_->NewBrowserWindow();
        taken->Show();
    }

    const int32_t theme = PreferenceKeys::SelectedThemeAtStartUp();
    if (theme >= 0) host_->SetTheme(*taken, theme, true);
}

App::AppleEventsHeld::AppleEventsHeld(class App& app) : app_(app) { ++app_.eventsHeld_; }

App::AppleEventsHeld::~AppleEventsHeld()
{
    if (--app_.eventsHeld_ == 0 && !app_.deferred_.empty()) app_.deferredTimer_.Mode = fw::Timer::ModeSingle;
}

// The browser windows, front first, become the set the next start reopens; then the whole
// store is written. The quit always goes on: a store that cannot be written keeps the
// document of the last run as it was.
bool App::Event_CancelClose()
{
    auto windows = std::make_shared<TransportableTrovexWindows::WindowArray>();
    if (host_) {
        for (int32_t i = 0; i < fw::WindowCount(); ++i) {
            fw::Ref<fw::Window> w = fw::WindowAt(i);
            if (w && host_->IsBrowserWindow(*w)) {
                // What each window leaves behind when it closes is stored now, in the order the
                // windows close (front first), so the save below writes it.
                host_->StoreClosingSettings(*w);
                windows->Append(host_->SavedState(w));
            }
            fw::YieldToEventLoop();
        }
    }
    PreferenceKeys::AllTrovexSet.Set(fw::New<TransportableTrovexWindows>(windows));
    // A failure while the windows are written is reported, and the quit goes on: a program that
    // cannot save its windows must still be able to end.
    try {
        Preferences::Save();
    } catch (fw::RuntimeException& e) {
        Event_UnhandledException(e);
    }
    return false;
}
