/*
 * Answers questions about browser windows with nothing (null, false, empty lists, a theme of -1)
 * and lets commands fall through without effect, so code that asks the registered BrowserHost runs
 * with no window behind it. Putting a host in place goes through BrowserHost::Register, which
 * keeps a single current host and hands back the one it replaces. Registrations therefore have to
 * nest: the last one made must be the first destroyed, or an older host is put back too early.
 */
#pragma once

// A BrowserHost without browser windows, for tests below the browser layer (and of the
// application shell): they install the openers they drive. HostRegistration registers a host
// for a scope and then puts back the one registered before.

#include <vector>

#include "host/BrowserHost.h"

namespace testsupport {

class NullBrowserHost : public BrowserHost {
public:
    fw::Ref<fw::Window> NewBrowserWindow() override { return nullptr; }
    fw::Ref<fw::Window> RestoreBrowserWindow(const fw::Ref<fw::XmlNode>&) override { return nullptr; }
    bool IsBrowserWindow(const fw::Window&) const override { return false; }
    fw::Ref<fw::Window> FrontBrowserWindow() const override { return nullptr; }
    fw::Array<fw::Ref<fw::Window>> BrowserWindows() const override { return {}; }
    fw::Ref<pluginkit::MacAliasMBS> CurrFolder(const fw::Window&) const override { return nullptr; }
    fw::Ref<TransportableItem> SavedState(const fw::Ref<fw::Window>&) const override { return nullptr; }
    void StoreClosingSettings(fw::Window&) override {}
    fw::Ref<pluginkit::MacAliasMBS> ListedFolder(const fw::Window&) const override { return nullptr; }
    std::vector<PaneItem> PaneItems(const fw::Window&) const override { return {}; }
    Items SelectedItems(fw::Window&) override { return {}; }
    void SetPaneNoUpdate(fw::Window&, bool) override {}
    void NotifyPaneOfChange(fw::Window&) override {}
    void UpdatePane(fw::Window&) override {}
    void RefreshWindow(fw::Window&) override {}
    // RecordingHost gives the same -1 for a window it does not know.
    int32_t Theme(const fw::Window&) const override { return -1; }
    void SetTheme(fw::Window&, int32_t, bool) override {}
    void NewTab(fw::Window&, const fw::Ref<fw::FolderItem>&, bool) override {}
    void ShowFolder(fw::Window&, const fw::Ref<fw::FolderItem>&) override {}
    void StopSearch(fw::Window&) override {}
    void ShowParentFromFilterColumn(fw::Window&, const fw::Ref<fw::FolderItem>&) override {}
    void FilterColumnHidden(fw::Window&) override {}
};

class HostRegistration {
public:
    // The host is held by address and not owned, so it must outlive this object.
    explicit HostRegistration(BrowserHost& host) : before_(BrowserHost::Register(&host)) {}
    ~HostRegistration() { BrowserHost::Register(before_); }
    // A copy would put the earlier host back a second time, perhaps over a newer registration.
    HostRegistration(const HostRegistration&) = delete;
    HostRegistration& operator=(const HostRegistration&) = delete;

private:
    BrowserHost* before_;
};

}   // namespace testsupport
