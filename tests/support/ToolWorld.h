#pragma once

// The world of a tool-window test (the delete window, the save list, the stacks): the program
// world with home in the temporary folder `home`, an application object, every dialog
// answered and recorded, and a browser host with browser windows whose panes are lists the
// test fills.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

#include "host/BrowserHost.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Window.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "support/FileFixture.h"
#include "support/GuiFixture.h"
#include "support/ProgramWorld.h"
#include "support/RecordingHost.h"

namespace tooltest {

// Browser windows as plain windows; each pane is a list of items and a record of what the
// tools asked of it ("noUpdate 1", "noUpdate 0", "notify", "update").
class ToolHost : public testsupport::RecordingHost {
public:
    ToolHost() : RecordingHost(false) {}

    struct Browser {
        fw::Ref<fw::Window> window;
        std::vector<PaneItem> items;
        std::string currFolder;   // "" for none
        std::vector<std::string> paneCalls;
    };

    fw::Ref<fw::Window> AddWindow(int32_t width = 694, int32_t height = 300)
    {
        auto w = fw::New<EmptyWindow>(width, height);
        w->Title = "Browser " + std::to_string(browsers.size() + 1);
        browsers.push_back({w, {}, "", {}});
        front = w;
        return w;
    }
    Browser* Find(const fw::Window& w)
    {
        for (Browser& b : browsers)
            if (b.window.get() == &w) return &b;
        return nullptr;
    }
    const Browser* Find(const fw::Window& w) const { return const_cast<ToolHost*>(this)->Find(w); }
    // The pane of `w` shows these paths, in this order.
    void ShowItems(const fw::Window& w, const std::vector<std::string>& paths)
    {
        Browser* b = Find(w);
        b->items.clear();
        for (const std::string& p : paths) {
            PaneItem item;
            item.file = fw::FolderItem::FromPath(p);
            item.device = item.file->DeviceNumber();
            item.inode = item.file->InodeNumber();
            b->items.push_back(item);
        }
    }

    bool IsBrowserWindow(const fw::Window& w) const override { return Find(w) != nullptr; }
    fw::Ref<fw::Window> FrontBrowserWindow() const override { return front && front->IsOpen() ? front : nullptr; }
    fw::Ref<pluginkit::MacAliasMBS> CurrFolder(const fw::Window& w) const override
    {
        const Browser* b = Find(w);
        if (!b || b->currFolder.empty()) return nullptr;
        auto record = fw::New<pluginkit::MacAliasMBS>();
        record->Create(nullptr, fw::FolderItem::FromPath(b->currFolder));
        return record;
    }
    std::vector<PaneItem> PaneItems(const fw::Window& w) const override
    {
        const Browser* b = Find(w);
        return b ? b->items : std::vector<PaneItem>{};
    }
    void SetPaneNoUpdate(fw::Window& w, bool noUpdate) override
    {
        if (Browser* b = Find(w)) b->paneCalls.push_back(noUpdate ? "noUpdate 1" : "noUpdate 0");
    }
    void NotifyPaneOfChange(fw::Window& w) override
    {
        if (Browser* b = Find(w)) b->paneCalls.push_back("notify");
    }
    void UpdatePane(fw::Window& w) override
    {
        if (Browser* b = Find(w)) b->paneCalls.push_back("update");
    }

    std::vector<Browser> browsers;
    fw::Ref<fw::Window> front;
};

class ToolWorld : public testsupport::ProgramWorld {
protected:
    void SetUp() override
    {
        home = std::make_unique<testfs::TempDir>();
        Enter({home->path(), "", ""});
        app = std::make_unique<TestApp>();
        auto bar = fw::New<fw::MenuBar>();
        auto edit = fw::New<fw::MenuItem>("Edit");
        edit->Name = "EditMenu";
        auto selectAll = fw::New<fw::MenuItem>("Select All");
        selectAll->Name = "EditSelectAll";
        selectAll->KeyboardShortcut = "Cmd+A";
        selectAll->AutoEnable = true;
        edit->Append(selectAll);
        bar->Append(edit);
        app->MenuBar = bar;
        dialogs = std::make_unique<testfs::DialogRecorder>();
        BrowserHost::Register(&host);
    }
    void TearDown() override
    {
        CloseAllWindows();
        dialogs.reset();
        app.reset();
        Leave();
        home.reset();
    }

    std::string TrashFiles() const { return *home / ".local/share/Trash/files"; }
    std::string TrashInfo() const { return *home / ".local/share/Trash/info"; }

    std::unique_ptr<testfs::TempDir> home;
    std::unique_ptr<TestApp> app;
    std::unique_ptr<testfs::DialogRecorder> dialogs;
    ToolHost host;
};

}   // namespace tooltest
