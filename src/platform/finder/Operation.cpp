#include "platform/finder/Operation.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/PostToMainThread.h"
#include "platform/fw/runtime/Thread.h"

namespace finder {

namespace {

Operation* gCurrent = nullptr;

long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}   // namespace

// The input typed meanwhile waits for the end, the stop keys excepted: they stop it, typed
// in whichever window, the modal one it was started from included.
Operation::Operation() : outer_(gCurrent), hold_([this] { RequestStop(); }) { gCurrent = this; }

Operation::~Operation()
{
    // A window following the operation closes even when it ended by an exception.
    try {
        if (!finished_) Report(OperationProgress::Phase::Finished, 0, 0);
    } catch (...) {}
    gCurrent = outer_;
}

Operation* Operation::Current() { return gCurrent; }

void Operation::RequestStop()
{
    for (Operation* op = this; op; op = op->outer_) op->stop_ = true;
}

void Operation::Report(OperationProgress::Phase phase, size_t done, size_t total, const std::string& currentName)
{
    Report(OperationProgress{phase, done, total, currentName});
}

void Operation::Report(const OperationProgress& progress)
{
    if (finished_) return;
    finished_ = progress.phase == OperationProgress::Phase::Finished;
    Progress(progress);
}

void Operation::Pump(bool force)
{
    if (fw::Thread::Current()) {
        fw::Thread::YieldNow();
        return;
    }
    if (!QCoreApplication::instance()) return;
    long long now = NowMs();
    if (!force && now - lastPump_ < 10) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    lastPump_ = NowMs();
}

bool Operation::Stopped()
{
    Pump();
    return stop_.load();
}

TreeDeleter::Result Operation::Delete(TreeDeleter& deleter)
{
    using Result = TreeDeleter::Result;
    // A stop key pressed before the deletion began deletes nothing.
    Result r = Stopped() ? Result::Stopped : Result::More;
    while (r == Result::More) {
        RunOnWorker([&] { r = deleter.Step(StopFlag(), 50); });
        if (r != Result::More) break;
        Report(OperationProgress::Phase::Deleting, deleter.done, deleter.TotalKnown() ? deleter.found : 0,
               deleter.CurrentName());
        if (Stopped()) r = Result::Stopped;
    }
    Report(OperationProgress::Phase::Finished, deleter.done, deleter.found);
    return r;
}

bool Operation::CopyScannedTree(TreeCopier& copier)
{
    using Phase = OperationProgress::Phase;
    // Progress counts the items to make below the top folder: its folders, then its files.
    const size_t folders = copier.scan.folders.size();
    const size_t files = copier.scan.files.size();
    const size_t total = folders - 1 + files;
    for (size_t i = 1; i < folders; ++i) {
        copier.MakeFolder(i);
        Report(Phase::Folders, i, total, copier.scan.folders[i].name);
        if (Stopped()) {
            copier.Finish();
            DeleteTree(copier.DestPath(copier.scan.folders[0]), nullptr, nullptr);
            return false;
        }
    }
    // The files, in slices on a worker so that a window keeps drawing and the stop keys work;
    // a slice grows or shrinks to take about 50 ms.
    using Ms = std::chrono::duration<double, std::milli>;
    size_t next = 0, slice = 16;
    while (next < files) {
        const size_t from = next;
        const size_t count = std::min(slice, files - from);
        Ms took{};
        RunOnWorker([&] {
            const auto start = std::chrono::steady_clock::now();
            next = from + copier.CopyFiles(from, count, StopFlag());
            took = std::chrono::steady_clock::now() - start;
        });
        if (took < Ms(25) && slice < (1u << 16)) slice *= 2;
        else if (took > Ms(100) && slice > 1) slice /= 2;
        Report(Phase::Files, folders - 1 + next, total, copier.scan.files[next > from ? next - 1 : from].name);
        if (Stopped() || next < from + count) break;
    }
    copier.Finish();
    return true;
}

int Operation::CopyScannedFile(TreeCopier& copier)
{
    OperationProgress p{OperationProgress::Phase::Files, 0, 1, copier.scan.files.at(0).name};
    p.bytesTotal = copier.scan.files[0].size;
    Report(p);
    // Each chunk the worker copies wakes this thread, which then shows the bytes.
    copier.chunkCopied = [] { fw::PostToMainThread([] {}); };
    int err = 0;
    RunOnWorker([&] { err = copier.CopyFile(0, StopFlag()); },
                [&] {
                    const int64_t bytes = copier.bytesCopied.load(std::memory_order_relaxed);
                    if (bytes == p.bytesDone) return;
                    p.bytesDone = bytes;
                    Report(p);
                });
    copier.chunkCopied = nullptr;
    if (err == 0) {
        p.done = 1;
        p.bytesDone = copier.bytesCopied.load();
        Report(p);
    }
    return err;
}

void Operation::RunOnWorker(const std::function<void()>& work, const std::function<void()>& waiting)
{
    if (fw::Thread::Current() || !QCoreApplication::instance()) {
        fw::RunOnWorkerThread([&work] {
            fw::WorkerCheckpoint();
            work();
        });
        return;
    }
    struct Job {
        std::exception_ptr error;
        std::atomic<bool> done{false};
    };
    auto job = std::make_shared<Job>();
    std::thread worker([job, work] {
        try {
            fw::WorkerCheckpoint();
            work();
        } catch (...) {
            job->error = std::current_exception();
        }
        job->done.store(true);
        fw::PostToMainThread([] {});
    });
    // At least one pass even when the work was quick: a stop key already waiting must be
    // seen before the caller acts on the result.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (waiting) waiting();
    } while (!job->done.load());
    worker.join();
    lastPump_ = NowMs();
    if (job->error) std::rethrow_exception(job->error);
}

}   // namespace finder
