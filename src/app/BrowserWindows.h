#pragma once

// The browser windows of the running program: the application object's BrowserWindowHost
// over TrovexWND, registered by the start-up.

#include "app/BrowserWindowHost.h"

class BrowserWindows : public BrowserWindowHost {
public:
    fw::Ref<fw::Window> NewBrowserWindow() override;
    fw::Ref<fw::Window> RestoreBrowserWindow(const fw::Ref<fw::XmlNode>& node) override;
    bool IsBrowserWindow(const fw::Window& window) const override;
    fw::Ref<pluginkit::MacAliasMBS> CurrFolder(const fw::Window& window) const override;
    void SetTheme(fw::Window& window, int32_t theme, bool allWindows) override;
    fw::Ref<TransportableItem> SavedState(const fw::Ref<fw::Window>& window) const override;
    void StoreClosingSettings(fw::Window& window) override;
};
