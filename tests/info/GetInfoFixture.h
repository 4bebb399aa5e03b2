#pragma once

// What the Get Info window's tests share: a fresh application per test, the file manager's
// D-Bus calls and the URL opener recorded instead of made, every message box answered and
// recorded, and the program world with a home and a Desktop folder of the test's own.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CarbonModule.h"
#include "core/WindowManager.h"
#include "info/GetInfoWND.h"
#include "platform/finder/DesktopServices.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Date.h"
#include "support/FileFixture.h"
#include "support/GuiFixture.h"
#include "support/ProgramWorld.h"
#include "support/TestHarness.h"

namespace infotest {

class GetInfoTest : public testsupport::ProgramWorld {
protected:
    void SetUp() override
    {
        testfs::MakeDir(dir / "Desktop");
        testfs::MakeDir(dir / "config");
        testfs::WriteFile(dir / "config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + (dir / "Desktop") + "\"\n");
        Enter({dir / "home", dir / "config", dir / "data"});
        app = std::make_unique<TestApp>();
        InstallEditSelectAll(*app);
        CarbonModule::SetAquaVar();
        finder::SetFileManagerBus({[this](const std::string& method, const std::vector<std::string>& uris) {
            calls.emplace_back(method, uris);
            return busWorks;
        }});
        fw::SetURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return false;
        });
    }
    void TearDown() override
    {
        fw::test::OnModal(nullptr);
        fw::SetNowForTesting(nullptr);
        finder::SetFileManagerBus({});
        fw::SetURLOpener(nullptr);
        CloseAllWindows();
        app.reset();
        Leave();
    }
    fw::Ref<GetInfoWND> Show(const std::string& path)
    {
        auto w = fw::New<GetInfoWND>();
        w->GetFileInfo(fw::FolderItem::FromPath(path));
        return w;
    }
    bool Listed(fw::Window& w)
    {
        for (const auto& entry : WindowManager::WindowList())
            if (entry.get() == &w) return true;
        return false;
    }

    std::unique_ptr<TestApp> app;
    testfs::TempDir dir;
    testfs::DialogRecorder boxes;
    std::vector<std::pair<std::string, std::vector<std::string>>> calls;
    std::vector<std::string> opened;
    bool busWorks = true;
};

}   // namespace infotest
