#pragma once

#include "platform/fw/runtime/AppleEvent.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"

// The jobs the program hands to the desktop's file manager and session services. Each
// answers whether the request was carried out; callers show a failure with
// MGlobals::CheckAESent.
namespace AppleEventMaster {

bool AE_DoEmptyTrash();
bool AE_DoRestartComputer();
bool AE_DoShutDownComputer();
bool AE_DoSleepComputer();
void ActivateFinder();
bool AE_DoOpenFolder(const fw::Ref<fw::FolderItem>& folder);
bool AE_DoRevealFile(const fw::Ref<fw::FolderItem>& item);
// The same for an item whose presence was looked at already (on a worker): they read nothing.
bool AE_DoOpenFolder(const fw::Ref<fw::FolderItem>& folder, bool there);
bool AE_DoRevealFile(const fw::Ref<fw::FolderItem>& item, bool there);
// Copy and move into destinationFolder under the item's own name; False when an argument is
// missing, the name is taken there (nothing is replaced) or the operation failed.
bool AE_DoCopyFolderItem(const fw::Ref<fw::FolderItem>& item, const fw::Ref<fw::FolderItem>& destinationFolder);
bool AE_DoMoveFolderItem(const fw::Ref<fw::FolderItem>& item, const fw::Ref<fw::FolderItem>& destinationFolder);

// Builds the request for "MACS" (the file manager); Send delivers it.
fw::AppleEvent NewFinderEvent(const std::string& eventClass, const std::string& eventID);
bool Send(const fw::AppleEvent& event);

}   // namespace AppleEventMaster
