#include <cerrno>

#include "core/StdAlert.h"
#include "fs/FileCommands.h"
#include "fs/FileCommandsMove.h"
#include "platform/finder/Trash.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"

namespace FileCommands {

namespace {

// Into the freedesktop Trash of the item's file system; when there is none, or the move
// fails, the item stays where it is and the user is told why. An item that is not the one
// expected is told to the caller alone. With `parent`, the item is first looked for, and its
// folder given there: one that is not there is left alone without a word.
bool Trash(const fw::Ref<fw::FolderItem>& item, fw::Ref<fw::FolderItem>* movedTo, const finder::ExpectedItem* expected,
           bool* notListed, fw::Ref<fw::FolderItem>* parent)
{
    finder::TrashOutcome r;
    bool there = true;
    const std::string path = item->NativePath();
    // The item is looked at and moved on a worker: a disk that does not answer holds up the
    // command, not the window, and trashing a big folder also counts its size for the Trash's
    // cache. Keys typed meanwhile are applied afterwards, in order.
    fw::RunOnWorkerThread([&] {
        fw::WorkerCheckpoint();
        if (parent) {
            there = FileIsOK(item);
            if (!there) return;
            *parent = item->Parent();
        }
        r = finder::MoveToTrash(path, expected);
    });
    if (!there) return false;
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
    if (!item) return false;
    fw::Ref<fw::FolderItem> parent;
    if (!Trash(item, nullptr, expected, notListed, &parent)) return false;
    if (parent) NotifyFolderChange(parent);
    return true;
}

}   // namespace

bool TrashInto(const fw::Ref<fw::FolderItem>& item, fw::Ref<fw::FolderItem>* movedTo)
{
    return Trash(item, movedTo, nullptr, nullptr, nullptr);
}

bool MoveFileToTrash(const fw::Ref<fw::FolderItem>& item) { return MoveToTrash(item, nullptr, nullptr); }

bool MoveFileToTrash(const fw::Ref<fw::FolderItem>& item, const fw::fsys::ItemRecord& listed, bool& notListed)
{
    notListed = false;
    const finder::ExpectedItem expected = finder::ExpectedItem::Of(listed);
    return MoveToTrash(item, &expected, &notListed);
}

}   // namespace FileCommands
