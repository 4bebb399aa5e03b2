#include "platform/fw/gui/Application.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QFile>
#include <QScopedValueRollback>
#include <QUrl>
#include <QXmlStreamReader>
#include <QWidget>

#include "platform/fw/files/Bundle.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/files/ResourceFork.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/gui/CommandKeys.h"
#include "platform/fw/gui/GuiInternal.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/runtime/InputWatch.h"
#include "platform/fw/runtime/RuntimeInternal.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/QuitSignals.h"
#include "platform/fw/gui/SingleInstance.h"
#include "platform/fw/gui/Window.h"

namespace fw {

namespace {
Application* g_app = nullptr;
int g_autoWaitOff = 0;
int g_busy = 0;
int32_t g_beeps = 0;
bool g_overrideSet = false;
URLOpener g_opener;

// The key press the filter last looked at. Qt offers an unaccepted key to the receiver's
// parents one by one, and the filter sees each offer; key events are built on the stack, so
// the next press often has the address of the last one. An offer is a propagation only when
// it is the same press going on to the parent of the widget that had it; a release ends it.
struct SeenKeyPress {
    const QEvent* event = nullptr;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    quint64 timestamp = 0;
    QPointer<QWidget> receiver;
};
SeenKeyPress g_lastKeyPress;

bool IsPropagation(const QKeyEvent& ke, const QWidget& w)
{
    const SeenKeyPress& last = g_lastKeyPress;
    return &ke == last.event && ke.key() == last.key && ke.modifiers() == last.modifiers &&
           ke.timestamp() == last.timestamp && last.receiver && last.receiver->parentWidget() == &w;
}

bool NameMatches(const std::string& a, const std::string& b) { return gui::SameName(a, b); }

// A widget that edits text, where plain keys such as Delete belong to the text.
bool IsTextEntry(const QWidget& w)
{
    return w.inherits("QLineEdit") || w.inherits("QTextEdit") || w.inherits("QPlainTextEdit") ||
           w.inherits("QAbstractSpinBox");
}

// Menu keys are matched before the focused widget sees the key, so they work in text
// fields too, and the enabling pass runs first, as it did when a menu key was pressed.
Ref<MenuItem> FindShortcutItem(MenuItem& root, const QKeySequence& pressed, const QKeySequence& relaxed)
{
    for (int32_t i = 0; i < root.Count(); ++i) {
        Ref<MenuItem> item = root.Item(i);
        if (!item) continue;
        QKeySequence s = item->Shortcut();
        if (!s.isEmpty() && (s == pressed || (!relaxed.isEmpty() && s == relaxed))) return item;
        if (item->Count() > 0) {
            Ref<MenuItem> found = FindShortcutItem(*item, pressed, relaxed);
            if (found) return found;
        }
    }
    return nullptr;
}

// The menu item whose key `ke` is, nil when none.
Ref<MenuItem> ShortcutItemFor(MenuItem& bar, const QKeyEvent& ke)
{
    const Qt::KeyboardModifiers mods = ke.modifiers() & ~Qt::KeypadModifier;
    QKeySequence pressed(QKeyCombination(mods, static_cast<Qt::Key>(ke.key())));
    // A shifted symbol ("Cmd+?") arrives with Shift; the shortcut names the symbol only.
    QKeySequence relaxed;
    if ((mods & Qt::ShiftModifier) && !(ke.key() >= Qt::Key_A && ke.key() <= Qt::Key_Z))
        relaxed = QKeySequence(QKeyCombination(mods & ~Qt::ShiftModifier, static_cast<Qt::Key>(ke.key())));
    return FindShortcutItem(bar, pressed, relaxed);
}

// The quit key acts even while input is held back (a start making its windows, a folder being
// read): it asks for the quit as a quit signal does, and the application answers it where it
// is safe to, at once when nothing holds its requests.
bool TakeQuitKey(const QKeyEvent& ke)
{
    if (!g_app || !(ke.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return false;
    Ref<fw::MenuBar> bar = g_app->MenuBar;
    if (!bar) return false;
    const Ref<MenuItem> item = ShortcutItemFor(*bar, ke);
    if (!item || item->ItemRole() != MenuItem::Role::Quit) return false;
    DeliverQuit();
    return true;
}

// F10 opens the first menu of the window's menu bar, as desktop menu bars do.
bool OpenFirstMenu(const QWidget& w)
{
    auto* host = qobject_cast<QMainWindow*>(w.window());
    auto* bar = host ? qobject_cast<QMenuBar*>(host->menuWidget()) : nullptr;
    if (!bar || !bar->isVisible()) return false;
    for (QAction* title : bar->actions())
        if (title->isVisible() && title->isEnabled() && title->menu()) {
            bar->setActiveAction(title);
            return true;
        }
    return false;
}

// A mouse button that stands for a key of the command table (the back and forward buttons)
// chooses the key's command from a press anywhere in a window; its presses and releases click
// nothing there.
bool TakeCommandButton(QWidget& w, QEvent& event)
{
    const QEvent::Type type = event.type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
        return false;
    const auto& me = static_cast<const QMouseEvent&>(event);
    const CommandKey* entry = FindCommandButton(me.button());
    Window* window = entry && g_app ? Window::FromWidget(&w) : nullptr;
    if (!window) return false;
    if (type == QEvent::MouseButtonRelease) return true;
    const WindowKeeper keep(*window);
    SetEventModifiers(me.modifiers() & ~Qt::KeypadModifier);
    Guarded([&] { DispatchCommandButton(*entry, *window); });
    SetEventModifiers(std::nullopt);
    return true;
}

class AppEventFilter : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* event) override
    {
        if (obj->isWidgetType() && TakeCommandButton(*static_cast<QWidget*>(obj), *event)) return true;
        if (event->type() == QEvent::KeyRelease && obj->isWidgetType()) g_lastKeyPress.event = nullptr;
        if (event->type() != QEvent::KeyPress || !obj->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(obj);
        auto* ke = static_cast<QKeyEvent*>(event);
        const bool propagation = IsPropagation(*ke, *w);
        g_lastKeyPress = {event, ke->key(), ke->modifiers(), ke->timestamp(), w};
        if (propagation) return false;   // matched already where it was first offered
        if (!g_app) return false;
        // A window still being made (its own folder's read lets events run) has no menu keys
        // yet; its quit key is the user's all the same.
        if (!Window::FromWidget(w)) return TakeQuitKey(*ke);
        Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
        if (const CommandKey* entry = FindCommandKey(ke->key(), mods)) {
            if (!(KeyStaysWithTextField(*entry) && IsTextEntry(*w))) {
                bool used = false;
                SetEventModifiers(mods);
                Guarded([&] { used = DispatchCommandKey(*entry); });
                SetEventModifiers(std::nullopt);
                if (used) return true;
            }
        }
        if (!(mods & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) &&
            !(ke->key() >= Qt::Key_F1 && ke->key() <= Qt::Key_F35))
            return false;
        Ref<fw::MenuBar> bar = g_app->MenuBar;
        if (!bar) return false;
        Ref<MenuItem> item = ShortcutItemFor(*bar, *ke);
        if (!item) return ke->key() == Qt::Key_F10 && mods == Qt::NoModifier && OpenFirstMenu(*w);
        bool used = false;
        SetEventModifiers(mods);
        Guarded([&] {
            RunMenuEnabling();
            if (item->Enabled()) {
                DispatchMenuCommand(item);
                used = true;
            }
        });
        SetEventModifiers(std::nullopt);
        return used;
    }
};
AppEventFilter* g_filter = nullptr;
constexpr int kPaintThreads = 3;
}   // namespace

Application::Application()
{
    g_app = this;
    if (qApp && !g_filter) {
        g_filter = new AppEventFilter;
        qApp->installEventFilter(g_filter);
        detail::SetKeysTakenWhileHeld(TakeQuitKey);
        // Qt splits each tall fill of a widget's painting (a scroll bar, a toolbar) across its
        // shared pool and waits for the parts: a few threads finish those as soon as one per
        // processor would, and each fill wakes fewer of them.
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->setMaxThreadCount(std::min(pool->maxThreadCount(), kPaintThreads));
    }
    WatchInput();
    MouseCursor.Bind(nullptr, [this](const Ref<Cursor>& c) {
        MouseCursor.Store(c);
        gui::UpdateOverrideCursor();
    });
    MenuBar.Bind(nullptr, [this](const Ref<fw::MenuBar>& bar) {
        MenuBar.Store(bar);
        for (int32_t i = 0; i < WindowCount(); ++i) {
            Ref<Window> w = WindowAt(i);
            if (w) w->AttachMenuBar();
        }
    });
    SetUnhandledExceptionHandler([](std::exception_ptr e) {
        if (!g_app) return false;
        g_app->ReportException(e);
        return true;
    });
}

namespace {
// How long the application's end waits for worker threads that are still running.
constexpr std::chrono::seconds kWorkerPatience{5};
}   // namespace

Application::~Application()
{
    // The windows that gave the workers their jobs are gone: what is left of those jobs ends
    // soon, and must end before the program's end takes what it still uses.
    AwaitWorkerWork(kWorkerPatience);
    if (g_app == this) {
        g_app = nullptr;
        SetUnhandledExceptionHandler(nullptr);
    }
}

Application& App()
{
    if (!g_app) throw NilObjectException("There is no application object.");
    return *g_app;
}
bool AppExists() { return g_app != nullptr; }

void Application::AddMenuHandler(const std::string& itemName, MenuHandler handler)
{
    for (auto& h : menuHandlers_) {
        if (NameMatches(h.first, itemName)) {
            h.second = std::move(handler);
            return;
        }
    }
    menuHandlers_.emplace_back(itemName, std::move(handler));
}

void Application::AddMenuHandler(const std::string& itemName, std::function<bool()> handler)
{
    AddMenuHandler(itemName, MenuHandler([h = std::move(handler)](int32_t) { return h(); }));
}

bool Application::HasMenuHandler(const std::string& itemName) const
{
    for (const auto& h : menuHandlers_)
        if (NameMatches(h.first, itemName)) return true;
    return false;
}

bool Application::RunMenuHandler(const std::string& itemName, int32_t index)
{
    for (const auto& h : menuHandlers_) {
        if (NameMatches(h.first, itemName)) {
            MenuHandler copy = h.second;   // the handler may rebind handlers
            return copy ? copy(index) : false;
        }
    }
    return false;
}

int Application::Run()
{
    running_ = true;
    Guarded([this] { Event_Open(); });
    int code = 0;
    if (!quitting_) code = QApplication::exec();
    running_ = false;
    // The windows closed by the quit were queued for a turn of the loop that will not come.
    ReleaseClosedWindows();
    return code;
}

void Application::Quit()
{
    // A quit asked again while the first is being decided (a signal, say, while the windows
    // wait for their disks to be saved) is that same quit.
    if (quitting_ || deciding_) return;
    std::vector<Ref<Window>> windows;
    {
        QScopedValueRollback<bool> deciding(deciding_, true);
        // The windows leave the screen first: what the quit saves of them may wait for disks
        // that do not answer, and the user asked for them to go. A quit refused brings them back.
        // A modal window stays, since hiding it would end the loop that waits for its answer.
        std::vector<QPointer<QWidget>> hidden;
        for (int32_t i = 0; i < WindowCount(); ++i)
            if (Ref<Window> w = WindowAt(i); w && w->IsOpen() && !w->IsModal()) {
                QWidget* top = w->host();
                if (!top || !top->isWindow() || !top->isVisible()) continue;
                top->hide();
                hidden.emplace_back(top);
            }
        const auto refused = [&hidden] {
            for (auto it = hidden.rbegin(); it != hidden.rend(); ++it)
                if (*it) (*it)->show();
        };
        if (Event_CancelClose()) {
            refused();
            return;
        }
        // Every window may still refuse, front to back, before anything closes.
        for (int32_t i = 0; i < WindowCount(); ++i)
            if (Ref<Window> w = WindowAt(i)) windows.push_back(w);
        for (auto& w : windows)
            if (w->IsOpen() && w->Event_CancelClose(true)) {
                refused();
                return;
            }
    }
    quitting_ = true;
    // What the quit keeps is written: a start from now on is a start of its own, not a request
    // handed to this instance, which may still wait a while for disks that do not answer.
    SingleInstance::Release();
    KillAllThreads();
    for (auto& w : windows)
        if (w->IsOpen()) w->Close();
    Event_Close();
    // Only our own loop is ended: exit() outside it would end every later loop too.
    if (running_) QCoreApplication::exit(0);
}

bool Application::ClosingQuits(const Window& window) const
{
    if (!QuitWithLastWindow || quitting_ || !window.ShowsMenuBar()) return false;
    for (int32_t i = 0; i < WindowCount(); ++i) {
        Ref<Window> w = WindowAt(i);
        if (w && w.get() != &window && w->ShowsMenuBar()) return false;
    }
    return true;
}

namespace {
std::string InfoPlistString(const char* wanted)
{
    QFile f(QFile::decodeName(QByteArray::fromStdString(BundleContentsPath() + "/Info.plist")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QXmlStreamReader xml(&f);
    QString lastKey;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("key")) {
            lastKey = xml.readElementText();
        } else if (xml.name() == QLatin1String("string")) {
            QString v = xml.readElementText();
            if (lastKey == QLatin1String(wanted)) return gui::FromQ(v);
            lastKey.clear();
        } else if (xml.name() != QLatin1String("plist") && xml.name() != QLatin1String("dict")) {
            lastKey.clear();
        }
    }
    return {};
}
}   // namespace

std::string Application::ShortVersion() const { return InfoPlistString("CFBundleShortVersionString"); }

std::string Application::PackageInfo() const { return InfoPlistString("NSHumanReadableCopyright"); }

std::string Application::LongVersion() const
{
    std::string s = InfoPlistString("CFBundleGetInfoString");
    return s.empty() ? ShortVersion() : s;
}

Ref<FolderItem> Application::ExecutableFile() const
{
    const std::string path = ExecutablePath();
    return path.empty() ? nullptr : FolderItem::FromPath(path);
}

Ref<fw::ResourceFork> Application::ResourceFork() const { return fw::ResourceFork::ForArtwork(BundleResourcesPath()); }

void Application::DoEvents(int32_t milliseconds) { fw::DoEvents(milliseconds); }

bool Application::DeliverAppleEvent(Ref<AppleEvent> event)
{
    if (!event) return false;
    std::string cls = event->EventClass, id = event->EventID;
    return Event_HandleAppleEvent(event, cls, id);
}

void Application::ReportException(std::exception_ptr error)
{
    auto ask = [this](RuntimeException& e) {
        try {
            return Event_UnhandledException(e);
        } catch (...) {
            return false;
        }
    };
    bool handled = false;
    std::string message;
    try {
        std::rethrow_exception(error);
    } catch (RuntimeException& r) {
        // The program's own object, so its class and trail reach the handler.
        handled = ask(r);
        message = r.Message;
    } catch (std::exception& x) {
        // Made here, long after the failure: its stack would tell where it was reported.
        RuntimeException converted(x.what());
        converted.ForgetStack();
        handled = ask(converted);
        message = converted.Message;
    } catch (...) {
        RuntimeException converted("An unknown exception occurred.");
        converted.ForgetStack();
        handled = ask(converted);
        message = converted.Message;
    }
    if (!handled) {
        std::fprintf(stderr, "Unhandled exception: %s\n", message.c_str());
        quitting_ = true;
        if (running_) QCoreApplication::exit(1);
    }
}

bool Guarded(const std::function<void()>& fn)
{
    try {
        fn();
        return true;
    } catch (...) {
        std::exception_ptr e = std::current_exception();
        if (g_app) {
            g_app->ReportException(e);
        } else {
            try {
                std::rethrow_exception(e);
            } catch (std::exception& x) {
                std::fprintf(stderr, "Unhandled exception: %s\n", x.what());
            } catch (...) {
                std::fprintf(stderr, "Unhandled exception\n");
            }
        }
        return false;
    }
}

namespace {
const std::thread::id g_startThread = std::this_thread::get_id();

// The cursor's state (the counters and Qt's override cursor) is the GUI thread's: the same
// code run on a worker (a listing's sort) leaves it alone.
bool OnGuiThread()
{
    if (QCoreApplication* app = QCoreApplication::instance()) return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == g_startThread;
}
}   // namespace

void EnableAutoWaitCursor()
{
    if (!OnGuiThread()) return;
    if (g_autoWaitOff > 0) --g_autoWaitOff;
    gui::UpdateOverrideCursor();
}
void DisableAutoWaitCursor()
{
    if (!OnGuiThread()) return;
    ++g_autoWaitOff;
    gui::UpdateOverrideCursor();
}
bool AutoWaitCursorEnabled() { return !OnGuiThread() || g_autoWaitOff == 0; }

namespace gui {
BusyScope::BusyScope()
{
    if (OnGuiThread() && ++g_busy == 1) UpdateOverrideCursor();
}
BusyScope::~BusyScope()
{
    if (OnGuiThread() && --g_busy == 0) UpdateOverrideCursor();
}

void UpdateOverrideCursor()
{
    if (!qApp || !OnGuiThread()) return;
    Ref<Cursor> want;
    if (g_busy > 0 && g_autoWaitOff == 0) want = Cursors::Wait();
    else if (g_app) want = g_app->MouseCursor.Stored();
    if (want) {
        if (g_overrideSet) QApplication::changeOverrideCursor(want->ToQCursor());
        else QApplication::setOverrideCursor(want->ToQCursor());
        g_overrideSet = true;
    } else if (g_overrideSet) {
        QApplication::restoreOverrideCursor();
        g_overrideSet = false;
    }
}
}   // namespace gui

void Beep()
{
    ++g_beeps;
    QApplication::beep();
}
int32_t BeepCount() { return g_beeps; }

bool ShowURL(const std::string& url)
{
    QUrl u = QUrl::fromEncoded(QByteArray(url.data(), static_cast<qsizetype>(url.size())), QUrl::TolerantMode);
    QString scheme = u.scheme().toLower();
    if (!u.isValid() || !(scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "file"))
        return false;
    if (g_opener) return g_opener(url);
    // The opener Qt starts here is a child of this thread.
    QuitSignalsOpenForChildren openForChildren;
    return QDesktopServices::openUrl(u);
}

URLOpener SetURLOpener(URLOpener opener)
{
    URLOpener old = std::move(g_opener);
    g_opener = std::move(opener);
    return old;
}

}   // namespace fw
