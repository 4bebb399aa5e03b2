#pragma once

#include <functional>

#include "fs/FileCommands.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/MemoryBlock.h"
#include "platform/fw/values/Ref.h"

namespace fw {
class Window;
}

// The proxy icon in a window's title bar. Both routines do nothing when the system does
// not report its Window Manager ("wind").
namespace ProxyIcon {

// True shows the proxy icon enabled (window not modified), False dimmed (modified).
void SetProxyState(fw::Window& window, bool state);

namespace detail {
// ProxyFromFile with the file's specification made by `makeSpec`, which runs only when
// the Window Manager answers.
void ProxyFromSpec(fw::Window& window, const std::function<fw::Ref<fw::MemoryBlock>()>& makeSpec);
}  // namespace detail

// Gives the window the proxy icon of the file and marks it not modified. Defined here so
// that only the callers, which sit above the file system layer, link against it.
inline void ProxyFromFile(fw::Window& window, const fw::Ref<fw::FolderItem>& file)
{
    detail::ProxyFromSpec(window, [&file] { return FileCommands::CreateFSSpec(file); });
}

}  // namespace ProxyIcon
