#pragma once

// What the application object needs of the browser windows it opens, restores, lists and
// saves: the browser layer implements it (BrowserWindows.h), tests give a stand-in, and the
// start-up registers it with App::SetBrowserWindowHost.

#include <cstdint>

#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Ref.h"
#include "platform/fw/values/Xml.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "prefs/TransportableItem.h"

class BrowserWindowHost {
public:
    virtual ~BrowserWindowHost() = default;

    // A browser window made by its constructor for a new window, not shown yet.
    virtual fw::Ref<fw::Window> NewBrowserWindow() = 0;
    // A browser window restored from a saved "TrovexWindow" element, not shown yet.
    virtual fw::Ref<fw::Window> RestoreBrowserWindow(const fw::Ref<fw::XmlNode>& node) = 0;
    // Whether the window is a browser window.
    virtual bool IsBrowserWindow(const fw::Window& window) const = 0;
    // The browser window's current folder as its alias record (nil when it has none).
    virtual fw::Ref<pluginkit::MacAliasMBS> CurrFolder(const fw::Window& window) const = 0;
    // Applies colour theme `theme` to the browser window; with `allWindows` it becomes the
    // program's theme and every open browser window takes it.
    virtual void SetTheme(fw::Window& window, int32_t theme, bool allWindows) = 0;
    // The browser window as the value the saved window set writes (its "TrovexWindow").
    virtual fw::Ref<TransportableItem> SavedState(const fw::Ref<fw::Window>& window) const = 0;
    // Stores the settings the browser window leaves behind when it closes.
    virtual void StoreClosingSettings(fw::Window& window) = 0;
};
