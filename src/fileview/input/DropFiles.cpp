// A drop on the file view: each dragged file is moved, copied or aliased into the target
// folder as the keys say, or opened with the target application; then the folders involved
// are told and the view returns from a spring-loaded folder.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/AppShell.h"
#include "core/RuntimeExceptionPlus.h"
#include "core/StdAlert.h"
#include "fileview/DragCanvas.h"
#include "fileview/input/SpringLoadingTimer.h"
#include "fs/FileCommands.h"
#include "fs/FileCommandsCopy.h"
#include "fs/FileCommandsMove.h"
#include "fs/FileCommandsSounds.h"
#include "platform/fw/files/FileTypes.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/values/Exceptions.h"

using namespace fw;

namespace {
const char* const kDestinationNotFound =
    "Destination folder not found\r"
    "The destination folder could not be found so the operation could not be completed. Try pressing the "
    "reload button to update the file listing.";

// A drop target that is an alias stands for its target; nil when it leads nowhere.
Ref<FolderItem> FollowAlias(const Ref<FolderItem>& dest)
{
    if (!dest->Alias()) return dest;
    auto parent = dest->Parent();
    auto target = parent ? parent->Child(dest->Name()) : nullptr;
    if (!target || !target->Exists() || target->Alias()) return nullptr;
    return target;
}

// The folders to tell after a drop: each source folder once, in the order first met.
class ChangedFolders {
public:
    void Add(const Ref<FolderItem>& folder)
    {
        if (!folder) return;
        if (seen_.insert(folder->NativePath()).second) folders_.push_back(folder);
    }
    void Notify(const Ref<FolderItem>& destination) const
    {
        for (const auto& f : folders_)
            if (!FileCommands::EqualMBS(f, destination)) FileCommands::NotifyFolderChange(f);
        if (destination) FileCommands::NotifyFolderChange(destination);
    }

private:
    std::set<std::string> seen_;
    std::vector<Ref<FolderItem>> folders_;
};
}   // namespace

void DragCanvas::Event_DropObject(const Ref<DragItem>& obj, int32_t)
{
    WaitCursorOff noWait;
    // Every end of a drop, a refused one too, leaves the timer stopped and the pane showing
    // its own folder.
    const auto finish = [this] {
        MyTimer->dp = nullptr;
        MyTimer->Mode = 0;
        LastDraggedOverDp = nullptr;
        ReturnFromSpringLoading();
    };
    try {
        DropFiles(obj);
    } catch (RuntimeException& e) {
        finish();
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.DropObject");
    }
    finish();
}

void DragCanvas::DropFiles(const Ref<DragItem>& obj)
{
    lastClickTicks = 0;
    mLastX = 0;
    JustDropped = true;

    Ref<FolderItem> dest;
    int32_t row = -1;
    if (LastDraggedOverDp) {
        auto record = LastDraggedOverDp->FileRecord();
        dest = record ? record->myFile() : nullptr;
        row = LastDraggedOverDp->SortOrder;
        DropHighlight(LastDraggedOverDp, false);
    } else {
        dest = ShownFolder();
    }
    if (!FileCommands::FileIsOK(dest)) {
        StdAlert::STDMsg(kDestinationNotFound);
        return;
    }
    MyTimer->dp = nullptr;
    MyTimer->Mode = 0;
    // A selected item takes no drop, an alias among them too: the test is on the item
    // itself, before an alias is followed to its target.
    for (const auto& item : SelectedItems()) {
        auto record = item->FileRecord();
        if (record && FileCommands::EqualMBS(record->myFile(), dest)) {
            mLastX = -10;
            mLastY = -10;
            lastClickTicks = 0;
            return;
        }
    }
    dest = FollowAlias(dest);
    if (!FileCommands::FileIsOK(dest)) {
        StdAlert::STDMsg(kDestinationNotFound);
        return;
    }

    ChangedFolders sources;
    Ref<FolderItem> folder;
    {
        NoUpdateRaised frozen(*this);
        if (obj) obj->Reset();
        bool more = obj != nullptr;
        while (more) {
            const Ref<FolderItem> src = obj->FolderItem();
            more = obj->NextItem();
            if (!DropOne(src, dest, row, folder)) continue;
            sources.Add(src->Parent());
        }
    }
    sources.Notify(folder);   // the sources first, then the destination
    RowsRemoved = 0;
    if (AppShell* shell = TheAppShell()) shell->Dragged.clear();
    LastDraggedOverDp = nullptr;
    NoUpdate = false;
    Update();
    mLastX = 0;
    mLastY = 0;
    FileDroppingDone();
}

bool DragCanvas::DropOne(const Ref<FolderItem>& src, Ref<FolderItem>& dest, int32_t row, Ref<FolderItem>& folder)
{
    // No folder goes into itself or below itself, checked before anything is written.
    if (!FileCommands::FileIsOK(src) || FileCommands::EqualMBS(src, dest) || FileCommands::IsChildFolder(src, dest))
        return false;
    if ((dest->Directory() || FileCommands::IsAliasDir(dest)) && !FileCommands::IsPackage(dest)) {
        folder = dest;
    } else if (FileTypes::IsApplication(dest->NativePath())) {
        FileCommands::LaunchApp(src, dest, false);
        return false;
    } else {
        // A plain file or a document package takes the drop into the folder holding it.
        dest = dest->Parent();
        folder = dest;
        if (!FileCommands::FileIsOK(folder) || FileCommands::EqualMBS(src, folder) ||
            FileCommands::IsChildFolder(src, folder))
            return false;
    }
    FileCommands::PlayThemeSound("dtdr");
    Ref<FolderItem> newItem;
    switch (DropActionOfKeys()) {
    case kDragActionCopy:
        FileCommands::CopyFolder(src, folder, newItem);
        break;
    case kDragActionLink:
        FileCommands::MakeAlias(src, folder, newItem);
        break;
    default:
        FileCommands::FSCatMove(src, folder, newItem);
        break;
    }
    if (newItem) DropFile(newItem, row, folder, 0);
    return true;
}
