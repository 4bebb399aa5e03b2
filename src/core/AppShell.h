#pragma once

// What windows below the application layer read and write on the application object: the
// browser window activated last and the description of a drag out of a file view. The
// application object is an AppShell; code that runs without one (tests of a single window)
// gets nil from TheAppShell and skips the upkeep.

#include <string>

#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Ref.h"

class AppShell {
public:
    virtual ~AppShell() = default;

    // The browser window activated last; each browser window sets it on activation and clears
    // it when it closes while it is the one held. Nil until one was activated.
    fw::Ref<fw::Window> MainWin;
    // The description of a drag out of a file view while it runs; written by the file view.
    std::string Dragged;
};

// The running application object as an AppShell, nil when there is none or it is not one.
AppShell* TheAppShell();
