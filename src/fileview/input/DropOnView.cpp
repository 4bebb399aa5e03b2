// A drag over the file view: the drop highlight, the drag's cursor, arming the spring-loading
// timer, scrolling near the edges; the drag leaving; and the spring-loaded listing and the
// return from it.
#include "core/CarbonModule.h"
#include "core/MGlobals.h"
#include "core/RuntimeExceptionPlus.h"
#include "fileview/DragCanvas.h"
#include "fileview/input/SpringLoadingTimer.h"
#include "fs/FileCommands.h"
#include "platform/fw/files/FileTypes.h"
#include "platform/fw/gui/Cursor.h"
#include "platform/fw/gui/DragItem.h"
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
    if (!item) return false;
    auto record = item->FileRecord();
    if (!record) return false;
    if (record->Directory || record->Package || FileCommands::IsAliasDir(record)) return true;
    auto file = record->myFile();
    return file && FileTypes::IsApplication(file->NativePath());
}

void DragCanvas::DropHighlight(const Ref<DragPic>& item, bool on)
{
    if (!item || item->DropTarget == on) return;
    item->DropTarget = on;
    RefreshPic(item);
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
        if (dp && IsDropTarget(dp)) {
            DropHighlight(dp, true);
            if (dp != LastDraggedOverDp) {
                reset();
            } else if (CarbonModule::IsAquaPresent()) {
                MyTimer->Mode = 1;
                MyTimer->dp = dp;
            } else {
                ++SameIndex;
                auto record = dp->FileRecord();
                const bool folder = record && record->Directory && !FileCommands::IsPackage(record->myFile());
                if (SameIndex == MGlobals::HowLongTillSpring - 2 && folder) {
                    for (bool on : {false, true, false, true}) {
                        dp->DropTarget = on;
                        RefreshPic(dp);
                        if (!on) pluginkit::DelayMBS(0.05);
                    }
                } else if (SameIndex >= MGlobals::HowLongTillSpring) {
                    if (dp->Depth != 0) Expanded(dp->SortOrder, true);
                    else if (record && record->Directory && !record->Package) SpringLoadedInto(record->myFile());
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
        return false;
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.DragOver");
    }
}

void DragCanvas::Event_DragExit(const Ref<DragItem>&, int32_t)
{
    SameIndex = 0;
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
    ListFolderContents(folder);
}

void DragCanvas::ReturnFromSpringLoading()
{
    if (!SpringLoaded) return;
    SpringLoaded = false;
    springFolder_ = nullptr;
    LastDraggedOverDp = nullptr;
    if (auto own = FileCommands::ResolveAlias(Folder)) {
        ListFolderContents(own);
    } else {
        // The view's own folder is gone: show nothing rather than the folder it passed.
        DeleteAllFiles();
        Update();
    }
}
