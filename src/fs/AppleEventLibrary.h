#pragma once

#include "platform/fw/runtime/AppleEvent.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"

// Parameters of the requests sent to the file manager.
namespace AppleEventLibrary {
void BuildAE_FolderItem(fw::AppleEvent& event, const fw::Ref<fw::FolderItem>& item);           // "----"
void BuildAe_TargetFolderItem(fw::AppleEvent& event, const fw::Ref<fw::FolderItem>& folder);   // "insh"
void BuildAE_AllowReplacement(fw::AppleEvent& event);                                          // "alrp"
}   // namespace AppleEventLibrary
