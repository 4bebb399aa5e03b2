// The window's toolbar member, and the one-level folder listing the window offers the file view.

#include "browser/TrovexWNDToolbarMember.h"

#include "browser/TrovexWND.h"
#include "fileview/listers/cFileLister.h"
#include "fs/GetFolderFiles.h"
#include "platform/fw/gui/Window.h"

void TrovexToolbarMember::_SetWindow(fw::Window& window)
{
    owner_ = window.weak_from_this();
    ownerHandle_ = window.Handle();
}

// The weak reference is tried first; the handle serves only when that reference is empty or
// expired.
fw::Ref<fw::Window> TrovexToolbarMember::Window() const
{
    if (std::shared_ptr<fw::Window> w = owner_.lock()) return fw::Ref<fw::Window>(w);
    // A window found by its handle may still hold no reference to itself: the lock then gives null
    // and the answer is nil.
    if (fw::Window* w = fw::Window::FromHandle(ownerHandle_)) return fw::Ref<fw::Window>(w->weak_from_this().lock());
    return nullptr;
}

fw::Ref<HIToolbar> TrovexWND::NewToolbarMember()
{
    auto member = fw::New<TrovexToolbarMember>();
    // The owner is set before the member is handed out, so Window() can look for it from the first
    // use.
    member->_SetWindow(*this);
    return member;
}

void TrovexWND::ListFolder(int32_t, fw::Ref<fw::FolderItem> folder, bool collectSubfolders)
{
    auto pane = CanvFileList();
    if (!folder || !pane) return;
    GetFolderFiles scan(folder, collectSubfolders, 0);
    pane->ListFolder(scan.AllFileDps);
}
