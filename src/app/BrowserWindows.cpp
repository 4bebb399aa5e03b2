/*
 * Serves the application's browser window requests by making TrovexWND objects or by casting the
 * given framework window to TrovexWND; where the cast is a dynamic_cast, another kind of window
 * answers false or nil, or is left untouched.
 */
#include "app/BrowserWindows.h"

#include "browser/TrovexWND.h"

fw::Ref<fw::Window> BrowserWindows::NewBrowserWindow() { return fw::New<TrovexWND>(true); }

fw::Ref<fw::Window> BrowserWindows::RestoreBrowserWindow(const fw::Ref<fw::XmlNode>& node)
{
    // The argument picks the constructor: a node restores a saved window, while true in
    // NewBrowserWindow makes a new one.
    return fw::New<TrovexWND>(node);
}

bool BrowserWindows::IsBrowserWindow(const fw::Window& window) const
{
    return dynamic_cast<const TrovexWND*>(&window) != nullptr;
}

fw::Ref<pluginkit::MacAliasMBS> BrowserWindows::CurrFolder(const fw::Window& window) const
{
    auto* browser = dynamic_cast<const TrovexWND*>(&window);
    return browser ? browser->CurrFolder : nullptr;
}

void BrowserWindows::SetTheme(fw::Window& window, int32_t theme, bool allWindows)
{
    if (auto* browser = dynamic_cast<TrovexWND*>(&window)) browser->SetTheme(theme, allWindows);
}

fw::Ref<TransportableItem> BrowserWindows::SavedState(const fw::Ref<fw::Window>& window) const
{
    return window.As<TrovexWND>();
}

void BrowserWindows::StoreClosingSettings(fw::Window& window)
{
    if (auto* browser = dynamic_cast<TrovexWND*>(&window)) browser->StoreClosingSettings();
}
