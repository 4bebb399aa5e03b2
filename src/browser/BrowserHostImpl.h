/*
 * Declares a host with no fields of its own, so one instance can serve every window, and the
 * window is passed to each call that concerns one. The calls fall into three groups: finding and
 * making windows, reading and updating the file pane and tree, and commands to the window itself.
 */
#pragma once

// The browser windows of the running program as the one BrowserHost: the application
// registers an instance at start-up, browser tests register their own.

#include "host/BrowserHost.h"

class BrowserHostImpl : public BrowserHost {
public:
    fw::Ref<fw::Window> NewBrowserWindow() override;
    fw::Ref<fw::Window> RestoreBrowserWindow(const fw::Ref<fw::XmlNode>& node) override;
    bool IsBrowserWindow(const fw::Window& window) const override;
    // The shell's main window if it is a browser window, else the first one open, else nil.
    fw::Ref<fw::Window> FrontBrowserWindow() const override;
    fw::Array<fw::Ref<fw::Window>> BrowserWindows() const override;
    fw::Ref<pluginkit::MacAliasMBS> CurrFolder(const fw::Window& window) const override;
    fw::Ref<TransportableItem> SavedState(const fw::Ref<fw::Window>& window) const override;
    void StoreClosingSettings(fw::Window& window) override;

    fw::Ref<pluginkit::MacAliasMBS> ListedFolder(const fw::Window& window) const override;
    std::vector<PaneItem> PaneItems(const fw::Window& window) const override;
    fw::Array<fw::Ref<fw::FolderItem>> SelectedItems(fw::Window& window) override;
    void SetPaneNoUpdate(fw::Window& window, bool noUpdate) override;
    void NotifyPaneOfChange(fw::Window& window) override;
    void NotifyPaneOfChangedEntries(fw::Window& window) override;
    void UpdatePane(fw::Window& window) override;
    bool TreeReading(const fw::Window& window) const override;

    void RefreshWindow(fw::Window& window) override;
    // Gives -1 for a window that is no browser window.
    int32_t Theme(const fw::Window& window) const override;
    void SetTheme(fw::Window& window, int32_t theme, bool allWindows) override;
    void NewTab(fw::Window& window, const fw::Ref<fw::FolderItem>& folder, bool select) override;
    void ShowFolder(fw::Window& window, const fw::Ref<fw::FolderItem>& folder) override;
    void StopSearch(fw::Window& window) override;
    // Does nothing for a nil folder; for one without a parent it only stops the search.
    void ShowParentFromFilterColumn(fw::Window& window, const fw::Ref<fw::FolderItem>& folder) override;
    void FilterColumnHidden(fw::Window& window) override;
};
