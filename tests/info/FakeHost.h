#pragma once

// A browser window and its pane for the batch changer's tests: the pane lists a real folder
// (dot-files hidden, sorted by name as bytes), remembers what the run asked of it, and
// counts its re-reads.

#include <dirent.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "host/BrowserHost.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Window.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "support/GuiFixture.h"
#include "support/RecordingHost.h"

namespace infotest {

class FakeHost : public testsupport::RecordingHost {
public:
    FakeHost() : RecordingHost(false) { previous_ = BrowserHost::Register(this); }
    ~FakeHost() override { BrowserHost::Register(previous_); }

    // Shows `folder` in a pane of a new fake browser window.
    void Open(const std::string& folder)
    {
        window = fw::New<EmptyWindow>(400, 300);
        window->Title = " ";
        listed = fw::New<pluginkit::MacAliasMBS>();
        listed->Create(nullptr, fw::FolderItem::FromPath(folder));
        folder_ = folder;
        Reread();
    }
    // Lists the folder again, as the pane does after a change notice.
    void Reread()
    {
        items.clear();
        std::vector<std::string> names;
        if (DIR* d = ::opendir(folder_.c_str())) {
            while (dirent* e = ::readdir(d)) {
                const std::string n = e->d_name;
                if (!n.empty() && n[0] != '.') names.push_back(n);
            }
            ::closedir(d);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) {
            PaneItem item;
            item.file = fw::FolderItem::FromPath(folder_ + "/" + n);
            item.device = item.file->DeviceNumber();
            item.inode = item.file->InodeNumber();
            item.selected = selectedNames.count(n) > 0;
            items.push_back(item);
        }
    }

    bool IsBrowserWindow(const fw::Window& w) const override { return window && &w == window.get(); }
    fw::Ref<fw::Window> FrontBrowserWindow() const override { return window && window->IsOpen() ? window : nullptr; }
    fw::Ref<pluginkit::MacAliasMBS> CurrFolder(const fw::Window&) const override { return listed; }
    fw::Ref<pluginkit::MacAliasMBS> ListedFolder(const fw::Window&) const override { return listed; }
    std::vector<PaneItem> PaneItems(const fw::Window&) const override
    {
        ++itemReads;
        return items;
    }
    void SetPaneNoUpdate(fw::Window&, bool noUpdate) override { noUpdateLog.push_back(noUpdate); }
    void NotifyPaneOfChange(fw::Window&) override
    {
        ++notices;
        Reread();
    }
    void UpdatePane(fw::Window&) override { ++updates; }

    fw::Ref<fw::Window> window;
    fw::Ref<pluginkit::MacAliasMBS> listed;
    std::vector<PaneItem> items;
    std::set<std::string> selectedNames;
    mutable int itemReads = 0;
    int notices = 0;
    int updates = 0;
    std::vector<bool> noUpdateLog;

private:
    BrowserHost* previous_ = nullptr;
    std::string folder_;
};

}   // namespace infotest
