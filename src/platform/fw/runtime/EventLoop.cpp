#include "platform/fw/runtime/EventLoop.h"

#include <QCoreApplication>
#include <QDragLeaveEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/fw/runtime/InputWatch.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/runtime/RuntimeInternal.h"
#include "platform/fw/runtime/Thread.h"

namespace fw {
namespace {

using Clock = std::chrono::steady_clock;

UnhandledExceptionHandler& Handler()
{
    static UnhandledExceptionHandler handler;
    return handler;
}

std::chrono::milliseconds gYieldInterval{10};
std::function<bool(const QKeyEvent&)> gKeysTakenWhileHeld;
Clock::time_point gLastYield{};
int32_t gYieldHolds = 0;

// Window-system input stays queued under ExcludeUserInputEvents, but input that was posted
// as an event would still be delivered; this filter holds such events back while a
// throttled yield runs and posts them again afterwards, in their order.
//
// A modal box or window opened inside a held stretch (an alert from a timer, a network
// answer or a thread's main-context job) runs its own loop with all events: input for it
// passes, since it cannot reach the half-changed windows the hold protects, and Qt's
// modality keeps it from the windows it blocks. Every other input stays held. A hold entered
// again from inside that loop holds the box's input too, until it ends.
//
// A long operation holds input the same way for as long as it runs, with a few rules of its
// own: its stop keys stop it, drags (which cannot wait) are refused, and DoEvents lets no
// input through to a half-done operation.
//
// A stretch may end out of order: an operation on a cooperative thread begins and ends
// between the main thread's own stretches. Each stretch leaves by its own number.
class InputHold : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (frames_.empty()) return false;
        const QEvent::Type type = event->type();
        const bool drag = type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
        if (!drag && !IsUserInputEvent(type)) return false;
        if (ForModalOpenedInside(watched)) return false;
        if (drag) {
            if (operations_ == 0) return false;
            // A refused drop still ends the drag at its target, which would otherwise go on
            // showing the drag resting on it and hearing of it at every repeat.
            if (type == QEvent::Drop) {
                QDragLeaveEvent leave;
                QCoreApplication::sendEvent(watched, &leave);
            }
            return true;
        }
        if (fullDepth_ > 0 && operations_ == 0) return false;
        // Done now, though handled later: whoever waits for the user to do nothing hears of it.
        if (IsUserAction(*event)) NoteUserAction();
        if (type == QEvent::KeyPress && IsStopKey(*static_cast<QKeyEvent*>(event))) {
            if (takeStopKeys_) {
                NoteStopKey();
                return true;
            }
            // A stretch held inside an operation (a wait on its worker) keeps no stop key from it:
            // the key stops the innermost operation, unless it goes to a modal window shown since
            // that operation began, which takes its keys once the stretch ends.
            const Frame* operation = InnermostOperation();
            if (operation && (operation == &frames_.back() || !ForModalOpenedInside(watched, *operation))) {
                // The key is taken here, before the framework's own watch sees it.
                NoteStopKey();
                std::function<void()> stop = operation->stop;
                stop();
                return true;
            }
        }
        // Taken before the stretch's own state is touched: what the key asks for runs here and
        // may enter and leave stretches of its own.
        if (type == QEvent::KeyPress && gKeysTakenWhileHeld) {
            const std::function<bool(const QKeyEvent&)> take = gKeysTakenWhileHeld;
            if (take(*static_cast<QKeyEvent*>(event))) return true;
        }
        Frame& frame = frames_.back();
        Held h;
        h.target = watched;
        h.event.reset(event->clone());
        if (frame.stop && IsKeyInput(type)) {
            h.shownInside = ShownInside(frame, watched);
            h.typedInShown = !h.shownInside.isNull();
        }
        frame.held.push_back(std::move(h));
        return true;
    }

    uint64_t Enter(std::function<void()> stop = {})
    {
        Frame frame;
        frame.number = ++lastNumber_;
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            if (IsModal(w)) frame.modalBefore.push_back(w);
            if (stop && w->isVisible()) frame.shownBefore.push_back(w);
        }
        if (stop) {
            frame.keyboard = QGuiApplication::focusWindow();
            ++operations_;
        }
        frame.stop = std::move(stop);
        frames_.push_back(std::move(frame));
        if (frames_.size() == 1) QCoreApplication::instance()->installEventFilter(this);
        return frames_.back().number;
    }
    void Leave(uint64_t number)
    {
        auto it = std::find_if(frames_.begin(), frames_.end(), [number](const Frame& f) { return f.number == number; });
        if (it == frames_.end()) return;
        // What this stretch held goes back into the queue: an outer stretch holds it again,
        // or the modal loop around this one takes its own.
        auto held = std::move(it->held);
        const QPointer<QWindow> keyboard = it->keyboard;
        if (it->stop) --operations_;
        frames_.erase(it);
        if (frames_.empty()) QCoreApplication::instance()->removeEventFilter(this);
        for (auto& h : held) {
            // Keys typed into a window that an operation showed and has closed again (its
            // progress window, which takes the keyboard as it shows) were meant for the window
            // the user was typing in when it began.
            QObject* to = h.target;
            const bool closed = h.typedInShown && (!h.shownInside || !h.shownInside->isVisible());
            if (closed && keyboard && keyboard->isVisible()) to = keyboard;
            if (to) QCoreApplication::postEvent(to, h.event.release());
        }
    }
    // Input is being held back now.
    bool Holding() const { return !frames_.empty() && (fullDepth_ == 0 || operations_ > 0); }
    // DoEvents inside a held stretch lets input through, as asked.
    void EnterFull() { ++fullDepth_; }
    void LeaveFull() { --fullDepth_; }
    // While UserCancelled pumps, stop keys are counted and used up instead of held back.
    bool takeStopKeys_ = false;

private:
    struct Held {
        QPointer<QObject> target;
        std::unique_ptr<QEvent> event;
        // Keys typed into a window an operation showed: that window.
        QPointer<QWindow> shownInside;
        bool typedInShown = false;
    };
    struct Frame {
        uint64_t number = 0;
        std::vector<QPointer<QWindow>> modalBefore;   // modal windows up when the stretch began
        std::vector<Held> held;
        // An operation's: what its stop keys do, the windows up when it began and the one
        // that had the keyboard then.
        std::function<void()> stop;
        std::vector<QPointer<QWindow>> shownBefore;
        QPointer<QWindow> keyboard;
    };

    static bool IsModal(const QWindow* w) { return w && w->isVisible() && w->modality() != Qt::NonModal; }

    static bool IsKeyInput(QEvent::Type t)
    {
        return t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride ||
               t == QEvent::InputMethod;
    }

    static QWindow* TopLevelOf(QObject* target)
    {
        QWindow* window = nullptr;
        for (QObject* o = target; o && !window; o = o->parent()) {
            if (auto* widget = qobject_cast<QWidget*>(o)) window = widget->window()->windowHandle();
            else window = qobject_cast<QWindow*>(o);
        }
        while (window && window->parent()) window = window->parent();
        return window;
    }

    // The window `target` belongs to when the operation of `frame` showed it, else nil.
    static QWindow* ShownInside(const Frame& frame, QObject* target)
    {
        QWindow* window = TopLevelOf(target);
        if (!window || window == frame.keyboard) return nullptr;
        const auto& before = frame.shownBefore;
        return std::find(before.begin(), before.end(), window) == before.end() ? window : nullptr;
    }

    static bool OpenedInside(const QWindow* w, const Frame& frame)
    {
        if (!IsModal(w)) return false;
        const auto& before = frame.modalBefore;
        return std::find(before.begin(), before.end(), w) == before.end();
    }

    // Whether `target` belongs to a modal window shown since the stretch `frame` began: the
    // window itself, its widgets, or a popup or dialog of its own (a menu, a sheet).
    static bool ForModalOpenedInside(QObject* target, const Frame& frame)
    {
        for (QObject* o = target; o; o = o->parent()) {
            if (auto* widget = qobject_cast<QWidget*>(o)) {
                if (widget->isWindow() && OpenedInside(widget->windowHandle(), frame)) return true;
            } else if (auto* window = qobject_cast<QWindow*>(o)) {
                for (QWindow* w = window; w; w = w->transientParent())
                    if (OpenedInside(w, frame)) return true;
                return false;
            }
        }
        return false;
    }
    // The same since the innermost stretch began.
    bool ForModalOpenedInside(QObject* target) const { return ForModalOpenedInside(target, frames_.back()); }

    // The innermost operation's stretch, nil when no operation runs.
    const Frame* InnermostOperation() const
    {
        for (auto it = frames_.rbegin(); it != frames_.rend(); ++it)
            if (it->stop) return &*it;
        return nullptr;
    }

    std::vector<Frame> frames_;
    uint64_t lastNumber_ = 0;
    int operations_ = 0;
    int fullDepth_ = 0;
};

InputHold& Hold()
{
    static InputHold* hold = new InputHold;   // lives for the whole run
    return *hold;
}

struct HoldScope {
    HoldScope() : number(Hold().Enter()) {}
    ~HoldScope() { Hold().Leave(number); }
    HoldScope(const HoldScope&) = delete;
    HoldScope& operator=(const HoldScope&) = delete;
    const uint64_t number;
};
struct FullScope {
    FullScope() { Hold().EnterFull(); }
    ~FullScope() { Hold().LeaveFull(); }
};

}   // namespace

namespace detail {
void ProcessEventsWithoutInput(bool wait)
{
    if (!QCoreApplication::instance()) return;
    HoldScope scope;
    QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents;
    if (wait) flags |= QEventLoop::WaitForMoreEvents;
    QCoreApplication::processEvents(flags);
}

void ProcessEventsTakingInput(bool wait)
{
    if (!QCoreApplication::instance()) return;
    if (Hold().Holding()) {
        ProcessEventsWithoutInput(wait);
        return;
    }
    QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents;
    if (wait) flags |= QEventLoop::WaitForMoreEvents;
    QCoreApplication::processEvents(flags);
}
}   // namespace detail

namespace {

// The test hold of WorkerCheckpoint. `armed` keeps the checkpoint free of locks while no
// test holds anything.
struct WorkerGate {
    std::atomic<bool> armed{false};
    std::mutex mu;
    std::condition_variable cv;
    int64_t remaining = 0;
    bool held = false;
    uint64_t release = 0;   // counts releases, so a held worker sees its own
};

WorkerGate& Gate()
{
    static WorkerGate* gate = new WorkerGate;   // workers may outlive static destruction
    return *gate;
}

}   // namespace

void WorkerCheckpoint()
{
    WorkerGate& g = Gate();
    if (!g.armed.load(std::memory_order_relaxed)) return;
    std::unique_lock<std::mutex> lock(g.mu);
    if (!g.armed.load() || --g.remaining > 0) return;
    g.armed = false;
    g.held = true;
    const uint64_t mine = g.release;
    g.cv.wait(lock, [&] { return g.release != mine; });
    g.held = false;
}

void HoldWorkerAt(int64_t checkpoint)
{
    WorkerGate& g = Gate();
    std::lock_guard<std::mutex> lock(g.mu);
    g.remaining = checkpoint < 1 ? 1 : checkpoint;
    g.armed = true;
}

bool WorkerHeld()
{
    WorkerGate& g = Gate();
    std::lock_guard<std::mutex> lock(g.mu);
    return g.held;
}

void ReleaseWorker()
{
    WorkerGate& g = Gate();
    {
        std::lock_guard<std::mutex> lock(g.mu);
        g.armed = false;
        ++g.release;
    }
    g.cv.notify_all();
}

namespace {
// A yield runs `pass` over the pending events, at most once an interval, never inside a hold;
// on a cooperative thread it yields that thread instead.
template <class Pass>
void YieldWith(Pass pass)
{
    if (Thread::Current()) {
        Thread::YieldNow();
        return;
    }
    if (gYieldHolds > 0 || Clock::now() - gLastYield < gYieldInterval) return;
    pass();
    gLastYield = Clock::now();
}
}   // namespace

void YieldToEventLoop()
{
    YieldWith([] { detail::ProcessEventsWithoutInput(false); });
}

void YieldTakingQueuedInput()
{
    YieldWith([] {
        if (!QCoreApplication::instance()) return;
        HoldScope scope;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    });
}

void detail::SetKeysTakenWhileHeld(std::function<bool(const QKeyEvent&)> take)
{
    gKeysTakenWhileHeld = std::move(take);
}

detail::YieldHold::YieldHold() { ++gYieldHolds; }
detail::YieldHold::~YieldHold() { --gYieldHolds; }

void YieldForFrame()
{
    constexpr int32_t kFrameMs = 16;   // 60 frames a second
    if (Thread* t = Thread::Current()) {
        t->Sleep(kFrameMs);
        return;
    }
    if (!QCoreApplication::instance()) return;
    HoldScope scope;
    QEventLoop loop;
    QTimer::singleShot(kFrameMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool UserCancelled()
{
    struct Check {
        uint64_t seen = 0;
        Clock::time_point at{};
    };
    // A stop key from before a loop began (Esc that closed a dialog) must not stop it: a
    // check that follows no recent one counts only keys from now on.
    constexpr auto kLapse = std::chrono::seconds(1);
    static std::map<Thread*, Check> checks;
    static Clock::time_point lastPump{};

    WatchInput();
    Thread* t = Thread::Current();
    auto now = Clock::now();
    if (checks.size() > 64)   // threads come and go; a lapsed entry counts as none
        std::erase_if(checks, [&](const auto& e) { return now - e.second.at > kLapse; });
    Check& c = checks[t];
    uint64_t baseline = now - c.at > kLapse ? StopKeyCount() : c.seen;
    if (t) {
        Thread::YieldNow();
    } else if (QCoreApplication::instance() && now - lastPump >= gYieldInterval) {
        // Input is let in so that a stop key can arrive; all other input waits, in order.
        HoldScope scope;
        Hold().takeStopKeys_ = true;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        Hold().takeStopKeys_ = false;
        lastPump = Clock::now();
    }
    c.seen = StopKeyCount();
    c.at = Clock::now();
    return StopKeyCount() > baseline;
}

void DoEvents(int32_t milliseconds)
{
    if (Thread* t = Thread::Current()) {
        if (milliseconds < 0) Thread::YieldToNextThread();
        else t->Sleep(milliseconds);
        return;
    }
    if (!QCoreApplication::instance()) return;
    FullScope scope;
    if (milliseconds < 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

OperationInputHold::OperationInputHold(std::function<void()> stop)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) number_ = Hold().Enter(std::move(stop));
}

OperationInputHold::~OperationInputHold()
{
    if (number_ != 0 && QCoreApplication::instance()) Hold().Leave(number_);
}

void SetUnhandledExceptionHandler(UnhandledExceptionHandler handler) { Handler() = std::move(handler); }

bool ReportUnhandledException(std::exception_ptr error)
{
    if (!error) return true;
    if (auto& h = Handler()) {
        // A copy: the handler may replace itself.
        UnhandledExceptionHandler call = h;
        if (call(error)) return true;
    }
    std::string text = "unknown exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {}
    qWarning("Unhandled exception: %s", text.c_str());
    return false;
}

void SetYieldInterval(int32_t milliseconds)
{
    gYieldInterval = std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
    gLastYield = {};
}

bool IsUserInputEvent(QEvent::Type t)
{
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::InputMethod:
    case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}

}   // namespace fw
