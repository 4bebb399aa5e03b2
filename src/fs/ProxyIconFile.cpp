/*
 * Passes the Carbon specification as a function, made only when the core part calls it.
 */
#include "fs/ProxyIconFile.h"

#include "core/ProxyIcon.h"
#include "fs/FileCommands.h"

namespace ProxyIcon {

void ProxyFromFile(fw::Window& window, const fw::Ref<fw::FolderItem>& file)
{
    detail::ProxyFromSpec(window, [&file] { return FileCommands::CreateFSSpec(file); });
}

}   // namespace ProxyIcon
