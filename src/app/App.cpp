#include "app/App.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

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
#include "platform/pluginkit/TimeZoneMBS.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"

App::App() { MenuBar = Menu(); }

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

// Everything here runs once, when the event loop starts. The saved windows are not reopened
// yet: a window comes from the browser layer whenever none is open at the end.
void App::Event_Open()
{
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
    for (int32_t i = 0; i < fw::WindowCount(); ++i) {
        fw::Ref<fw::Window> w = fw::WindowAt(i);
        if (w && host_->IsBrowserWindow(*w)) return;
    }
    host_->NewBrowserWindow()->Show();
}
