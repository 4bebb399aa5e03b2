#pragma once

#include <string>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/ItemRecords.h"
#include "platform/fw/values/Ref.h"

class DeletionRun;

namespace FileCommands {

// Moves item into destination. True when it was moved (result: the item at its new place).
// False with result Nil when the move failed, was refused (into itself or a descendant, onto
// its own ancestor, the user kept the existing item) or was pointless (already there).
// False with result unchanged when an argument is not valid. Across file systems the item is
// copied completely, then the source deleted; a failed copy is removed and the source kept.
bool FSCatMove(const fw::Ref<fw::FolderItem>& item, const fw::Ref<fw::FolderItem>& destination,
               fw::Ref<fw::FolderItem>& result);

// Moves the item into its freedesktop Trash. False (with a message) when it cannot: the
// item stays where it is.
bool MoveFileToTrash(const fw::Ref<fw::FolderItem>& item);
// The same move without the change notice, for a caller that goes on with the trashed item:
// True with `movedTo` (when given) set to the item in the Trash.
bool TrashInto(const fw::Ref<fw::FolderItem>& item, fw::Ref<fw::FolderItem>* movedTo);

// Deletes the item and everything inside it for good (links deleted, never followed). False
// when the item is not valid, is a volume (refused with RefuseVolume's message), a deletion
// failed (reported) or the user stopped it.
bool DeleteItem(const fw::Ref<fw::FolderItem>& item);

// The same two for an item listed earlier: only the item `listed` records goes, and only from
// the folder it was listed in (see fsys::IsSameItem; the folder is never reached through a
// link in its place). When another item stands there now, nothing is touched or reported and
// `notListed` is set, for the caller to name it. With `run`, the deletion shows as the next of
// the run's (see DeletionRun).
bool DeleteItem(const fw::Ref<fw::FolderItem>& item, const fw::fsys::ItemRecord& listed, bool& notListed,
                DeletionRun* run = nullptr);
bool MoveFileToTrash(const fw::Ref<fw::FolderItem>& item, const fw::fsys::ItemRecord& listed, bool& notListed);

// A volume's root (or any mount point) is never deleted or trashed: for one, tells the user
// so, naming it, and answers True; answers False for anything else.
bool RefuseVolume(const fw::Ref<fw::FolderItem>& item);
// RefuseVolume's message alone, for a caller that found the volume on a worker.
void SayVolumeIsKept(const fw::Ref<fw::FolderItem>& volume);

// Tells the user, once, that the item at `path` (raw bytes) was copied or moved but the
// destination refused some of its extended attributes. The operation itself succeeded.
void ReportAttributesNotKept(const std::string& path);

}   // namespace FileCommands
