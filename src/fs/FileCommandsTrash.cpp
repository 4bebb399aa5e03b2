#include <cerrno>

#include "core/StdAlert.h"
#include "fs/FileCommands.h"
#include "fs/FileCommandsMove.h"
#include "platform/finder/Operation.h"
#include "platform/finder/Trash.h"
#include "platform/fw/runtime/Application.h"

namespace FileCommands {

// Into the freedesktop Trash of the item's file system; when there is none, or the move
// fails, the item stays where it is and the user is told why.
bool TrashInto(const fw::Ref<fw::FolderItem>& item, fw::Ref<fw::FolderItem>* movedTo)
{
    finder::TrashOutcome r;
    {
        // Trashing a folder also counts its size for the Trash's cache: on a worker thread,
        // so that a big folder does not freeze the window.
        finder::Operation op;
        const std::string path = item->NativePath();
        op.RunOnWorker([&] { r = finder::MoveToTrash(path); });
    }
    if (!r.ok) {
        fw::Beep();
        StdAlert::STDMsg("Unable to Move file to the trash\r" + r.message);
        return false;
    }
    if (movedTo) *movedTo = fw::FolderItem::FromPath(r.filesPath);
    return true;
}

bool MoveFileToTrash(const fw::Ref<fw::FolderItem>& item)
{
    if (!FileIsOK(item)) return false;
    fw::Ref<fw::FolderItem> parent = item->Parent();
    if (!TrashInto(item, nullptr)) return false;
    if (parent) NotifyFolderChange(parent);
    return true;
}

}  // namespace FileCommands
