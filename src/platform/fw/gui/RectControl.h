#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/fw/gui/Application.h"
#include "platform/fw/gui/Cursor.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Property.h"
#include "platform/fw/values/Ref.h"

class QObject;
class QWidget;
class QEvent;
class QMouseEvent;
class QKeyEvent;
class QWheelEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

namespace fw {

class Window;
class DragItem;
class DragOverTracker;
class MenuItem;

// The base of every control: a rectangle of a window. Left/Top/Width/Height are in window
// content coordinates whatever the control sits in; mouse events carry control-local
// coordinates. A control is made with fw::New, given its settings, then added to its window
// (Window::AddControl), which owns it from then on.
//
// Events are fw::Event members that the window binds (`List1->Change = [this] {...};`). A
// subclass that handles one of them itself binds the base's member in its constructor
// (`Canvas::MouseDown = ...`) and, to let its users handle it as well, declares its own
// member of the same name and raises it at the end of its handler.
//
// Locks anchor a control to the sides of its container (the window, or the control it sits
// in) when the container is resized: a locked side keeps its distance to the same side,
// both opposite sides locked stretch the control. A container moving moves its contents.
class RectControl : public std::enable_shared_from_this<RectControl> {
public:
    RectControl();
    virtual ~RectControl();
    RectControl(const RectControl&) = delete;
    RectControl& operator=(const RectControl&) = delete;

    Property<std::string> Name;
    Property<int32_t> Index;   // member number of a control array; -1 when not a member
    Property<int32_t> Left;
    Property<int32_t> Top;
    Property<int32_t> Width;
    Property<int32_t> Height;
    Property<bool> LockLeft;
    Property<bool> LockTop;
    Property<bool> LockRight;
    Property<bool> LockBottom;
    Property<bool> Visible;
    Property<bool> Enabled;
    Property<std::string> HelpTag;   // shown as plain text
    Property<Ref<Cursor>> MouseCursor;
    Property<bool> AcceptFocus;
    Property<bool> AcceptTabs;   // the Tab key reaches KeyDown instead of moving the focus
    Property<bool> TabStop;
    Property<int32_t> TabIndex;
    Property<bool> UseFocusRing;
    Property<bool> AutoDeactivate;
    Property<int32_t> PanelIndex;   // the page of a PagePanel/TabPanel container it sits on
    // The same page counted as the layouts count it: 0 on no page, n on page n-1. Setting it
    // sets PanelIndex.
    Property<int32_t> TabPanelIndex;

    // The window it belongs to (nullptr before it is added) and its container control
    // (nullptr when it sits on the window itself).
    fw::Window* Window() const { return window_; }
    RectControl* Parent() const { return parent_; }
    // Moves the control into another container of the same window, or straight onto the
    // window with nullptr; it keeps its place in the window. A container that is not in the
    // window, or that is the control itself or sits inside it, changes nothing.
    void Parent(RectControl* container);
    const std::vector<RectControl*>& Children() const { return children_; }

    void SetFocus();
    bool HasFocus() const;
    // Repaints the control (the whole of it, or a rectangle in control coordinates).
    void Refresh(bool eraseBackground = true);
    virtual void RefreshRect(int32_t x, int32_t y, int32_t width, int32_t height, bool eraseBackground = true);
    void Invalidate(bool eraseBackground = true);
    virtual void UpdateNow();

    // Drops: files of a file type ("any" or a registered type name, see fw::FileTypes in
    // DragItem.h), private data of a four-character type, text, pictures.
    void AcceptFileDrop(const std::string& fileType);
    void AcceptMacDataDrop(const std::string& type);
    void AcceptTextDrop();
    void AcceptPictureDrop();
    bool AcceptsDrop(const DragItem& drag) const;

    // A drag from this control; the rectangle is in window coordinates.
    Ref<DragItem> NewDragItem(int32_t left, int32_t top, int32_t width, int32_t height);

    // The control's own menu handlers: they take a command while the control has the focus.
    void AddMenuHandler(const std::string& itemName, MenuHandler handler);
    void AddMenuHandler(const std::string& itemName, std::function<bool()> handler);
    bool HasMenuHandler(const std::string& itemName) const;
    bool RunMenuHandler(const std::string& itemName, int32_t index);

    // Events.
    Event<void()> Open;
    Event<void()> Close;
    Event<bool(int32_t x, int32_t y)> MouseDown;   // True: this control takes MouseDrag/MouseUp
    Event<void(int32_t x, int32_t y)> MouseDrag;
    Event<void(int32_t x, int32_t y)> MouseUp;
    Event<void(int32_t x, int32_t y)> MouseMove;
    Event<void()> MouseEnter;
    Event<void()> MouseExit;
    Event<bool(int32_t x, int32_t y, int32_t deltaX, int32_t deltaY)> MouseWheel;   // True: handled
    Event<bool(std::string key)> KeyDown;                                           // True: the key is used up
    Event<void(std::string key)> KeyUp;
    Event<void()> GotFocus;
    Event<void()> LostFocus;
    Event<void()> EnableMenuItems;
    Event<bool(Ref<DragItem> drag, int32_t action)> DragEnter;   // True refuses
    // DragOver repeats every 100 ms while the pointer rests; the cursor it leaves on the drag shows.
    Event<bool(int32_t x, int32_t y, Ref<DragItem> drag, int32_t action)> DragOver;   // True refuses
    Event<void(Ref<DragItem> drag, int32_t action)> DragExit;
    Event<void(Ref<DragItem> drag, int32_t action)> DropObject;
    // A contextual click (or the menu key): fill `base`, answer True to show it; the chosen
    // item then goes to ContextualMenuAction.
    Event<bool(Ref<MenuItem> base, int32_t x, int32_t y)> ConstructContextualMenu;
    Event<bool(Ref<MenuItem> hitItem)> ContextualMenuAction;

    // Framework entry points: Qt events and the test harness come in through these.
    // Coordinates are control-local.
    bool DoMouseDown(int32_t x, int32_t y, bool contextual = false);
    void DoMouseDrag(int32_t x, int32_t y);
    void DoMouseUp(int32_t x, int32_t y);
    void DoMouseMove(int32_t x, int32_t y);
    bool DoKeyDown(const std::string& key);
    // Answers whether the control took the click as contextual (ConstructContextualMenu
    // answered True, with or without items); otherwise the press goes on as a plain one.
    bool DoContextualMenu(int32_t x, int32_t y);
    bool MouseCaptured() const { return captured_; }
    // Runs what the control's widget raises (a Qt event or signal) as an entry point
    // (Guarded); nothing runs once the control's window has begun to be destroyed. Answers
    // False when `fn` raised.
    bool Raise(const std::function<void()>& fn) const;

    // Qt side.
    QWidget* widget() const { return widget_; }
    // The widget that contained controls go in (a page for panels).
    virtual QWidget* ContainerFor(int32_t panelIndex);
    static RectControl* FromWidget(const QWidget* widget);   // walks up to the owning control

    // Window-internal.
    void AttachTo(fw::Window* window, RectControl* parent);
    void Detach();
    void ContainerResized(int32_t dw, int32_t dh);
    void ApplyGeometry();
    void ApplyVisibility();
    void ShiftBy(int32_t dx, int32_t dy);   // the container moved
    // The Default/Cancel push buttons answer Return, Enter and Escape through this.
    virtual bool AnswerDefaultKey(char /*key*/) { return false; }
    // Raised by the window after the control's Open (window construction or run-time add).
    virtual void Opened() {}
    virtual void Closing() {}

protected:
    // Subclasses hand over the widget they made (the base makes a plain one).
    void SetWidget(QWidget* widget);
    // A child widget of the control's own that receives input (a text area's viewport).
    void AddInputWidget(QWidget* child);
    // Hooks for the built-in behaviour of a kind of control, run when no event handler
    // took the input: answer True when used.
    virtual bool DefaultKeyDown(const std::string& /*key*/) { return false; }
    // Whether the control's own widget handles keys/mouse natively (text fields, buttons):
    // then input not taken by the events goes on to the widget.
    virtual bool NativeInput() const { return false; }
    // Built-in menu commands (text fields serve the Edit items), after every handler.
    virtual bool DefaultMenuCommand(const std::string& /*itemName*/) { return false; }
    virtual void DefaultEnableMenuItems() {}
    friend bool DispatchMenuCommand(const Ref<MenuItem>& item);
    friend void RunMenuEnabling();

    virtual void GeometryChanged() {}
    virtual void EnabledChanged() {}

private:
    friend class ControlEventFilter;
    friend class Window;
    bool FilterEvent(QWidget* target, QEvent* event);
    void InitProperties();
    int32_t ContainerLeft() const;
    int32_t ContainerTop() const;

    QWidget* widget_ = nullptr;
    fw::Window* window_ = nullptr;
    RectControl* parent_ = nullptr;
    std::vector<RectControl*> children_;
    int32_t left_ = 0, top_ = 0, width_ = 100, height_ = 100;
    bool visible_ = true;
    bool enabled_ = true;
    bool captured_ = false;
    bool inside_ = false;
    bool hasFocus_ = false;
    bool silenced_ = false;   // its window is being destroyed: its Qt events raise nothing
    std::vector<std::string> fileTypes_;
    std::vector<std::string> macDataTypes_;
    bool acceptText_ = false;
    bool acceptPictures_ = false;
    Ref<DragItem> currentDrag_;
    std::unique_ptr<DragOverTracker> dragOver_;   // made at the first drag that enters
    std::vector<std::pair<std::string, MenuHandler>> menuHandlers_;
    QObject* filter_ = nullptr;
};

// A new control of kind T under `name`, at its tab position and its place in window
// coordinates, locked to no edge; every other property keeps its value for a new control.
template <class T>
Ref<T> NewControl(const std::string& name, int32_t tabIndex, int32_t left, int32_t top, int32_t width, int32_t height)
{
    Ref<T> c = New<T>();
    c->Name = name;
    c->TabIndex = tabIndex;
    c->Left = left;
    c->Top = top;
    c->Width = width;
    c->Height = height;
    c->LockLeft = false;
    c->LockTop = false;
    c->LockRight = false;
    c->LockBottom = false;
    return c;
}

}   // namespace fw
