#include "app/App.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "app/Menu.h"
#include "platform/fw/gui/Dialogs.h"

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
