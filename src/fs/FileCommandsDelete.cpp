/*
 * Deletes an item and everything in it, but refuses volumes. Both DeleteItem forms lead to Delete,
 * which looks at the item on a worker, runs a TreeDeleter inside an Operation followed by a
 * progress window, and then turns the outcome into a message and a folder notification. The form
 * that takes a listed record also passes on what the item is expected to be.
 */
#include "fs/CopyWND.h"
#include "fs/DeletionRun.h"
#include "fs/FileCommands.h"
#include "fs/FileCommandsCopy.h"
#include "fs/FileCommandsMove.h"
#include "platform/finder/FileOps.h"
#include "platform/finder/Operation.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Text.h"
#include "strings/Localization.h"

namespace FileCommands {

namespace {

// Tied to scope, so the automatic wait cursor comes back on every way out of Delete, early returns
// included.
struct NoAutoWaitCursor {
    NoAutoWaitCursor() { fw::DisableAutoWaitCursor(); }
    ~NoAutoWaitCursor() { fw::EnableAutoWaitCursor(); }
};

}   // namespace

// True means the item is a volume and the user has already been told, so the caller just stops.
bool RefuseVolume(const fw::Ref<fw::FolderItem>& item)
{
    if (!IsVolume(item)) return false;
    SayVolumeIsKept(item);
    return true;
}

void SayVolumeIsKept(const fw::Ref<fw::FolderItem>& volume)
{
    fw::Beep();
    fw::MsgBox(fw::ReplaceAll(Localization::kCantDeleteVolume(), "^0", volume->DisplayName()));
}

namespace {

bool Delete(const fw::Ref<fw::FolderItem>& item, const finder::ExpectedItem* expected, bool* notListed,
            DeletionRun* run)
{
    using Result = finder::TreeDeleter::Result;
    NoAutoWaitCursor cursor;
    // The item is looked at on a worker: a disk that does not answer holds up the delete, not
    // the window.
    bool there = false, volume = false;
    // Fetched before the delete, while the item still exists, and needed afterwards for the
    // notification.
    fw::Ref<fw::FolderItem> parent;
    fw::RunOnWorkerThread([&] {
        there = FileIsOK(item);
        volume = there && IsVolume(item);
        if (there && !volume) parent = item->Parent();
    });
    if (!there) {
        fw::Beep();
        fw::MsgBox("File does not exist");
        return false;
    }
    if (volume) {
        SayVolumeIsKept(item);
        return false;
    }
    finder::TreeDeleter deleter(item->NativePath(),
                                expected ? std::optional<finder::ExpectedItem>(*expected) : std::nullopt);
    // Declared outside the block so that it outlives the Operation, which ends at the brace,
    // before any error message is shown.
    Result r;
    {
        finder::Operation op;
        if (run) CopyWND::Follow(op, *run);
        else CopyWND::Follow(op, CopyWND::Purpose::Delete);
        r = op.Delete(deleter);
    }
    if (deleter.notListed) {
        // No message here: the flag lets the caller tell this case from an ordinary failure or a
        // stop.
        if (notListed) *notListed = true;
        return false;
    }
    if (r == Result::Failed) {
        // What could go is gone; the first entry that could not is named.
        const finder::OpFailure& f = deleter.failures.front();
        std::string caption =
            fw::ReplaceAll(Localization::kCantDeleteItem(), "^0", fw::fsys::DisplayText(fw::fsys::BaseName(f.path)));
        DisplayFSError(caption, ErrnoToStatus(f.error));
    }
    if (r != Result::Done) {
        // A stopped or failed delete may still have removed entries, so the folder is refreshed if
        // at least one went.
        if (parent && deleter.done > 0) NotifyFolderChange(parent);
        return false;
    }
    if (parent) NotifyFolderChange(parent);
    return true;
}

}   // namespace

bool DeleteItem(const fw::Ref<fw::FolderItem>& item) { return Delete(item, nullptr, nullptr, nullptr); }

bool DeleteItem(const fw::Ref<fw::FolderItem>& item, const fw::fsys::ItemRecord& listed, bool& notListed,
                DeletionRun* run)
{
    notListed = false;
    const finder::ExpectedItem expected = finder::ExpectedItem::Of(listed);
    return Delete(item, &expected, &notListed, run);
}

}   // namespace FileCommands
