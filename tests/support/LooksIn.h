#pragma once

// Drawing a window whose controls draw files from looks read on workers: the first painting
// asks for the looks and draws without them, the one after they are in draws them.

#include "platform/fw/gui/Window.h"
#include "support/EventWait.h"
#include "support/TestHarness.h"

namespace testsupport {

// Paints `window`, waits until the looks `control` asked for while painting are in
// (`LooksPending`), and paints it again: True when they came in.
template <class Control>
bool PaintedWithLooks(fw::Window& window, const Control& control)
{
    fw::test::Render(window);
    // Once in, a look stays: a painting meanwhile may ask for the next one.
    bool in = false;
    WaitUntil([&] { return in = in || !control.LooksPending(); });
    if (!in) return false;
    fw::test::Render(window);
    return true;
}

}   // namespace testsupport
