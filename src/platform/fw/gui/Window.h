#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QPoint>
#include <QSize>

#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Color.h"
#include "platform/fw/gui/Cursor.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Property.h"
#include "platform/fw/gui/RectControl.h"
#include "platform/fw/values/Ref.h"

class QMainWindow;
class QWidget;
class QDockWidget;
class QEventLoop;
class QMargins;
class QRect;

namespace fw {

class Graphics;
class DragItem;
class MenuBar;

// A window. A program window derives from it, overrides the build steps and calls
// Construct() first thing in its constructor, which runs, in order: Layout (the window's own
// properties), CreateControls (controls added by name), BindEvents, AddMenuHandlers, the
// controls' Open events, the window's Event_Open, and shows the window when Visible; the
// rest of the constructor body runs after that.
//
// Make windows with fw::New: an open window stays alive (the framework holds it) until it
// closes, even when the code that made it keeps no reference.
//
// Width and Height are the content area's size; Left and Top its position on the screen.
class Window : public std::enable_shared_from_this<Window> {
public:
    // Frame kinds, numbered as the framework numbered them.
    static constexpr int32_t kFrameDocument = 0;
    static constexpr int32_t kFrameMovableModal = 1;
    static constexpr int32_t kFrameModal = 2;
    static constexpr int32_t kFrameFloating = 3;
    static constexpr int32_t kFramePlain = 4;
    static constexpr int32_t kFrameShadowed = 5;
    static constexpr int32_t kFrameRounded = 6;
    static constexpr int32_t kFrameGlobalFloating = 7;
    static constexpr int32_t kFrameSheet = 8;
    static constexpr int32_t kFrameMetal = 9;
    static constexpr int32_t kFrameDrawer = 10;

    // ShowWithin's facing: which side of the parent a drawer attaches to.
    static constexpr int32_t kFacingDefault = 0;   // right
    static constexpr int32_t kFacingBottom = 1;
    static constexpr int32_t kFacingLeft = 2;
    static constexpr int32_t kFacingRight = 3;
    static constexpr int32_t kFacingTop = 4;

    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Property<std::string> Title;   // plain text
    // What the desktop (title bar, taskbar, window switcher) shows in place of Title when it is
    // not empty; the program's own lists keep Title.
    Property<std::string> DesktopTitle;
    Property<int32_t> Left;
    Property<int32_t> Top;
    Property<int32_t> Width;
    Property<int32_t> Height;
    Property<int32_t> MinWidth;
    Property<int32_t> MinHeight;
    Property<int32_t> MaxWidth;
    Property<int32_t> MaxHeight;
    Property<int32_t> Frame;       // set in Layout, before the window first shows
    Property<int32_t> Placement;   // 0 default, 1 parent window, 2 main screen, 3 centred on parent
    Property<bool> Visible;
    Property<bool> Resizeable;
    Property<bool> LiveResize;
    Property<bool> CloseButton;
    Property<bool> MinimizeButton;
    Property<bool> MaximizeButton;
    Property<bool> FullScreen;
    Property<bool> MenuBarVisible;
    Property<bool> HasBackColor;
    Property<Color> BackColor;
    Property<Ref<Cursor>> MouseCursor;

    // The Carbon window definition; kProcIDPlain (1104) draws the window without frame or
    // title bar whatever its Frame. Set in Layout, like Frame.
    static constexpr int32_t kProcIDPlain = 1104;
    Property<int32_t> MacProcID;

    // The window's own events, handled by overriding (the framework's Event_Open, ...).
    virtual void Event_Open() {}
    virtual void Event_Close() {}
    virtual bool Event_CancelClose(bool appQuitting) { return false; }   // True keeps it open
    virtual void Event_Activate() {}
    virtual void Event_Deactivate() {}
    virtual void Event_Moved() {}
    virtual void Event_Resizing() {}
    virtual void Event_Resized() {}
    virtual void Event_Minimize() {}
    virtual void Event_Maximize() {}
    virtual void Event_Restore() {}
    virtual bool Event_KeyDown(const std::string& key) { return false; }
    virtual void Event_KeyUp(const std::string& key) {}
    virtual void Event_Paint(Ref<fw::Graphics> g) {}
    virtual bool Event_MouseDown(int32_t x, int32_t y) { return false; }
    virtual void Event_MouseDrag(int32_t x, int32_t y) {}
    virtual void Event_MouseUp(int32_t x, int32_t y) {}
    virtual void Event_MouseMove(int32_t x, int32_t y) {}
    virtual void Event_MouseEnter() {}
    virtual void Event_MouseExit() {}
    virtual bool Event_DragOver(int32_t x, int32_t y, Ref<DragItem> drag, int32_t action) { return false; }
    virtual void Event_DropObject(Ref<DragItem> drag, int32_t action) {}
    virtual void Event_EnableMenuItems() {}

    // Showing and closing.
    void Show();
    // While one lives, the document windows shown (made and shown, or shown) come above the
    // others but leave the keyboard with the window that has it: the windows a start brings
    // back behind the front one. Modal windows take it as always.
    class ShowingInactive {
    public:
        ShowingInactive();
        ~ShowingInactive();
        ShowingInactive(const ShowingInactive&) = delete;
        ShowingInactive& operator=(const ShowingInactive&) = delete;
    };
    void ShowModal();                       // returns when the window closes or hides
    void ShowModalWithin(Window& parent);   // a sheet: modal to the parent window only
    // Modal like ShowModal (or like ShowModalWithin over `parent`), but returns at once: the
    // window keeps the other windows from input until it closes or hides, while the caller
    // goes on (to turn a page of it, say).
    void ShowModalReturning(Window* parent = nullptr);
    void ShowWithin(Window& parent, int32_t facing = kFacingDefault);   // drawers
    // Makes the window one of the modal window in front, if any (the progress window of a run
    // that a modal tool window started): Qt leaves it free of that window's modality, as it
    // does that window's own dialogs, so its keys and close box reach it.
    void JoinFrontModal();
    void Hide();
    // CancelClose, then Close; answers False when the close was cancelled.
    // The last window showing the menu bar quits instead when the application says so
    // (Application::QuitWithLastWindow).
    bool Close();
    bool IsOpen() const { return open_; }
    // Whether the window is open, shown and carries the application's menu bar (a document
    // window of its own, not a drawer).
    bool ShowsMenuBar() const;
    bool IsModal() const { return modalLoop_ != nullptr; }
    // Whether the window is the active one: its last activation event was Activate.
    bool IsActive() const { return active_; }
    void BringToFront();
    void Minimize();
    void Maximize();
    void Restore();

    void Refresh(bool eraseBackground = true);
    void RefreshRect(int32_t x, int32_t y, int32_t width, int32_t height, bool eraseBackground = true);
    void UpdateNow();

    // Controls, in creation order; look-ups answer nil when there is no such control.
    void AddControl(const Ref<RectControl>& control, RectControl* container = nullptr);
    void RemoveControl(const Ref<RectControl>& control);
    int32_t ControlCount() const { return static_cast<int32_t>(controls_.size()); }
    Ref<RectControl> Control(int32_t i) const;
    Ref<RectControl> Control(const std::string& name) const;                  // non-array, or element 0
    Ref<RectControl> Control(const std::string& name, int32_t index) const;   // array element
    template <class T>
    Ref<T> ControlAs(const std::string& name) const
    {
        return Control(name).template As<T>();
    }
    template <class T>
    Ref<T> ControlAs(const std::string& name, int32_t index) const
    {
        return Control(name, index).template As<T>();
    }
    // The pointer in content coordinates (the framework's Window.MouseX / MouseY).
    int32_t MouseX() const;
    int32_t MouseY() const;

    // The control at a point of the content (topmost visible one), nil over the background.
    Ref<RectControl> ControlAt(int32_t x, int32_t y) const;
    // The control with the keyboard focus, nil when none.
    Ref<RectControl> Focus() const;
    void ClearFocus();

    // Menu handlers of the window (second step of the command chain).
    void AddMenuHandler(const std::string& itemName, MenuHandler handler);
    void AddMenuHandler(const std::string& itemName, std::function<bool()> handler);
    bool HasMenuHandler(const std::string& itemName) const;
    bool RunMenuHandler(const std::string& itemName, int32_t index);

    // Drops on the window's own background.
    void AcceptFileDrop(const std::string& fileType);
    void AcceptMacDataDrop(const std::string& type);
    Ref<DragItem> NewDragItem(int32_t left, int32_t top, int32_t width, int32_t height);

    // The platform window handle (for the Carbon-shaped calls), and back.
    intptr_t Handle() const;
    static Window* FromHandle(intptr_t handle);
    QMainWindow* host() const { return host_; }
    QWidget* content() const { return content_; }
    static Window* FromWidget(const QWidget* widget);

    // The drawer's parent while it is shown within one.
    Window* DrawerParent() const { return drawerParent_; }

    // The content's bounds as they are without the drawers shown within the window: where the
    // window goes back to when they close, and what it saves of itself.
    struct Bounds {
        int32_t left, top, width, height;
    };
    Bounds BoundsWithoutDrawers() const;
    // Moves the window, then makes it smaller where it must (not below its minimum size), so that
    // it lies whole, frame included, inside the available area of its screen.
    void FitOnScreen();

    // Framework entry points for the window background (content coordinates).
    bool DoMouseDown(int32_t x, int32_t y);
    void DoMouseDrag(int32_t x, int32_t y);
    void DoMouseUp(int32_t x, int32_t y);
    bool DoKeyDown(const std::string& key);
    // The window's size changed (by the user or the code): locks, Resizing/Resized.
    void ContentResized(int32_t width, int32_t height, bool byUser);

    // Shows the application's menu bar in the window (document windows).
    void AttachMenuBar();
    // Runs a change of the host's toolbars (adding, showing, hiding, refilling one); the content
    // then goes back under the bars above it, keeping its own size and place (the window grows
    // or shrinks at the top).
    void ChangeBars(const std::function<void()>& change);

    // Called by fw::New once the window is owned.
    void Adopt(std::shared_ptr<Window> self);
    // The window is about to be destroyed: from here on none of the handlers it bound while
    // building itself runs, nor its own events. fw::New's owner calls it before the
    // destructor of the window's class; ~Window calls it for a window made otherwise.
    void BeginDestruction();
    bool Destroying() const { return *destroying_; }

protected:
    // Build steps (see the class comment).
    virtual void Layout() {}
    virtual void CreateControls() {}
    virtual void BindEvents() {}
    virtual void AddMenuHandlers() {}
    void Construct();

private:
    friend class WindowHost;
    friend class ContentWidget;
    friend class WindowList;
    void InitProperties();
    void ApplyFrame();
    void ApplySizeLimits();
    void ApplyGeometryToHost();
    void KeepBarsOnScreen();
    int32_t TopBarsHeight();
    QMargins HostMargins();
    QMargins FrameMargins() const;
    QRect AvailableArea() const;
    void SetBounds(const QRect& content);
    void MakeRoomFor(Window& drawer, bool horizontal, bool leading);
    void GiveRoomBack(Window& drawer);
    void ShowInternal();
    void PrepareSurface();
    void TakeModality(Qt::WindowModality modality);
    void RunModalLoop();
    void ShowModalWithinOnMain(Window& parent);
    void PlaceInitially();
    void Undock();
    void Closed();
    void RaiseActivate(bool active);
    void RaiseMoved();

    QMainWindow* host_ = nullptr;
    QWidget* content_ = nullptr;
    QDockWidget* dock_ = nullptr;
    Window* drawerParent_ = nullptr;
    // What a drawer's parent gave for it: how far its content moved and how much smaller it got.
    bool roomTaken_ = false;
    QPoint roomMove_;
    QSize roomCut_;
    QEventLoop* modalLoop_ = nullptr;
    std::vector<Ref<RectControl>> controls_;
    std::vector<std::pair<std::string, MenuHandler>> menuHandlers_;
    std::vector<std::string> fileTypes_;
    std::vector<std::string> macDataTypes_;
    std::shared_ptr<Window> self_;   // keeps an open window alive
    int32_t left_ = 0, top_ = 0, width_ = 300, height_ = 300;
    bool constructed_ = false;
    bool open_ = false;   // between construction and Close
    bool shownOnce_ = false;
    bool closing_ = false;
    bool mouseCaptured_ = false;
    bool active_ = false;
    bool inResize_ = false;
    bool positioned_ = false;
    QObject* resizeTimer_ = nullptr;
    std::shared_ptr<bool> destroying_ = std::make_shared<bool>(false);
};

// Makes a window owned by a Ref and lets the framework keep it alive while it is open.
template <class T, class... Args>
requires std::derived_from<T, Window> Ref<T> New(Args&&... args)
{
    std::shared_ptr<T> w(new T(std::forward<Args>(args)...), [](T* p) {
        static_cast<Window*>(p)->BeginDestruction();
        delete p;
    });
    static_cast<Window&>(*w).Adopt(w);
    return Ref<T>(w);
}

// A window that exists at most once: the open one `slot` remembers, else a new one, which
// `slot` then remembers. A closed window is gone, so the next call makes a fresh one.
template <class T>
requires std::derived_from<T, Window> Ref<T> SharedWindow(std::weak_ptr<T>& slot)
{
    if (std::shared_ptr<T> open = slot.lock(); open && open->IsOpen()) return Ref<T>(open);
    Ref<T> w = New<T>();
    slot = w.shared();
    return w;
}

// Keeps a window for the length of a handler that yields: a window closed during a yield is
// released at the next one, while the handler still runs in it. A window closed by the time
// the keeper goes is released at the event loop's next turn, never inside its own handler.
class WindowKeeper {
public:
    explicit WindowKeeper(Window& w) : window_(w.weak_from_this().lock()) {}
    ~WindowKeeper();
    WindowKeeper(const WindowKeeper&) = delete;
    WindowKeeper& operator=(const WindowKeeper&) = delete;

private:
    std::shared_ptr<Window> window_;
};

// The open windows, front to back (floating windows and drawers included).
int32_t WindowCount();
Ref<Window> WindowAt(int32_t i);   // nil when out of range
// The front window that takes menu commands (not a floating window or drawer), nil if none.
Ref<Window> FrontWindow();

// Releases the windows closed since the event loop last came round (done by itself on the
// loop's next turn). Called once the loop has ended, so nothing closed at quit is left over.
void ReleaseClosedWindows();

// Test seam: called with each window that goes modal (ShowModal, ShowModalWithin) once it
// shows; the hook answers the window (and closes it), so no user is needed.
void SetModalHookForTesting(std::function<void(Window&)> hook);

}   // namespace fw
