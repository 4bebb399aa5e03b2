#pragma once

// The program world with its folders in `dir` (home, config, data) and a fresh application
// object over the fake browser windows, for the tests of start-up and quit.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeBrowserHost.h"
#include "app/App.h"
#include "bars/PathField.h"
#include "browser/BrowserHostImpl.h"
#include "browser/TrovexWND.h"
#include "app/Menu.h"
#include "core/CarbonModule.h"
#include "core/WindowManager.h"
#include "extras/report/WNDReportIssue.h"
#include "fileview/listers/cFileLister.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Window.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "prefs/TransportManager.h"
#include "prefs/TransportableTrovexWindows.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/ProgramWorld.h"
#include "support/TestHarness.h"

namespace apptest {

class ShellTest : public testsupport::ProgramWorld {
protected:
    void SetUp() override
    {
        UseFakeBrowsers(host);
        savedAqua_ = CarbonModule::IsOSX;
        Enter({dir / "home", dir / "config", dir / "data"});
        // The store stays unread, as before the program starts.
        Preferences::ResetForTesting();
        // Failures nobody caught come up as issue reports: counted, and answered with Cancel.
        fw::test::OnModal([this](fw::Window& w) {
            if (auto* report = dynamic_cast<WNDReportIssue*>(&w)) {
                ++reports;
                report->cancel()->Push();
            }
        });
        MakeApp();
    }
    void TearDown() override
    {
        fw::test::OnModal(nullptr);
        CloseAllWindows();
        app.reset();
        Leave();
        CarbonModule::IsOSX = savedAqua_;
    }

    // A new application object, as a restart makes it (the settings are read again by Open).
    void MakeApp()
    {
        app.reset();
        app = std::make_unique<class App>();
        app->MenuBar = fw::New<class Menu>();
        BrowserHost::Register(windowHost);
        _ApplicationAddMenuHandlers();
    }
    // Open as the event loop raises it: a failure goes to UnhandledException.
    void Open()
    {
        fw::Guarded([this] { app->Event_Open(); });
    }
    // The end of a run: the quit, then the object goes; the store is forgotten as at a restart.
    void QuitAndRestart()
    {
        app->Quit();
        QCoreApplication::processEvents();
        host.made.clear();
        Preferences::ResetForTesting();
        MakeApp();
    }

    // A settings document holding a window set of fake windows (front first) and, when
    // given, a stored theme; the store in memory is forgotten again, as before a start.
    void WriteSettings(const std::vector<std::string>& labels, std::optional<int32_t> theme = std::nullopt,
                       std::optional<bool> tabs = std::nullopt)
    {
        Preferences::ResetForTesting();
        Preferences::TestSetup();
        auto windows = std::make_shared<TransportableTrovexWindows::WindowArray>();
        for (const std::string& label : labels) windows->Append(fw::New<testsupport::SavedLabel>(label));
        PreferenceKeys::AllTrovexSet.Set(fw::New<TransportableTrovexWindows>(windows));
        if (theme) PreferenceKeys::SelectedTheme.Set(*theme);
        if (tabs) PreferenceKeys::UseTabs.Set(*tabs);
        ASSERT_TRUE(Preferences::Save()) << Preferences::LastSaveError();
        Preferences::ResetForTesting();
    }

    // The window set of the document on disk, front first (the store in memory is forgotten).
    static std::vector<std::string> SavedLabels()
    {
        Preferences::ResetForTesting();
        Preferences::Load();
        std::vector<std::string> labels;
        for (int64_t i = 0; i <= TransportManager::TrovexWindowSets.Ubound(); ++i)
            labels.push_back(testsupport::SavedLabel::Of(TransportManager::TrovexWindowSets[i]));
        Preferences::ResetForTesting();
        return labels;
    }

    std::string DocPath() const { return dir / ("config/" + Preferences::FileName()); }

    // The labels of the fake browser windows, front to back.
    static std::vector<std::string> BrowserLabels()
    {
        std::vector<std::string> labels;
        for (int32_t i = 0; i < fw::WindowCount(); ++i)
            if (auto b = fw::WindowAt(i).As<FakeBrowser>()) labels.push_back(b->label);
        return labels;
    }

    // A fake browser window, listed and shown (in front).
    fw::Ref<fw::Window> ShowBrowser(const std::string& label) { return apptest::ShowBrowser(host, label); }

    // The program's own browser windows instead of the fake ones, from the next MakeApp on.
    void UseRealWindows() { windowHost = &realWindows; }

    testfs::TempDir dir;
    testsupport::RecordingHost host;
    BrowserHostImpl realWindows;
    BrowserHost* windowHost = &host;
    std::unique_ptr<class App> app;
    int reports = 0;   // issue reports shown

private:
    bool savedAqua_ = false;
};

// Makes the window active, as the window system does when the user brings it to the front.
inline void Activate(fw::Window& win)
{
    win.host()->activateWindow();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return QApplication::activeWindow() == win.host(); }));
}

// The program started with its own browser windows, as a user starts it: the one window it
// opens is `w`.
class OneBrowserWindowTest : public ShellTest {
protected:
    // Starts the program; a test prepares its home before.
    void StartWithOneWindow()
    {
        UseRealWindows();
        MakeApp();
        Open();
        ASSERT_EQ(fw::WindowCount(), 1);
        w = fw::WindowAt(0).As<TrovexWND>();
        ASSERT_TRUE(w);
    }
    void TearDown() override
    {
        w = nullptr;
        ShellTest::TearDown();
    }

    // Types `path` into the path field and presses Return, as a user goes to a folder there.
    void TypeIntoPathField(const std::string& path)
    {
        auto field = w->PathField();
        field->SetFocus();
        field->Text = path;
        fw::test::KeyPress(*w, std::string(1, fw::Keys::Return));
    }
    // The pane's rows by name, in their order: "a.txt b.txt".
    std::string PaneRows() const
    {
        std::string names;
        auto pane = w->CanvFileList();
        for (int32_t i = 0; i <= pane->ListCount(); ++i) names += (names.empty() ? "" : " ") + pane->List(i);
        return names;
    }

    fw::Ref<TrovexWND> w;
};

}   // namespace apptest
