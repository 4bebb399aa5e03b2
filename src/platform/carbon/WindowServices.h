#pragma once

// Window Manager calls on the framework's windows. A window reference is the window's
// platform handle (fw::Window::Handle()); an unknown reference answers errInvalidWindowRef.

#include <cstdint>

#include "platform/carbon/FileManager.h"
#include "platform/carbon/QuickDraw.h"

namespace carbon {

using WindowRef = intptr_t;

enum : OSStatus { errInvalidWindowRef = -5600 };

// Transition effects and actions.
enum : uint32_t {
    kWindowZoomTransitionEffect = 1,
    kWindowSheetTransitionEffect = 2,
    kWindowSlideTransitionEffect = 3,
    kWindowFadeTransitionEffect = 4,
    kWindowGenieTransitionEffect = 5,
};
enum : uint32_t {
    kWindowShowTransitionAction = 1,
    kWindowHideTransitionAction = 2,
    kWindowMoveTransitionAction = 3,
    kWindowResizeTransitionAction = 4,
};

// Window attributes.
enum : uint32_t {
    kWindowNoAttributes = 0,
    kWindowCloseBoxAttribute = 1u << 0,
    kWindowHorizontalZoomAttribute = 1u << 1,
    kWindowVerticalZoomAttribute = 1u << 2,
    kWindowFullZoomAttribute = kWindowHorizontalZoomAttribute | kWindowVerticalZoomAttribute,
    kWindowCollapseBoxAttribute = 1u << 3,
    kWindowResizableAttribute = 1u << 4,
};

// Show, hide, move or resize. `bounds` is the window's content area in screen
// coordinates (as fw::Window's Left/Top/Width/Height); the change is made at once, through
// the framework, so the window's Resized event and control locks run as for any resize.
OSStatus TransitionWindow(WindowRef window, uint32_t effect, uint32_t action, const Rect* bounds);

// Close box, zoom (maximise) box, collapse (minimise) box and resizing.
OSStatus ChangeWindowAttributes(WindowRef window, uint32_t setAttributes, uint32_t clearAttributes);

// collapse True minimises the window, False restores it.
OSStatus CollapseWindow(WindowRef window, bool collapse);

// The document-modified state of the window (shown in its title when it has a "[*]").
OSStatus SetWindowModified(WindowRef window, bool modified);
bool IsWindowModified(WindowRef window);

// The window's proxy icon: the title bar shows the file the FSSpec names (the
// window's file path). An FSSpec that names no existing item answers its status
// and leaves the window as it was.
OSStatus SetWindowProxyFSSpec(WindowRef window, const FSSpec* spec);
// The two steps of SetWindowProxyFSSpec: the path of the item the FSSpec names, read from the
// disk on any thread; and that path made the window's proxy file, reading nothing.
OSErr FSSpecProxyPath(const FSSpec* spec, std::string& path);
OSStatus SetWindowProxyPath(WindowRef window, const std::string& path);
// The raw path bytes of the window's proxy file, "" when it has none.
std::string GetWindowProxyPath(WindowRef window);

}   // namespace carbon
