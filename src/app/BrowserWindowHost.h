#pragma once

// What the application object needs of the browser windows it opens and lists, until it can
// call the browser window class itself: the browser layer (or a test) implements it and the
// start-up registers it with App::SetBrowserWindowHost.

#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Ref.h"
#include "platform/pluginkit/MacAliasMBS.h"

class BrowserWindowHost {
public:
    virtual ~BrowserWindowHost() = default;

    // A browser window made by its constructor for a new window, not shown yet.
    virtual fw::Ref<fw::Window> NewBrowserWindow() = 0;
    // Whether the window is a browser window.
    virtual bool IsBrowserWindow(const fw::Window& window) const = 0;
    // The browser window's current folder as its alias record (nil when it has none).
    virtual fw::Ref<pluginkit::MacAliasMBS> CurrFolder(const fw::Window& window) const = 0;
};
