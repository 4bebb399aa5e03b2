#pragma once

// The one way work crosses from another thread to the GUI thread: a job posted as an event
// and run from the GUI thread's event loop. Used by the worker waits (Thread.cpp), the file
// operations, the quit signals and the folder-change polls.

#include <functional>

namespace fw {

// Hands `job` to the GUI thread, which runs it from its event loop; callable from any thread.
// Each job is one posted event, so jobs run in the order they were posted, among the other
// posted events in the order all of them came. A job posted once the application object is
// going or gone, or still queued when it goes, is dropped without running: it is destroyed on
// the thread that drops it. What the posting thread wrote before the post is seen by the job,
// through a lock ThreadSanitizer can follow (Qt's own queue is hidden from it).
void PostToMainThread(std::function<void()> job);

}   // namespace fw
