// A drag over the file view: the drop highlight, the drag's cursor, arming the spring-loading
// timer, scrolling near the edges; the drag leaving; and the spring-loaded listing and the
// return from it.
#include "core/CarbonModule.h"
#include "core/MGlobals.h"
#include "core/RuntimeExceptionPlus.h"
#include "fileview/DragCanvas.h"
#include "fileview/input/SpringLoadingTimer.h"
#include "fs/FileCommands.h"
#include "fs/FolderLook.h"
#include "platform/fw/gui/Cursor.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/pluginkit/DelayMBS.h"

using namespace fw;

namespace {
// The program's drag cursors by number.
constexpr int32_t kCursorLink = 301;
constexpr int32_t kCursorCopy = 302;
}   // namespace

bool DragCanvas::IsDropTarget(const Ref<DragPic>& item)
{
    // Asked at every move of a drag: judged from the row's record as it was listed, and from
    // its latest look for what the record cannot tell, never from the disk.
    if (!item) return false;
    auto record = item->GetNativeFileRecord();
    if (!record || item->LookedGone()) return false;
    return record->Directory || record->Package || item->LookTakesDrops();
}

void DragCanvas::DropHighlight(const Ref<DragPic>& item, bool on)
{
    if (!item || item->DropTarget == on) return;
    item->DropTarget = on;
    RefreshPic(item);
}

void DragCanvas::Event_DragEnter(const Ref<DragItem>& obj)
{
    // The same drag coming back (from the other view, say) finds the selection it found first.
    if (!obj || !enteredWith_ || !enteredWith_->SameDrag(*obj)) {
        selectedWhenEntered_.clear();
        for (const auto& item : SelectedItems())
            if (item) selectedWhenEntered_.push_back(IdentityOf(*item));
    }
    enteredWith_ = obj;
}

bool DragCanvas::Event_DragOver(int32_t x, int32_t y, const Ref<DragItem>& obj, int32_t action)
{
    WaitCursorOff noWait;
    try {
        if (obj) {
            obj->MouseCursor = action == kDragActionCopy   ? Cursors::FromResource(kCursorCopy)
                               : action == kDragActionLink ? Cursors::FromResource(kCursorLink)
                                                           : Cursors::StandardPointer();
        }
        Ref<DragPic> dp = PicHit(x, y);
        if (LastDraggedOverDp && LastDraggedOverDp != dp) DropHighlight(LastDraggedOverDp, false);
        const auto reset = [this] {
            LastDraggedOverDp = nullptr;
            MyTimer->dp = nullptr;
            MyTimer->Mode = 0;
            SameIndex = 0;
        };
        // Whatever the item, the drop is on it: a document takes it into its folder.
        restingOn_ = dp ? dp->GetNativeFileRecord() : nullptr;
        if (dp && IsDropTarget(dp)) {
            DropHighlight(dp, true);
            if (dp != LastDraggedOverDp) {
                reset();
            } else if (dp->Depth != 0 && dp->Expanded) {
                // A tree row that is open already has nothing left to spring open.
            } else if (CarbonModule::IsAquaPresent()) {
                MyTimer->Mode = 1;
                MyTimer->dp = dp;
            } else {
                ++SameIndex;
                auto record = dp->GetNativeFileRecord();
                const bool folder = record && record->IsRealDirectory();
                if (SameIndex == MGlobals::HowLongTillSpring - 2 && folder) {
                    for (bool on : {false, true, false, true}) {
                        dp->DropTarget = on;
                        RefreshPic(dp);
                        if (!on) pluginkit::DelayMBS(0.05);
                    }
                } else if (SameIndex >= MGlobals::HowLongTillSpring) {
                    if (dp->Depth != 0) Expanded(dp->SortOrder, true);
                    else if (folder) SpringLoadedInto(FolderItem::FromPath(record->RecordedPath()));
                    dp = nullptr;
                    SameIndex = 0;
                }
            }
        } else {
            reset();
        }
        LastDraggedOverDp = dp;
        if (ScrollBarV) {
            if (y > Height() - RowHeight) ScrollBarV->Value = ScrollBarV->Value() + 1;
            else if (y < RowHeight) ScrollBarV->Value = ScrollBarV->Value() - 1;
        }
        // Refused where there is nothing to drop into: beside the folder tree's rows.
        return !restingOn_ && !(SpringLoaded && springFolder_) && !Folder;
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.DragOver");
    }
}

void DragCanvas::Event_DragExit(const Ref<DragItem>&, int32_t)
{
    SameIndex = 0;
    restingOn_ = nullptr;
    if (MyTimer) {
        MyTimer->dp = nullptr;
        MyTimer->Mode = 0;
    }
    DropHighlight(LastDraggedOverDp, false);
    ReturnFromSpringLoading();
}

Ref<FolderItem> DragCanvas::ShownFolder() const
{
    if (SpringLoaded && springFolder_) return springFolder_;
    return FileCommands::ResolveAlias(Folder);
}

void DragCanvas::SpringLoadedInto(const Ref<FolderItem>& folder)
{
    if (!folder) return;
    SpringLoaded = true;
    springFolder_ = folder;
    // The row the drag rested on is gone from view: the drop goes into the folder it opened.
    restingOn_ = nullptr;
    ListFolderContents(folder);
}

void DragCanvas::ReturnFromSpringLoading()
{
    if (!SpringLoaded) return;
    SpringLoaded = false;
    springFolder_ = nullptr;
    LastDraggedOverDp = nullptr;
    // The view's own folder is found on a worker, a copy of its record: it may be on a disk
    // that does not answer.
    Ref<FolderItem> own;
    RunOnWorkerThread([&own, record = RecordCopy(Folder)] { own = FileCommands::ResolveAlias(record); });
    if (own) {
        ListFolderContents(own);
    } else {
        // The view's own folder is gone: show nothing rather than the folder it passed.
        DeleteAllFiles();
        Update();
    }
}
