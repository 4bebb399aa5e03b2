#pragma once

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"

namespace fw {
class Window;
}

// The part of ProxyIcon (core/ProxyIcon.h) that names a file: it needs the file's
// Carbon specification, which this layer makes.
namespace ProxyIcon {

// Gives the window the proxy icon of the file and marks it not modified; nothing when the
// system does not report its Window Manager.
void ProxyFromFile(fw::Window& window, const fw::Ref<fw::FolderItem>& file);

}   // namespace ProxyIcon
