#pragma once

// The application object: start-up and the browser windows of the last run, saving them at
// quit, the menu bar, the application-wide menu commands (AppCommands.cpp), the Apple events
// and the reporting of failures nobody caught. Browser windows are made, restored and
// described through the registered BrowserHost.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fs/FileList.h"
#include "host/BrowserHost.h"
#include "core/AppShell.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/Timer.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Ref.h"
#include "platform/fw/values/Xml.h"

class App : public fw::Application, public AppShell {
public:
    // The most saved browser windows a start opens.
    static constexpr int64_t kMostWindowsAtStart = 50;

    App();
    ~App() override;

    // MainWin and Dragged come from AppShell, where the windows below this layer reach them.

    void Event_Open() override;
    bool Event_UnhandledException(fw::RuntimeException& error) override;
    void Event_EnableMenuItems() override;
    bool Event_HandleAppleEvent(fw::Ref<fw::AppleEvent> event, const std::string& eventClass,
                                const std::string& eventID) override;
    bool Event_CancelClose() override;
    void Event_Close() override;
    void Event_NewDocument() override {}

    // Menu handlers; each answers False so that the command goes on to the framework.
    virtual bool _FileNewBrowser_Action();
    virtual bool _FileCloseWindow_Action();
    virtual bool _EditPreferences_Action();
    virtual bool _WindowShowNext_Action();
    virtual bool _WinList_Action(int32_t index);
    virtual bool _WindowCollapseWindow_Action();
    virtual bool _SpecialEmptyTrash_Action();
    virtual bool _AppleAboutTrovex_Action();
    virtual bool _WindowBringAlltoFront_Action();
    virtual bool _FileQuit_Action();
    virtual bool _HelpAboutTrovex_Action();
    virtual bool _AppleCheckForUpdateNow_Action();
    virtual bool _HelpKnowledgeBase_Action();
    virtual bool _HelpOnlineDiscussionForum_Action();

    // Opens a browser window with the frame (left, top, width, height); -1 everywhere keeps the
    // frame the window gave itself.
    virtual void NewBrowser(int32_t left, int32_t top, int32_t width, int32_t height);
    virtual std::string ApplicationIdentifier() const { return "com.quenbrook.trovex"; }

protected:
    // Quit and reopen requests are answered one at a time, in the order they came: one that
    // comes while one of these lives (Open makes one, and so does answering a request) waits
    // until the last one goes. A signal seen at one of Open's yields thus saves every window
    // that came back, and a reopen sees the windows Open made.
    class AppleEventsHeld {
    public:
        explicit AppleEventsHeld(class App& app);
        ~AppleEventsHeld();
        AppleEventsHeld(const AppleEventsHeld&) = delete;
        AppleEventsHeld& operator=(const AppleEventsHeld&) = delete;

    private:
        class App& app_;
    };

    // How many browser windows this start opens, once Open has read the settings (0 before).
    int64_t WindowsAtStart() const { return windowsAtStart_; }

private:
    void AnswerQueuedEvent(const std::string& eventID);
    // Whether a quit waits among the held requests; answering it drops the others.
    bool QuitAsked() const;
    void AnswerAskedQuit();
    void DeliverDeferredEvents();

    // The browser windows' host, nil before start-up registers one.
    static BrowserHost* Host() { return BrowserHost::Get(); }

    int32_t eventsHeld_ = 0;
    std::vector<std::string> deferred_;
    fw::Timer deferredTimer_{fw::Timer::ModeOff, 1};
    // The folder reads the windows of a start share (FileList::SharedReads): their trees read
    // on workers once shown, so the sharing lasts until no tree reads any more, at most a
    // few seconds.
    std::optional<FileList::SharedReads> startReads_;
    fw::Timer startReadsTimer_{fw::Timer::ModeOff, 50};
    void EndStartReadsOnceTreesRead();
    // The saved windows start-up has not made yet, front first: a quit meanwhile keeps them.
    std::vector<fw::Ref<fw::XmlNode>> unmade_;
    // The saved windows past the most a start opens, front first; saved again behind the others.
    std::vector<fw::Ref<fw::XmlNode>> notOpened_;
    int64_t windowsAtStart_ = 0;
};

// The running application object; raises NilObjectException when there is none or it is not
// an App.
class App& App();

// Binds the application-wide menu item names to App's handlers (once, after the menu bar).
void _ApplicationAddMenuHandlers();
