#include "fs/AppleEventLibrary.h"

namespace AppleEventLibrary {

// A file object travels as its raw POSIX path.
void BuildAE_FolderItem(fw::AppleEvent& event, const fw::Ref<fw::FolderItem>& item)
{
    event.Params["----"] = item ? item->NativePath() : std::string();
}

void BuildAe_TargetFolderItem(fw::AppleEvent& event, const fw::Ref<fw::FolderItem>& folder)
{
    event.Params["insh"] = folder ? folder->NativePath() : std::string();
}

void BuildAE_AllowReplacement(fw::AppleEvent& event) { event.Params["alrp"] = std::string(); }

}   // namespace AppleEventLibrary
