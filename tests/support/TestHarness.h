#pragma once

// Drives windows the way a user would, through the framework's own entry points, so that
// window code can be tested without a person: mouse presses, drags and releases at points of
// a window, keys as the framework's key strings, menu commands by item name, drops, and
// pictures of windows for a person to look at.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QImage>
#include <Qt>

#include "platform/fw/gui/DragItem.h"
#include "platform/fw/values/Ref.h"

namespace fw {
class Window;
class PopupMenu;
}

namespace fw::test {

// Mouse, in the window's content coordinates. The press goes to the control under the
// point (or the window background); drags and the release go where the press went.
void MouseDown(Window& w, int32_t x, int32_t y, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void MouseDrag(Window& w, int32_t x, int32_t y);
void MouseUp(Window& w, int32_t x, int32_t y);
void Click(Window& w, int32_t x, int32_t y, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void MouseMove(Window& w, int32_t x, int32_t y);

// A key press and release at the window's focus (menu keys included), as a framework key
// string (Keys::Return, "a", ...). Modifiers use Qt's names: Ctrl is Command.
void KeyPress(Window& w, const std::string& key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A key that has no framework key string (F2, F5), by its Qt key.
void KeyPress(Window& w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void TypeText(Window& w, const std::string& text);

// The same click and key posted to the event queue, as the window system queues input: they
// are handled when the event loop next takes input, not at once (a yield that holds input
// back keeps them waiting). The targets are picked now.
void PostClick(Window& w, int32_t x, int32_t y);
void PostKey(Window& w, const std::string& key);

// Chooses row `row` of the pop-up menu's open list (opened by a press on it), as a click on
// the row would, and runs the events that follow the list's closing. Answers False when no
// list is open.
bool ChooseInOpenPopup(PopupMenu& menu, int32_t row);

// Chooses a menu item by name as the user would: the enabling pass runs first and a
// disabled (or missing) item does nothing. Answers whether a handler took the command.
bool ChooseMenu(const std::string& name);
bool ChooseMenu(const std::string& name, int32_t index);
// The item's state after an enabling pass (False for a missing item).
bool MenuEnabled(const std::string& name);

// A drag over a window, step by step as the window system delivers it: it enters the drop
// target under a point (the control that takes drops, else the window's background), moves,
// rests while the event loop runs, and leaves or is dropped. Moving onto another target
// leaves the old one and enters the new. Points are in the window's content coordinates.
// `action` is what the source offers; kDragActionDefault offers copy, move and link as this
// program's own drags do, so the keys held pick the drop's action.
class DragSession {
public:
    DragSession(Window& w, Ref<DragItem> drag, int32_t action = kDragActionCopy);
    ~DragSession();   // leaves a target still entered
    DragSession(const DragSession&) = delete;
    DragSession& operator=(const DragSession&) = delete;

    // Answers whether the target under the point took the drag (enter and move accepted).
    bool MoveTo(int32_t x, int32_t y);
    // The pointer stays still for `ms` while events (timers) run.
    void Rest(int32_t ms);
    void Leave();
    // Answers the drop action, kDragActionDefault when nobody took it.
    int32_t Drop();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// Drops a drag at a point of a window, as the window system would deliver it (enter,
// over, drop). Answers the drop action, kDragActionDefault when nobody took it. A drag
// still hovering there from DragOverAt is dropped where it hovers on, without a new enter.
int32_t DropAt(Window& w, int32_t x, int32_t y, const Ref<DragItem>& drag, int32_t action = kDragActionCopy);
// Moves a drag over a point of a window and leaves it hovering (no drop): it enters the
// target under the point, or moves on over the one it is over. Answers whether the target
// took it. The hover ends with DragLeave, DropAt of the same drag or a hover of another drag.
bool DragOverAt(Window& w, int32_t x, int32_t y, const Ref<DragItem>& drag, int32_t action = kDragActionDefault);
// The hovering drag leaves its target (nothing when none hovers).
void DragLeave();
// The next DragItem::Drag() drops at this point instead of running a system drag.
void DropNextDragAt(Window& w, int32_t x, int32_t y, int32_t action = kDragActionCopy);

// The window as it shows (its menu bar included), and the same saved as PNG.
QImage Render(Window& w);
bool SavePNG(Window& w, const std::string& path);
// Where a test leaves a picture for a person to open: "<name>.png" in the build folder
// (tests run from <build>/bin).
std::string BuildFolderPNG(const std::string& name);

// Answers every modal window with `hook` (it should close the window); nil stops that.
void OnModal(std::function<void(Window&)> hook);

}   // namespace fw::test
