/*
 * Turns each job into an event addressed to the file manager and sends it at once. NewFinderEvent
 * sets the class, ID and target, the AppleEventLibrary builders add the paths, and Send returns
 * the outcome, which most jobs pass on as their own. No state is kept between calls.
 */
#include "fs/AppleEventMaster.h"

#include "fs/AppleEventLibrary.h"
#include "fs/FileCommands.h"
#include "platform/finder/FinderEvents.h"
#include "platform/fw/files/StandardFolders.h"

namespace AppleEventMaster {

fw::AppleEvent NewFinderEvent(const std::string& eventClass, const std::string& eventID)
{
    fw::AppleEvent e(eventClass, eventID);
    e.Params["target"] = "MACS";
    return e;
}

bool Send(const fw::AppleEvent& event) { return finder::SendFinderEvent(event); }

bool AE_DoEmptyTrash()
{
    fw::AppleEvent e = NewFinderEvent("fndr", "empt");
    AppleEventLibrary::BuildAE_FolderItem(e, fw::SpecialFolder::Trash());
    return Send(e);
}

bool AE_DoRestartComputer() { return Send(NewFinderEvent("FNDR", "rest")); }
bool AE_DoShutDownComputer() { return Send(NewFinderEvent("FNDR", "shut")); }
bool AE_DoSleepComputer() { return Send(NewFinderEvent("FNDR", "slep")); }

// The result is dropped on purpose, so a failed activation does not stop the request that follows
// it.
void ActivateFinder() { (void)Send(NewFinderEvent("misc", "actv")); }

bool AE_DoOpenFolder(const fw::Ref<fw::FolderItem>& folder)
{
    // This form looks at the disk through FileIsOK, so it can wait on a slow volume; the other
    // takes the answer from its caller.
    return AE_DoOpenFolder(folder, FileCommands::FileIsOK(folder));
}

bool AE_DoOpenFolder(const fw::Ref<fw::FolderItem>& folder, bool there)
{
    // Activation comes before the test, so the file manager comes to the front even when the
    // folder is missing.
    ActivateFinder();
    if (!there) return false;
    fw::AppleEvent e = NewFinderEvent("aevt", "odoc");
    AppleEventLibrary::BuildAE_FolderItem(e, folder);
    return Send(e);
}

bool AE_DoRevealFile(const fw::Ref<fw::FolderItem>& item)
{
    return AE_DoRevealFile(item, FileCommands::FileIsOK(item));
}

bool AE_DoRevealFile(const fw::Ref<fw::FolderItem>& item, bool there)
{
    // Unlike opening a folder, a missing item leaves the file manager where it is.
    if (!there) return false;
    ActivateFinder();
    fw::AppleEvent e = NewFinderEvent("misc", "mvis");
    AppleEventLibrary::BuildAE_FolderItem(e, item);
    return Send(e);
}

// A missing item or folder is a failure: nothing was copied or moved.
bool AE_DoCopyFolderItem(const fw::Ref<fw::FolderItem>& item, const fw::Ref<fw::FolderItem>& destinationFolder)
{
    if (!FileCommands::FileIsOK(item) || !FileCommands::FileIsOK(destinationFolder)) return false;
    fw::AppleEvent e = NewFinderEvent("core", "clon");
    AppleEventLibrary::BuildAE_FolderItem(e, item);
    AppleEventLibrary::BuildAe_TargetFolderItem(e, destinationFolder);
    return Send(e);
}

bool AE_DoMoveFolderItem(const fw::Ref<fw::FolderItem>& item, const fw::Ref<fw::FolderItem>& destinationFolder)
{
    // Tested before the event is built, because the builders write a nil argument as an empty path
    // and the request would still go out.
    if (!FileCommands::FileIsOK(item) || !FileCommands::FileIsOK(destinationFolder)) return false;
    fw::AppleEvent e = NewFinderEvent("core", "move");
    // The item travels as the direct parameter and the folder as the insertion place, as in a
    // copy; only the event ID differs.
    AppleEventLibrary::BuildAE_FolderItem(e, item);
    AppleEventLibrary::BuildAe_TargetFolderItem(e, destinationFolder);
    return Send(e);
}

}   // namespace AppleEventMaster
