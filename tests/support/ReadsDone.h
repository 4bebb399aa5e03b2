#pragma once

// Waiting for a view's reads to come in (a folder tree reads its folders on workers): the event
// loop keeps running meanwhile.

#include "support/EventWait.h"

namespace testsupport {

// True once a moment came with no read under way: every read begun before it has come in. A
// change report may begin another one right after, which the answer does not wait for.
template <class View>
bool ReadsDone(const View& view)
{
    bool done = false;
    WaitUntil([&] { return done = !view.Reading(); });
    return done;
}

}   // namespace testsupport
