/*
 * Closes a run's window, clearing stop_ first so that nothing is stopped.
 */
#include "fs/DeletionRun.h"

#include "fs/CopyWND.h"

DeletionRun::DeletionRun(size_t deletions) : deletionsLeft_(deletions) {}

DeletionRun::~DeletionRun()
{
    if (!window_) return;
    window_->stop_ = nullptr;
    if (window_->IsOpen()) window_->Close();
}
