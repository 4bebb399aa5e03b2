#pragma once

// A long file operation on the main thread: while one is active the stop keys (Esc, and
// Ctrl+. which stands for Command-period) are watched in every window, the one it was
// started from included (a modal tool window, say), other user input waits until it ends
// (fw::OperationInputHold) so no handler re-enters half-done work, and blocking steps run on
// a worker OS thread while the windows keep repainting. Only a modal box shown since it began
// (an error, a question the operation asks) takes input meanwhile.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/finder/FileOps.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Event.h"

namespace finder {

// Where a long operation stands: items done of the total, the item at hand and the phase. A
// deletion learns its total as it reads its folders: it tells 0 until it has read them all. Finished comes last, once,
// before the operation tells the user anything.
struct OperationProgress {
    enum class Phase { Preparing, Folders, Files, Deleting, Finished };
    Phase phase = Phase::Preparing;
    size_t done = 0, total = 0;
    std::string currentName;   // raw bytes
    // While a single file is copied: its bytes copied so far and its size (0 otherwise).
    int64_t bytesDone = 0, bytesTotal = 0;
};

class Operation {
public:
    Operation();
    ~Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    // Set by a stop key (or by RequestStop); the flag is handed to the worker steps.
    const std::atomic<bool>* StopFlag() const { return &stop_; }
    bool Stopped();   // pumps events first, then answers the flag
    // Stops this operation and the ones around it: an operation made inside another is a part
    // of it (a row of a run over several), and the user who stops a part stops the whole.
    void RequestStop();
    // Processes pending events (at most every ~10 ms), stop keys included.
    void Pump(bool force = false);
    // Runs work on a worker OS thread and waits, pumping events; an exception is raised again.
    // `waiting`, when given, runs on this thread after each pass of the wait. The worker passes
    // a fw::WorkerCheckpoint before the work, where a test may hold it.
    void RunOnWorker(const std::function<void()>& work, const std::function<void()>& waiting = {});

    // Raised by the copy, move and delete algorithms as they go; a progress window binds it.
    fw::Event<void(const OperationProgress&)> Progress;
    // Finished is reported once; the destructor reports it when the operation did not.
    void Report(OperationProgress::Phase phase, size_t done, size_t total, const std::string& currentName = {});
    void Report(const OperationProgress& progress);

    // The jobs, with or without a window following them. Delete runs `deleter` in slices on
    // a worker, reporting Deleting after each (the total 0 while the deleter does not know it
    // yet), until it is done, fails or a stop key ends it.
    TreeDeleter::Result Delete(TreeDeleter& deleter);
    // Copies what `copier` scanned below its top folder (already made): the folders here, then
    // the files in slices on a worker, reporting each phase; then gives the folders their modes
    // and times. A stop in the file phase keeps what was copied; a stop before the first file
    // removes the folders made again and answers False.
    bool CopyScannedTree(TreeCopier& copier);
    // Copies the one file `copier` scanned on a worker, reporting Files with its name and
    // bytes at once, as its bytes go and at the end. 0, errno or ECANCELED.
    int CopyScannedFile(TreeCopier& copier);

    // The innermost active operation, nil when none.
    static Operation* Current();

private:
    std::atomic<bool> stop_{false};
    Operation* outer_ = nullptr;
    fw::OperationInputHold hold_;
    long long lastPump_ = 0;
    bool finished_ = false;
};

}   // namespace finder
