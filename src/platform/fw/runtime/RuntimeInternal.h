#pragma once

// Pieces shared by Thread.cpp and EventLoop.cpp; not for use outside the run time.

namespace fw::detail {

// One pass over pending events with user input held back (queued input stays queued,
// posted input is posted again afterwards). With `wait`, blocks until something arrives.
void ProcessEventsWithoutInput(bool wait);
// The same pass letting user input through, unless input is being held back around it.
void ProcessEventsTakingInput(bool wait);

}   // namespace fw::detail
