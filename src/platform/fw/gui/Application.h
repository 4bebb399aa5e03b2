#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/fw/runtime/AppleEvent.h"
#include "platform/fw/gui/Cursor.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/values/Property.h"
#include "platform/fw/values/Ref.h"

namespace fw {

class MenuBar;
class MenuItem;
class Window;
class RectControl;
class ResourceFork;
class FolderItem;

// Handlers bound to menu item names take the element's index (0 for a plain item) and
// answer True when they handled the command. Binding ignores case.
using MenuHandler = std::function<bool(int32_t index)>;

// The one application object. The program derives its own class from it and makes one
// instance (before any window); fw::App() reaches it from anywhere. The QApplication must
// exist first (main, or the test main).
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application's events, handled by overriding (the framework's App.Event_Open...).
    // Open runs when Run starts the event loop. CancelClose answering True stops a quit;
    // Close runs when the quit goes ahead, before the windows close. UnhandledException
    // answering True keeps the program running; otherwise it quits.
    virtual void Event_Open() {}
    virtual void Event_NewDocument() {}
    virtual void Event_EnableMenuItems() {}
    virtual bool Event_HandleAppleEvent(Ref<AppleEvent> event, const std::string& eventClass,
                                        const std::string& eventID)
    {
        return false;
    }
    virtual bool Event_UnhandledException(RuntimeException& error) { return false; }
    virtual bool Event_CancelClose() { return false; }
    virtual void Event_Close() {}

    // The application-wide cursor: when set it shows over every window, whatever the
    // controls say; nil gives the controls their own cursors back.
    Property<Ref<Cursor>> MouseCursor;
    // The menu bar shown in every document window (nil: none).
    Property<Ref<fw::MenuBar>> MenuBar;

    // Binds a menu item name to a handler of the application object (the last step of the
    // command chain). The plain form is for items that are not arrays.
    void AddMenuHandler(const std::string& itemName, MenuHandler handler);
    void AddMenuHandler(const std::string& itemName, std::function<bool()> handler);
    bool HasMenuHandler(const std::string& itemName) const;
    // Runs the handler bound to the name; False when none is bound.
    bool RunMenuHandler(const std::string& itemName, int32_t index);

    // Raises Open, then runs the event loop until Quit; answers the exit code.
    int Run();
    // Asks to quit: CancelClose, then Close, then every window closes (each may still
    // cancel through its own CancelClose), then the event loop ends.
    void Quit();
    bool IsQuitting() const { return quitting_; }
    // With no menu bar outside windows, closing the last window that shows one leaves no way
    // in: with this set, asking that window to close quits instead (off by default).
    bool QuitWithLastWindow = false;
    // Whether closing `window` is the close that quits.
    bool ClosingQuits(const Window& window) const;

    // The version texts of the application bundle's Info.plist: LongVersion is
    // CFBundleGetInfoString when present, else the short version ("1.0.0").
    std::string LongVersion() const;
    std::string ShortVersion() const;
    // The package information text (NSHumanReadableCopyright); empty when there is none.
    std::string PackageInfo() const;

    // The running program's own file, under whatever name it has now; nil when the system
    // can't tell.
    Ref<FolderItem> ExecutableFile() const;

    // The application's own resources: pictures and cursors by number from the bundle's
    // artwork (GetPicture, GetCursor; nil for a number without one).
    Ref<fw::ResourceFork> ResourceFork() const;

    // Processes pending events (the framework's App.DoEvents).
    void DoEvents(int32_t milliseconds = -1);

    // Delivers an Apple event to Event_HandleAppleEvent (the single-instance socket, signals and
    // tests use this). Answers what the handler answered.
    bool DeliverAppleEvent(Ref<AppleEvent> event);

    // Hands an exception that reached the event loop to Event_UnhandledException; quits when
    // the handler does not answer True. Used by every framework entry point.
    void ReportException(std::exception_ptr error);

private:
    friend struct ApplicationAccess;
    std::vector<std::pair<std::string, MenuHandler>> menuHandlers_;
    bool quitting_ = false;
    bool deciding_ = false;   // a quit asks the application and the windows whether it may go on
    bool running_ = false;
};

// The application object; raises NilObjectException when none exists.
Application& App();
bool AppExists();

// Runs `fn` as a framework entry point: an exception that escapes goes to the application's
// UnhandledException (and never into Qt). Answers False when `fn` raised.
bool Guarded(const std::function<void()>& fn);

// The framework's automatic wait cursor: on by default; while on, the wait cursor shows
// whenever an event handler keeps the main thread busy long enough for the window system to
// notice. The calls nest. They belong to the GUI thread: on any other thread they do nothing
// (and AutoWaitCursorEnabled answers True there).
void EnableAutoWaitCursor();
void DisableAutoWaitCursor();
bool AutoWaitCursorEnabled();

// Keeps the automatic wait cursor off for a scope and switches it on again on every way out,
// an exception included.
class AutoWaitCursorOff {
public:
    AutoWaitCursorOff() { DisableAutoWaitCursor(); }
    ~AutoWaitCursorOff() { EnableAutoWaitCursor(); }
    AutoWaitCursorOff(const AutoWaitCursorOff&) = delete;
    AutoWaitCursorOff& operator=(const AutoWaitCursorOff&) = delete;
};

// Sounds the alert beep (QApplication::beep; counted for tests).
void Beep();
int32_t BeepCount();

// Hands a URL to the user's web browser or mail client. Only http, https, mailto and
// file URLs are opened; any other scheme is refused (answer False). Tests swap the opener to record the URL.
using URLOpener = std::function<bool(const std::string& url)>;
bool ShowURL(const std::string& url);
URLOpener SetURLOpener(URLOpener opener);   // answers the previous one; nil restores the desktop's

}   // namespace fw
