#include <cerrno>

#include "core/StdAlert.h"
#include "fs/FileCommands.h"
#include "fs/FileCommandsMove.h"
#include "platform/finder/Operation.h"
#include "platform/finder/Trash.h"
#include "platform/fw/gui/Application.h"

namespace FileCommands {

namespace {

// Into the freedesktop Trash of the item's file system; when there is none, or the move
// fails, the item stays where it is and the user is told why. An item that is not the one
// expected is told to the caller alone.
bool Trash(const fw::Ref<fw::FolderItem>& item, fw::Ref<fw::FolderItem>* movedTo, const finder::ExpectedItem* expected,
           bool* notListed)
{
    finder::TrashOutcome r;
    {
        // Trashing a folder also counts its size for the Trash's cache: on a worker thread,
        // so that a big folder does not freeze the window.
        finder::Operation op;
        const std::string path = item->NativePath();
        op.RunOnWorker([&] { r = finder::MoveToTrash(path, expected); });
    }
    if (r.notListed && notListed) {
        *notListed = true;
        return false;
    }
    if (!r.ok) {
        fw::Beep();
        StdAlert::STDMsg("Unable to Move file to the trash\r" + r.message);
        return false;
    }
    if (movedTo) *movedTo = fw::FolderItem::FromPath(r.filesPath);
    return true;
}

bool MoveToTrash(const fw::Ref<fw::FolderItem>& item, const finder::ExpectedItem* expected, bool* notListed)
{
    if (!FileIsOK(item)) return false;
    fw::Ref<fw::FolderItem> parent = item->Parent();
    if (!Trash(item, nullptr, expected, notListed)) return false;
    if (parent) NotifyFolderChange(parent);
    return true;
}

}   // namespace

bool TrashInto(const fw::Ref<fw::FolderItem>& item, fw::Ref<fw::FolderItem>* movedTo)
{
    return Trash(item, movedTo, nullptr, nullptr);
}

bool MoveFileToTrash(const fw::Ref<fw::FolderItem>& item) { return MoveToTrash(item, nullptr, nullptr); }

bool MoveFileToTrash(const fw::Ref<fw::FolderItem>& item, const fw::fsys::ItemRecord& listed, bool& notListed)
{
    notListed = false;
    const finder::ExpectedItem expected = finder::ExpectedItem::Of(listed);
    return MoveToTrash(item, &expected, &notListed);
}

}   // namespace FileCommands
