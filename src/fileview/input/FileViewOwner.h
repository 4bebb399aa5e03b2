#pragma once

// What a file view asks of a browser window: the window it sits in for Copy, Cut and Paste,
// the front browser window (AppShell::MainWin) for the contextual menu's commands. The browser
// window implements it; the file view never includes the browser layer.

#include <cstdint>

#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Ref.h"

namespace fw {
class FolderItem;
}

class FileViewOwner {
public:
    virtual ~FileViewOwner() = default;

    // Puts the window's selection on the program's file clipboard; True marks it as cut.
    virtual void ToPasteFiles(bool cut) = 0;
    // Copies the clipboard's items into the folder, or moves them when they were cut.
    virtual void PasteFiles(fw::Ref<fw::FolderItem> destination) = 0;
    // The same into the folder the window shows (not the listed one, not a selected folder);
    // nothing, with a beep, when it shows none or it is gone.
    virtual void PasteIntoCurrentFolder() = 0;
    // A shelf button for the item, at the index (-1: at the end), in every window when True.
    virtual void AddLink(fw::Ref<fw::FolderItem> item, bool allWindows, int32_t index) = 0;

    // The window as a FileViewOwner, nil when it is none (a tool window, nil).
    static FileViewOwner* Of(fw::Window* window) { return window ? dynamic_cast<FileViewOwner*>(window) : nullptr; }
};
