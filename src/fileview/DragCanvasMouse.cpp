// The file view's mouse: presses select and grab header edges, releases tell single from
// double clicks, the pointer over the header shows the resize cursor, the wheel scrolls.
#include "fileview/DragCanvas.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/CarbonModule.h"
#include "core/MGlobals.h"
#include "core/RuntimeExceptionPlus.h"
#include "fileview/input/MouseRules.h"
#include "fileview/input/WalkYield.h"
#include "fileview/model/FileColumns.h"
#include "fs/FileCommands.h"
#include "fs/FolderLook.h"
#include "platform/fw/gui/Cursor.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/runtime/Time.h"
#include "platform/fw/values/Exceptions.h"

using namespace fw;
using MouseRules::kHeaderBand;

namespace {

// The item's file where its record was read, nil when it has no record or its latest look
// found it gone: a click reads nothing from the disk, which may not answer.
Ref<FolderItem> FileOf(DragPic& item)
{
    const auto record = item.GetNativeFileRecord();
    if (!record || item.LookedGone()) return nullptr;
    const std::string path = record->RecordedPath();
    return path.empty() ? nullptr : FolderItem::FromPath(path);
}

}   // namespace

Ref<FolderItem> DragCanvas::InputFileOf(DragPic& item, bool checked)
{
    auto file = FileOf(item);
    if (!checked || !file) return file;
    return ReadOnWorker<bool>([file] { return FileCommands::FileIsOK(file); }) ? file : nullptr;
}

bool DragCanvas::Event_MouseDown(int32_t x, int32_t y)
{
    try {
        // Ctrl (Command) and Meta clicks select; only the right button asks for the menu.
        const bool contextual = IsRightButtonPress();
        pressDragged_ = false;
        JustDropped = false;
        if (!HasFocus) SetFocus();
        CurrentColumn = -1;

        if (View == FileColumns::kDetailsView && y <= kHeaderBand) {
            const int32_t p = x + ScrollPositionX;
            if (cWidths) CurrentColumn = MouseRules::ColumnEdgeAt(cWidths->ColumnWidths, p);
            if (CurrentColumn < 0) HeaderPressed(p);
            return true;
        }

        auto f = PicHit(x, y);
        if (!f) {
            if (!Keyboard::ShiftKey()) RemoveAllSelections();
            // Nothing stays armed for an item the user clicked away from.
            LastClickedDp = nullptr;
            HideEditableCell();
            return !contextual;
        }

        // A click reads nothing: the item's latest look, read on a worker, says whether it went.
        auto file = InputFileOf(*f, false);
        if (!file) {
            RemoveFile(f->SortOrder);
            return false;
        }

        if (InArrow(*f, x, y)) {
            Expanded(f->SortOrder, !Expanded(f->SortOrder));
            LastClickedDp = nullptr;
            return false;
        }

        // A press on the chosen name readies a rename; any other press ends one readied before,
        // which would otherwise open over a row the user has left and take the keys.
        if (mClickedName && (FileColumns::IsIconMode(View) || f->Selected) && !contextual) {
            MakeEditbaleCell(f, false);
        } else {
            HideEditableCell();
            if (!HasFocus) SetFocus();
        }

        auto toggle = [&] { SelectFile(f, !f->Selected); };
        if (Keyboard::ShiftKey()) {
            if (FileColumns::IsIconMode(View) || SelCount() == 0) toggle();
            else AddShiftRange(f);
        } else if (Keyboard::CommandKey()) {
            if (MouseRules::IsDoubleClick(Ticks(), x, y, lastClickTicks, mLastClickX, mLastClickY, MGlobals::DblTime) &&
                FileCommands::IsRealDirectory(file)) {
                // The folder opens: the rename this press readied on its name is not wanted.
                if (mClickedName) HideEditableCell();
                OpenTab(file);
                return false;
            }
            toggle();
        } else if (!f->Selected) {
            RemoveAllSelections();
            SelectFile(f, true);
        }

        mClickedName = false;
        if (MouseDown(f->SortOrder, f, x, y) && f != LastClickedDp && SelCount() < 2) Change(file);
        LastClickedDp = f;
        mSelectionChanged();
        mLastX = x;
        mLastY = y;
        if (contextual) return false;
        return SelCount() > 0;
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.MouseDown");
    }
}

void DragCanvas::AddShiftRange(const Ref<DragPic>& target)
{
    auto anchor = Item(ListIndex());
    if (!anchor) return;
    {
        NoUpdateRaised quiet(*this);
        WalkYield yield;
        MouseRules::ShiftRange(mPics, ListCount(), View, anchor->SortOrder, target->SortOrder,
                               [this, &yield](int32_t i) {
                                   SelectFile(mPics[i], true);
                                   yield.Step();
                               });
    }
    Refresh(false);
}

void DragCanvas::Event_MouseUp(int32_t x, int32_t y)
{
    // The last step reached, for the error trail.
    int32_t step = 0;
    try {
        LastDraggedOverDp = nullptr;
        if (View == FileColumns::kDetailsView && y <= kHeaderBand) {
            if (HeadersResized) Refresh(false);
            HeadersResized = false;
            return;
        }
        const int32_t now = Ticks();
        if (MouseUp()) return;
        step = 4;
        // A press that began a drag, or whose button went up where the view did not see it (a
        // drag's loop or a modal box took the release), ends here where the pointer is now, not
        // where the user let go: no click, and the next click is a first one.
        if (std::exchange(pressDragged_, false) || IsReleaseUnseen() || std::exchange(JustDropped, false)) {
            lastClickTicks = 0;
            return;
        }

        if (MouseRules::IsDoubleClick(now, x, y, lastClickTicks, mLastClickX, mLastClickY, MGlobals::DblTime)) {
            step = 5;
            if (!LastClickedDp) return;
            step = 6;
            if (auto file = InputFileOf(*LastClickedDp, false)) {
                if (Keyboard::CommandKey()) {
                    step = 7;
                    OpenTab(file);
                } else {
                    step = 8;
                    mFileDoubleClicked(file);
                }
                step = 9;
            }
            lastClickTicks = 0;
            return;
        }

        step = 10;
        lastClickTicks = now;
        mLastClickX = x;
        mLastClickY = y;
        step = 11;
        if (!LastClickedDp) {
            step = 14;
            return;
        }
        step = 12;
        if (auto file = InputFileOf(*LastClickedDp, false)) {
            FileClicked(file);
            step = 13;
        } else {
            step = 101;
        }
        step = 15;
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.Mouseup " + std::to_string(step));
    }
}

void DragCanvas::Event_MouseMove(int32_t x, int32_t y)
{
    if (View != FileColumns::kDetailsView) return;
    WaitCursorOff noWait;
    const bool onEdge =
        y <= kHeaderBand && cWidths && MouseRules::ColumnEdgeAt(cWidths->ColumnWidths, x + ScrollPositionX) >= 0;
    MouseCursor = onEdge ? Cursors::FromResource(304) : Cursors::StandardPointer();
}

bool DragCanvas::Event_MouseWheel(int32_t, int32_t, int32_t deltaX, int32_t deltaY)
{
    if (ScrollBarH) ScrollBarH->Value = ScrollBarH->Value + deltaX;
    if (ScrollBarV) ScrollBarV->Value = ScrollBarV->Value + deltaY;
    return false;
}

void DragCanvas::ResizeColumn(int32_t x)
{
    if (CurrentColumn < 0 || !cWidths) return;
    auto& edges = cWidths->ColumnWidths;
    const auto& mins = cWidths->MinColumnWidths;
    const int32_t c = CurrentColumn;
    if (c > edges.Ubound() || c > mins.Ubound()) return;
    const int32_t least = c == 0 ? mins[0] : edges[c - 1] + mins[c];
    const int32_t edge = std::max(x + ScrollPositionX, least);
    OldColumnWidth = edges[c];
    for (int64_t i = c; i <= edges.Ubound(); ++i) edges[i] = edges[i] + edge - OldColumnWidth;
    AdjustBars();
    const int32_t rowWidth = edges[edges.Ubound()];
    for (int32_t i = 0; i <= ListCount(); ++i) mPics[i]->Width = rowWidth;
    if (CarbonModule::IsAquaPresent()) Redraw(ScrollPositionX, ScrollPositionY, Width, Height);
    else HeadersResized = true;
}
