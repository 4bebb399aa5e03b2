#pragma once

// A real X display for tests that need a window manager's placing, which the offscreen platform
// never does: an Xvfb server of its own on a free display number, with openbox managing it, and
// the X tools that look at and move its windows (xdotool, xprop, xwininfo). Everything it
// starts ends with it. Every wait is bounded.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "support/FileFixture.h"

namespace testsupport {

class RealDisplay {
public:
    // The programs it needs that are not installed (space-separated), "" when all are.
    static std::string MissingTools();

    // Starts the server with one screen of `width` by `height` and the window manager on it.
    RealDisplay(int width, int height);
    ~RealDisplay();
    RealDisplay(const RealDisplay&) = delete;
    RealDisplay& operator=(const RealDisplay&) = delete;

    // Whether the server answers and the window manager manages it; else why not.
    bool Ready() const { return why_.empty(); }
    const std::string& Why() const { return why_; }
    // The DISPLAY value of the server (":N").
    const std::string& Name() const { return name_; }

    // A top-level window as the window manager has it.
    struct Place {
        int left = 0, top = 0, width = 0, height = 0;   // the client area on the screen
        // The frame around it: its title bar and borders.
        int frameLeft = 0, frameRight = 0, frameTop = 0, frameBottom = 0;
    };
    // The client window of `pid` that the window manager framed and shows, if there is one.
    std::optional<std::string> ShownWindowOf(pid_t pid) const;
    std::optional<Place> PlaceOf(const std::string& window) const;
    // Asks the window manager to move the window's client area to (left, top).
    bool Move(const std::string& window, int left, int top) const;

    // Runs an X client on the display (at most 20 s) and answers what it printed; its exit
    // status goes to `status`.
    std::string Run(const std::vector<std::string>& argv, int* status = nullptr) const;

private:
    std::string name_;
    std::string why_;
    testfs::TempDir home_;   // the window manager's
    pid_t server_ = -1;
    pid_t manager_ = -1;
};

}   // namespace testsupport
