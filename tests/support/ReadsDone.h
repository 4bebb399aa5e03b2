#pragma once

// Waiting for a view's reads to come in (a folder tree reads its folders on workers): the event
// loop keeps running meanwhile.

#include "support/EventWait.h"

namespace testsupport {

// True once every read asked for until now has come in (a folder that keeps changing may be
// read again meanwhile, which the answer does not wait for).
template <class View>
bool ReadsDone(const View& view)
{
    const uint64_t asked = view.ReadsAskedFor();
    bool done = false;
    WaitUntil([&] { return done = !view.ReadingUpTo(asked); });
    return done;
}

}   // namespace testsupport
