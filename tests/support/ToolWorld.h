#pragma once

// The world of a tool-window test (the delete window, the save list, the stacks): the program
// world with home in the temporary folder `home`, an application object, every dialog
// answered and recorded, and the recording host, whose browser windows' panes are lists the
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
    testsupport::RecordingHost host;
};

}   // namespace tooltest
