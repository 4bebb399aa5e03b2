// Dragging out of the file view: resizing a details column while its edge is held, else a
// drag of the selected items once the pointer moved far enough; and the binding of the
// view's drag, drop and contextual-menu events.
#include <algorithm>
#include <string>

#include "core/AppShell.h"
#include "core/RuntimeExceptionPlus.h"
#include "fileview/DragCanvas.h"
#include "fileview/input/SpringLoadingTimer.h"
#include "fileview/model/FileColumns.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/values/Numbers.h"

using namespace fw;

namespace {
// The drag threshold: the pointer must move this far in x or in y from the reference point.
constexpr int32_t kDragDistance = 5;
// Width of an icon-mode cell; the dragged outline is the icon square centred in it.
constexpr int32_t kIconCellWidth = 165;
}   // namespace

DragCanvas::InputBinding::InputBinding(DragCanvas& view)
{
    view.MyTimer = New<SpringLoadingTimer>();
    view.MyTimer->Mode = 0;
    view.MyTimer->Period = 1000;
    view.MyTimer->List = &view;
    view.AcceptFileDrop("any");
    view.AcceptMacDataDrop("trvx");
    view.fw::Canvas::MouseDrag = [&view](int32_t x, int32_t y) { view.Event_MouseDrag(x, y); };
    view.fw::Canvas::DragEnter = [&view](Ref<DragItem> obj, int32_t) {
        view.Event_DragEnter(obj);
        return false;
    };
    view.fw::Canvas::DragOver = [&view](int32_t x, int32_t y, Ref<DragItem> obj, int32_t action) {
        return view.Event_DragOver(x, y, obj, action);
    };
    view.fw::Canvas::DragExit = [&view](Ref<DragItem> obj, int32_t action) { view.Event_DragExit(obj, action); };
    view.fw::Canvas::DropObject = [&view](Ref<DragItem> obj, int32_t action) { view.Event_DropObject(obj, action); };
    view.fw::Canvas::ConstructContextualMenu = [&view](Ref<MenuItem> base, int32_t x, int32_t y) {
        return view.Event_ConstructContextualMenu(base, x, y);
    };
    view.fw::Canvas::ContextualMenuAction = [&view](Ref<MenuItem> hit) { return view.Event_ContextualMenuAction(hit); };
}

void DragCanvas::Event_MouseDrag(int32_t x, int32_t y)
{
    WaitCursorOff noWait;
    try {
        if (CurrentColumn >= 0) ResizeColumn(x);
        else DragOutItems(x, y);
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.MouseDrag");
    }
}

void DragCanvas::DragOutItems(int32_t x, int32_t y)
{
    if (mLastX - kDragDistance < x && x < mLastX + kDragDistance && mLastY - kDragDistance < y &&
        y < mLastY + kDragDistance)
        return;
    const Items selected = SelectedItems();
    mLastX = x;
    mLastY = y;
    if (selected.Ubound() < 0) return;
    HideEditableCell();
    AppShell* shell = TheAppShell();
    const std::string name = Name;
    if (shell && name == "List1") shell->Dragged = "1/";
    else if (shell && name == "CanvFileList") shell->Dragged = "2/";
    Ref<DragItem> drag;
    for (int64_t i = 0; i <= selected.Ubound(); ++i) {
        const Ref<DragPic>& item = selected[i];
        if (!item) break;
        int32_t left = item->x, top = item->y, width = 0, height = item->Height;
        if (FileColumns::IsIconMode(View)) {
            left = item->x + Div(kIconCellWidth - IconSize, 2);
            width = height = IconSize;
        } else if (View == FileColumns::kDetailsView) {
            width = cWidths ? cWidths->ColumnWidths[0] : item->Width;
        } else {
            width = std::min(item->Width, Width());
        }
        left = left - ScrollPositionX + Left();
        top = top - ScrollPositionY + Top();
        if (!drag) drag = NewDragItem(left, top, width, height);
        else drag->AddItem(left, top, width, height);
        const std::string index = std::to_string(item->SortOrder);
        if (shell) shell->Dragged += index + ",";
        drag->PrivateMacData("trvx", index);
        auto record = item->FileRecord();
        drag->FolderItem = record ? record->myFile() : nullptr;
        LastClickedDp = nullptr;
    }
    if (!drag) return;
    pressDragged_ = true;
    drag->Drag();
}
