#pragma once

// Several deletions that the user started as one (the delete window's rows), each its own
// operation, shown as one: one progress window, opened half a second after the first began,
// one count of the items deleted that goes on from each deletion to the next, and a bar that
// knows its total only in the last deletion, once that has read all its folders. A stop key
// or the window's close box ends the run. CopyWND follows each operation for it.

#include <chrono>
#include <cstddef>

#include "platform/fw/values/Ref.h"

class CopyWND;

class DeletionRun {
public:
    explicit DeletionRun(size_t deletions);
    ~DeletionRun();   // closes the window
    DeletionRun(const DeletionRun&) = delete;
    DeletionRun& operator=(const DeletionRun&) = delete;

    // Whether a stop key or the window's close box ended one of its deletions.
    bool Stopped() const { return stopped_; }

private:
    friend class CopyWND;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    fw::Ref<CopyWND> window_;
    size_t deletedBefore_ = 0;   // by the deletions that ended
    size_t deletedNow_ = 0;      // by the one under way, as last reported
    size_t deletionsLeft_;       // the one under way among them
    bool stopped_ = false;
};
