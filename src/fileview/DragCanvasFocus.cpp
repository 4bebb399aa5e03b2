// The file view's focus, its Edit menu items and the binding of the framework's input events.
#include "fileview/DragCanvas.h"

#include "core/AppShell.h"
#include "core/RuntimeExceptionPlus.h"
#include "fileview/input/FileViewOwner.h"
#include "fileview/input/WalkYield.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"

using namespace fw;

namespace {

// The browser window that takes the view's Copy, Cut and Paste: the view's own, or for a
// view on another kind of window the browser window activated last; nil when neither is one.
FileViewOwner* EditOwner(fw::Window* window)
{
    if (auto* owner = FileViewOwner::Of(window)) return owner;
    AppShell* shell = TheAppShell();
    return shell && shell->MainWin ? FileViewOwner::Of(shell->MainWin.get()) : nullptr;
}

}   // namespace

bool DragCanvas::BindInput()
{
    fw::RectControl::GotFocus = [this] { Event_GotFocus(); };
    fw::RectControl::LostFocus = [this] { Event_LostFocus(); };
    fw::RectControl::EnableMenuItems = [this] { Event_EnableMenuItems(); };
    fw::RectControl::MouseDown = [this](int32_t x, int32_t y) { return Event_MouseDown(x, y); };
    fw::RectControl::MouseUp = [this](int32_t x, int32_t y) { Event_MouseUp(x, y); };
    fw::RectControl::MouseMove = [this](int32_t x, int32_t y) { Event_MouseMove(x, y); };
    fw::RectControl::MouseWheel = [this](int32_t x, int32_t y, int32_t dx, int32_t dy) {
        return Event_MouseWheel(x, y, dx, dy);
    };
    fw::RectControl::KeyDown = [this](std::string key) { return Event_KeyDown(key); };
    AddMenuHandler("EditSelectAll", [this] { return _EditSelectAll_Action(); });
    AddMenuHandler("EditCopy", [this] { return _EditCopy_Action(); });
    AddMenuHandler("EditCut", [this] { return _EditCut_Action(); });
    AddMenuHandler("EditPaste", [this] { return _EditPaste_Action(); });
    // No menu shows it: the desktop's rename key (F2) asks for what Return does here.
    AddMenuHandler("RenameInPlace", [this] { return Event_KeyDown(std::string(1, Keys::Return)); });
    return true;
}

void DragCanvas::MarkFocus(bool focused)
{
    const auto selected = SelectedItems();
    WalkYield yield;
    for (const auto& item : selected) {
        item->NotHasFocus = !focused;
        yield.Step();
    }
    if (selected.Count() == 1) {
        const int32_t index = selected[0]->SortOrder;
        if (index >= 0 && index <= ListCount()) RefreshPic(Item(index));
    } else if (selected.Count() > 1) {
        Update();
    }
}

void DragCanvas::Event_GotFocus()
{
    HasFocus = true;
    StartGotFocus();
    MarkFocus(true);
    GotFocus();
}

void DragCanvas::Event_LostFocus()
{
    HasFocus = false;
    MarkFocus(false);
    LostFocus();
}

void DragCanvas::Event_EnableMenuItems()
{
    // The commands answer for themselves (an empty clipboard beeps), so each is offered.
    for (const char* name : {"EditSelectAll", "EditCopy", "EditCut", "EditPaste"})
        if (auto item = FindMenuItem(name)) item->Enabled = true;
}

bool DragCanvas::_EditSelectAll_Action()
{
    if (!HasFocus) return false;
    SelectAll();
    return true;
}

bool DragCanvas::_EditCopy_Action() { return PutOnClipboard(false); }

bool DragCanvas::_EditCut_Action() { return PutOnClipboard(true); }

bool DragCanvas::PutOnClipboard(bool cut)
{
    if (!HasFocus) return false;
    FileViewOwner* owner = EditOwner(Window());
    if (!owner) return false;
    owner->ToPasteFiles(cut);
    return true;
}

bool DragCanvas::_EditPaste_Action()
{
    if (!HasFocus) return false;
    FileViewOwner* owner = EditOwner(Window());
    if (!owner) return false;
    owner->PasteIntoCurrentFolder();
    return true;
}
