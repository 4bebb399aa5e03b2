#pragma once

// What the Get Info window's tests share: a fresh application per test, the file manager's
// D-Bus calls and the URL opener recorded instead of made, every message box answered and
// recorded, and a home and a Desktop folder of the test's own.

#include <gtest/gtest.h>

#include <cstdlib>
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
#include "support/ConfigHome.h"
#include "support/FileFixture.h"
#include "support/GuiFixture.h"
#include "support/TestHarness.h"

namespace infotest {

class GetInfoTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        WindowManager::ResetForTesting();
        InstallEditSelectAll(*app);
        CarbonModule::SetAquaVar();
        testfs::MakeDir(dir / "Desktop");
        testfs::MakeDir(dir / "config");
        testfs::MakeDir(dir / "data");
        testfs::MakeDir(dir / "home");
        testfs::WriteFile(dir / "config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + (dir / "Desktop") + "\"\n");
        config_ = std::make_unique<testfs::ConfigHome>(dir / "config");
        const char* data = std::getenv("XDG_DATA_HOME");
        oldData_ = data ? std::string(data) : std::string();
        hadData_ = data != nullptr;
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        const char* home = std::getenv("HOME");
        oldHome_ = home ? std::string(home) : std::string();
        hadHome_ = home != nullptr;
        ::setenv("HOME", (dir / "home").c_str(), 1);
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
        if (hadData_) ::setenv("XDG_DATA_HOME", oldData_.c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
        if (hadHome_) ::setenv("HOME", oldHome_.c_str(), 1);
        else ::unsetenv("HOME");
        config_.reset();
        GuiTest::TearDown();
        WindowManager::ResetForTesting();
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

    testfs::TempDir dir;
    testfs::DialogRecorder boxes;
    std::vector<std::pair<std::string, std::vector<std::string>>> calls;
    std::vector<std::string> opened;
    bool busWorks = true;

private:
    std::unique_ptr<testfs::ConfigHome> config_;
    std::string oldData_;
    bool hadData_ = false;
    std::string oldHome_;
    bool hadHome_ = false;
};

}  // namespace infotest
