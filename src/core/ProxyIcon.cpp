/*
 * Sets a window's proxy icon and modified mark through Carbon, after asking Gestalt whether the
 * Window Manager is there; ProxyFromSpec feeds the path from ProxyPathOfSpec to ProxyFromPath,
 * which ends in SetProxyState.
 */
#include "core/ProxyIcon.h"

#include "platform/carbon/Gestalt.h"
#include "platform/carbon/WindowServices.h"
#include "platform/fw/gui/Window.h"

namespace ProxyIcon {

namespace {
bool WindowManagerAnswers()
{
    int32_t response = 0;
    return carbon::SystemGestalt("wind", response);
}
}   // namespace

void SetProxyState(fw::Window& window, bool state)
{
    if (!WindowManagerAnswers()) return;
    carbon::SetWindowModified(window.Handle(), !state);
}

namespace detail {
void ProxyFromSpec(fw::Window& window, const std::function<fw::Ref<fw::MemoryBlock>()>& makeSpec)
{
    if (!WindowManagerAnswers()) return;
    ProxyFromPath(window, ProxyPathOfSpec(makeSpec()));
}

std::string ProxyPathOfSpec(const fw::Ref<fw::MemoryBlock>& spec)
{
    std::string path;
    // The size test comes before the cast, so a nil or short block is never read as an FSSpec.
    if (!spec || spec->Size() < static_cast<int64_t>(sizeof(carbon::FSSpec)) ||
        carbon::FSSpecProxyPath(reinterpret_cast<const carbon::FSSpec*>(spec->Data()), path) != carbon::noErr)
        return {};
    return path;
}

void ProxyFromPath(fw::Window& window, const std::string& path)
{
    if (!WindowManagerAnswers()) return;
    // An empty path leaves the window's proxy as it was, yet the state below is still set.
    if (!path.empty()) carbon::SetWindowProxyPath(window.Handle(), path);
    SetProxyState(window, true);
}
}   // namespace detail

}   // namespace ProxyIcon
