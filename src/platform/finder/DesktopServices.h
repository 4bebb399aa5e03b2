#pragma once

// What the Finder did for the program, on a freedesktop desktop: showing folders and items
// in the file manager (org.freedesktop.FileManager1, else the desktop's URL opener) and
// restarting, shutting down or suspending (org.freedesktop.login1).

#include <functional>
#include <string>
#include <vector>

namespace finder {

// The file manager's D-Bus calls. Every call answers whether it was delivered.
struct FileManagerBus {
    std::function<bool(const std::string& method, const std::vector<std::string>& uris)> call;
};
// Test seam; an empty value restores the session bus. Answers the previous one. The fallback
// goes through the framework's one URL opener (fw::ShowURL, swapped by fw::SetURLOpener).
FileManagerBus SetFileManagerBus(FileManagerBus bus);

std::string FileUrl(const std::string& path);   // file:// URL, bytes percent-encoded

// ShowFolders / ShowItems; a failed call falls back to opening the folder (the item's parent
// for ShowItems) with the URL opener. False when neither worked. ShowItemProperties
// (ShowItemInfo) has no fallback: False when the file manager did not take the call.
bool ShowFolder(const std::string& path);
bool RevealItem(const std::string& path);
bool ShowItemInfo(const std::string& path);
// Brings the file manager forward: nothing to do on this desktop; always True.
bool ActivateFileManager();

// org.freedesktop.login1.Manager Reboot / PowerOff / Suspend (interactive=true).
enum class PowerAction { Reboot, PowerOff, Suspend };
using PowerBus = std::function<bool(PowerAction)>;
PowerBus SetPowerBus(PowerBus bus);
bool RequestPower(PowerAction action);

}   // namespace finder
