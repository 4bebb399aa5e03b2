#pragma once

#include <functional>
#include <string>

#include "platform/fw/values/MemoryBlock.h"
#include "platform/fw/values/Ref.h"

namespace fw {
class Window;
}

// The proxy icon in a window's title bar. The routines do nothing when the system does
// not report its Window Manager ("wind"). ProxyFromFile, which makes the file's
// specification, is in fs/ProxyIconFile.h.
namespace ProxyIcon {

// True shows the proxy icon enabled (window not modified), False dimmed (modified).
void SetProxyState(fw::Window& window, bool state);

namespace detail {
// ProxyFromFile with the file's specification made by `makeSpec`, which runs only when
// the Window Manager answers.
void ProxyFromSpec(fw::Window& window, const std::function<fw::Ref<fw::MemoryBlock>()>& makeSpec);
// The path of the item the FSSpec names, as ProxyFromSpec finds it: read from the disk,
// on any thread (a worker); "" when it names none.
std::string ProxyPathOfSpec(const fw::Ref<fw::MemoryBlock>& spec);
// ProxyFromSpec with that path, read beforehand: reads nothing from the disk.
void ProxyFromPath(fw::Window& window, const std::string& path);
}   // namespace detail

}   // namespace ProxyIcon
