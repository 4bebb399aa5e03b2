#include "platform/fw/runtime/EventLoop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/fw/gui/Keyboard.h"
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
Clock::time_point gLastYield{};


// Window-system input stays queued under ExcludeUserInputEvents, but input that was posted
// as an event would still be delivered; this filter holds such events back while a
// throttled yield runs and posts them again afterwards, in their order.
class InputHold : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (depth_ == 0 || fullDepth_ > 0 || !IsUserInputEvent(event->type())) return false;
        if (takeStopKeys_ && event->type() == QEvent::KeyPress && IsStopKey(*static_cast<QKeyEvent*>(event))) {
            NoteStopKey();
            return true;
        }
        held_.push_back({QPointer<QObject>(watched), std::unique_ptr<QEvent>(event->clone())});
        return true;
    }

    void Enter()
    {
        if (depth_++ == 0) QCoreApplication::instance()->installEventFilter(this);
    }
    void Leave()
    {
        if (--depth_ > 0) return;
        QCoreApplication::instance()->removeEventFilter(this);
        auto held = std::move(held_);
        held_.clear();
        for (auto& h : held)
            if (h.target) QCoreApplication::postEvent(h.target, h.event.release());
    }
    // Input is being held back now.
    bool Holding() const { return depth_ > 0 && fullDepth_ == 0; }
    // DoEvents inside a held stretch lets input through, as asked.
    void EnterFull() { ++fullDepth_; }
    void LeaveFull() { --fullDepth_; }
    // While UserCancelled pumps, stop keys are counted and used up instead of held back.
    bool takeStopKeys_ = false;

private:
    struct Held {
        QPointer<QObject> target;
        std::unique_ptr<QEvent> event;
    };
    std::vector<Held> held_;
    int depth_ = 0;
    int fullDepth_ = 0;
};

InputHold& Hold()
{
    static InputHold* hold = new InputHold;   // lives for the whole run
    return *hold;
}

struct HoldScope {
    HoldScope() { Hold().Enter(); }
    ~HoldScope() { Hold().Leave(); }
};
struct FullScope {
    FullScope() { Hold().EnterFull(); }
    ~FullScope() { Hold().LeaveFull(); }
};

}  // namespace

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
}  // namespace detail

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

}  // namespace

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

void YieldToEventLoop()
{
    if (Thread::Current()) {
        Thread::YieldNow();
        return;
    }
    auto now = Clock::now();
    if (now - gLastYield < gYieldInterval) return;
    detail::ProcessEventsWithoutInput(false);
    gLastYield = Clock::now();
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
    } catch (...) {
    }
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

}  // namespace fw
