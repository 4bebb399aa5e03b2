#pragma once

// What the preferences window's tests share: the program world with its configuration folder
// in `dir_`, a restart of the settings (save, forget, load, start-up globals), answers
// for the folder dialog and message boxes, and browser windows of the recording host, which
// records what Save asks of them.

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

// A browser window of `host` in front of the others, named and titled `name`, on theme `theme`.
inline fw::Ref<fw::Window> OpenBrowser(testsupport::RecordingHost& host, const std::string& name, int32_t theme)
{
    fw::Ref<fw::Window> w = host.AddWindow(200, 100, name);
    host.Find(*w)->theme = theme;
    return w;
}

// The themes of the host's browser windows, front first.
inline std::vector<int32_t> Themes(const testsupport::RecordingHost& host)
{
    std::vector<int32_t> themes;
    for (const auto& b : host.browsers) themes.push_back(b.theme);
    return themes;
}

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
