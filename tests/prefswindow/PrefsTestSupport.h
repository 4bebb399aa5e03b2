#pragma once

// What the preferences window's tests share: the program world with its configuration folder
// in `dir_`, a restart of the settings (save, forget, load, start-up globals), answers
// for the folder dialog and message boxes, and a browser host whose browser windows are
// plain windows that record what Save asks of them.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/BrowserHost.h"
#include "core/WindowManager.h"
#include "platform/fw/gui/Dialogs.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "prefswindow/PrefsWND.h"
#include "support/AlertBoxes.h"
#include "support/ConfigHome.h"
#include "support/FileFixture.h"
#include "support/GuiFixture.h"
#include "support/ProgramWorld.h"
#include "support/RecordingHost.h"

namespace prefswindowtest {

class FakeHost : public testsupport::RecordingHost {
public:
    FakeHost() : RecordingHost(false) { previous_ = BrowserHost::Register(this); }
    ~FakeHost() override { BrowserHost::Register(previous_); }

    // A new browser window in front of the others, on theme `theme`.
    fw::Ref<fw::Window> Open(const std::string& title, int32_t theme)
    {
        auto w = fw::New<EmptyWindow>(200, 100);
        w->Title = title;
        windows.insert(windows.begin(), w);
        themes.insert(themes.begin(), theme);
        return w;
    }
    bool IsBrowserWindow(const fw::Window& w) const override { return Find(w) >= 0; }
    fw::Array<fw::Ref<fw::Window>> BrowserWindows() const override
    {
        fw::Array<fw::Ref<fw::Window>> open;
        for (const auto& w : windows)
            if (w->IsOpen()) open.Append(w);
        return open;
    }
    void RefreshWindow(fw::Window& w) override
    {
        refreshed.push_back(w.Title());
        if (duringRefresh) duringRefresh(w);
    }
    int32_t Theme(const fw::Window& w) const override { return themes[Find(w)]; }
    void SetTheme(fw::Window& w, int32_t theme, bool allWindows) override
    {
        themes[Find(w)] = theme;
        setThemes.push_back(w.Title() + "=" + std::to_string(theme) + (allWindows ? " all" : ""));
    }

    std::vector<fw::Ref<fw::Window>> windows;   // front first
    std::vector<int32_t> themes;
    std::vector<std::string> refreshed;
    std::vector<std::string> setThemes;
    std::function<void(fw::Window&)> duringRefresh;

private:
    int Find(const fw::Window& w) const
    {
        for (size_t i = 0; i < windows.size(); ++i)
            if (windows[i].get() == &w) return static_cast<int>(i);
        return -1;
    }
    BrowserHost* previous_ = nullptr;
};

class PrefsTest : public testsupport::ProgramWorld {
protected:
    void SetUp() override
    {
        Enter({"", dir_.path(), ""});
        app = std::make_unique<TestApp>();
        previousHandler_ = Preferences::SetMessageHandler([this](const std::string& t) { messages.push_back(t); });
        previousAnswerer_ = fw::SetDialogAnswererForTesting([this](const fw::DialogRequest& r) {
            fw::DialogAnswer a;
            if (r.kind == fw::DialogRequest::Kind::SelectFolder) {
                folderPrompts.push_back(r.text);
                if (!folderAnswer.empty()) a.paths = {folderAnswer};
                a.accepted = !folderAnswer.empty();
            } else {
                messages.push_back(r.text);
                if (onMessage) onMessage();
            }
            return a;
        });
        PreferenceKeys::LoadStartupSettings();
    }
    void TearDown() override
    {
        CloseAllWindows();
        app.reset();
        fw::SetDialogAnswererForTesting(previousAnswerer_);
        Preferences::SetMessageHandler(previousHandler_);
        Leave();
    }

    // The program's next run as far as settings go: what is written is all that is left.
    static void Restart()
    {
        Preferences::ResetForTesting();
        Preferences::Load();
        PreferenceKeys::LoadStartupSettings();
    }
    // Settings written as a document, then read back as at start-up.
    template <class Store>
    void StartWith(Store store)
    {
        store();
        ASSERT_TRUE(Preferences::Save()) << Preferences::LastSaveError();
        Restart();
    }
    std::string DocPath() const { return dir_.path() + "/com.quenbrook.trovex.xml"; }

    std::unique_ptr<TestApp> app;
    testfs::TempDir dir_;
    std::vector<std::string> messages;
    std::function<void()> onMessage;   // runs while a message box is shown
    std::vector<std::string> folderPrompts;
    std::string folderAnswer;

private:
    Preferences::MessageHandler previousHandler_;
    fw::DialogAnswerer previousAnswerer_;
};

}   // namespace prefswindowtest
