#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include <QEvent>

namespace fw {

class Thread;

// The main thread's yield in long loops (listing, copying, sorting a view's rows). It
// processes pending events at most every ~10 ms and holds user input back meanwhile, so no
// click or key re-enters a view that is half changed; timers, repaints and cooperative
// threads do run. Called on a cooperative thread it yields that thread instead.
void YieldToEventLoop();

// As YieldToEventLoop, but the input the window system queued is taken in too and held back
// like posted input (in order, until the loop takes input again), so that a key the hold lets
// act, the quit key, acts now: for a start that makes its windows one by one, which must not
// keep the user's quit waiting until the last one is made.
void YieldTakingQueuedInput();

// The main thread's yield between two steps of an animation: like YieldToEventLoop it holds
// user input back, but it always runs the event loop, for one frame of the display (about
// 16 ms), so that each step is on the screen for a frame before the next is drawn. On a
// cooperative thread it sleeps that thread for the frame.
void YieldForFrame();

// The application's DoEvents: processes every pending event, user input included. With
// milliseconds >= 0 it keeps the event loop running that long (without spinning). On a
// cooperative thread it yields that thread (sleeping it for the given time).
void DoEvents(int32_t milliseconds = -1);

// The framework's UserCancelled: True when the user pressed a stop key (Esc, Ctrl+.) since
// the last check. On the main thread it takes in pending input so the key can arrive,
// holding every other input back (in order) until the loop returns to the event loop.
// A check that follows no other within a second counts only keys pressed from then on.
bool UserCancelled();

// While one lives, a long operation runs: the user's input waits (as in a held stretch) and
// goes to its targets in order when it ends, where an outer hold or operation takes it again;
// a modal box shown meanwhile (an error, a question the operation asks) takes its own at once.
// A stop key typed anywhere else calls `stop` instead. Drags, which cannot wait, are refused.
// Keys typed into a window shown since it began and closed by its end (its progress window) go to
// the window that had the keyboard when it began.
class OperationInputHold {
public:
    explicit OperationInputHold(std::function<void()> stop);
    ~OperationInputHold();
    OperationInputHold(const OperationInputHold&) = delete;
    OperationInputHold& operator=(const OperationInputHold&) = delete;

private:
    uint64_t number_ = 0;
};

// The cooperative thread running now, nil on the main thread.
Thread* CurrentThread();

// How the main thread waits for work on a worker thread.
enum class WorkerWait {
    HoldInput,   // events run; user input waits until the work is done
    TakeInput,   // user input is handled too (a folder's catalogue read): the caller must
                 // expect any handler, even one that closes its window, to run meanwhile.
                 // Inside a stretch that holds input back, input stays held.
};

// Runs `work` on a worker OS thread and waits for it: a cooperative thread is put in the
// Waiting state meanwhile, the main thread keeps processing events (user input as `wait`
// says). An exception thrown by `work` is raised again in the caller. `work` must not touch
// Qt objects or program state that the GUI thread uses.
void RunOnWorkerThread(std::function<void()> work, WorkerWait wait = WorkerWait::HoldInput);

// Starts `work` on a worker OS thread and returns at once: the caller learns of its end by
// what `work` tells it (a WorkerNotice), so a caller may stop waiting for work that hangs.
// `work` keeps alive what it uses, catches what it throws, and must not touch Qt objects or
// program state that the GUI thread uses.
void StartOnWorkerThread(std::function<void()> work);

// The work the calling worker OS thread runs, numbered from 1 across the workers (0 off a
// worker): a worker runs one piece of work after another, so a test that holds the first read
// of each piece tells them apart by this, not by the thread.
uint64_t WorkerWorkNumber();

// How many worker OS threads have ended their work and wait for more (tests).
int WorkersWaitingForWork();

// The most worker OS threads kept waiting for work: one that ends its work with as many waiting
// ends too, so a burst of work that hung on a dead disk does not keep its threads for good.
constexpr int kWorkersKept = 16;

// Waits until the work handed to RunOnWorkerThread and StartOnWorkerThread has ended, at most
// `patience`: True when it all did. The application object's end calls it, so that no work
// runs on while the program's and the libraries' statics go; work held by a disk that does not
// answer keeps the quit only that long. The workers waiting for more stay: they touch nothing,
// and the work of a later application object (in the tests) runs on them.
bool AwaitWorkerWork(std::chrono::milliseconds patience);

// Waits as AwaitWorkerWork, then ends the workers waiting for more and joins them; True when
// all the work ended in time. The tests' main calls it before the process ends, so that no
// worker ends while the statics go; a test, to start with no worker waiting.
bool AwaitWorkerThreads(std::chrono::milliseconds patience);

// What a worker OS thread tells the GUI thread: "something is ready". The worker posts it
// from any thread; a cooperative thread waits for it in state Waiting (so it costs nothing
// while it waits), the main thread by processing events without user input.
class WorkerNotice {
public:
    WorkerNotice();
    ~WorkerNotice();
    WorkerNotice(const WorkerNotice&) = delete;
    WorkerNotice& operator=(const WorkerNotice&) = delete;
    // Any thread.
    void Post();
    // GUI thread: True when the notice was posted since the last Wait; otherwise waits for
    // it up to `timeoutMs` and answers whether it came. A cooperative thread that is killed
    // meanwhile unwinds from here.
    bool Wait(int32_t timeoutMs);

    struct State;

private:
    std::shared_ptr<State> state_;
};

// Runs `work` on the main context. Called on the main thread it simply runs it; called on a
// cooperative thread, the thread waits (state Waiting) while `work` runs from the main event
// loop, so a modal box or dialog that `work` shows runs its own loop there, with timers and
// the other threads going on, instead of a nested loop on the fiber. An exception thrown by
// `work` is raised again in the caller.
void RunOnMainContext(const std::function<void()>& work);

// A point in worker work where a test can hold it (HoldWorkerAt); otherwise one atomic read.
void WorkerCheckpoint();

// Exceptions that escape a thread's Run or a timer's Action go to this handler (the
// application object installs one). It answers True when it handled the exception.
// Without a handler, or when it answers False, the exception is logged and dropped.
using UnhandledExceptionHandler = std::function<bool(std::exception_ptr)>;
void SetUnhandledExceptionHandler(UnhandledExceptionHandler handler);
bool ReportUnhandledException(std::exception_ptr error);

// Ends every cooperative thread (each unwinds through ThreadEndException). The application
// calls it when it quits, before its windows go.
void KillAllThreads();

// Whether an event of this type is the user's input (keys, mouse, wheel, touch, tablet),
// which is held back while a half-done listing or operation yields.
bool IsUserInputEvent(QEvent::Type t);

// Test seam: the least time between two event-processing passes of YieldToEventLoop.
void SetYieldInterval(int32_t milliseconds);

// Test seam: the worker that reaches the `checkpoint`-th WorkerCheckpoint from now (1: the
// next) waits there until ReleaseWorker, so a test can act while work is half done.
// WorkerHeld answers whether a worker waits there now. ReleaseWorker also disarms a hold
// that no worker reached.
void HoldWorkerAt(int64_t checkpoint);
bool WorkerHeld();
void ReleaseWorker();

}   // namespace fw
