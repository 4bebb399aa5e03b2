// The application object's menu commands, its menu enabling and the Apple events it answers.

#include "app/App.h"

#include "core/CarbonModule.h"
#include "extras/update/WNDCheckNew.h"
#include "core/MGlobals.h"
#include "core/MakerSite.h"
#include "core/MenuAccessors.h"
#include "core/RuntimeExceptionPlus.h"
#include "core/StdAlert.h"
#include "core/WindowManager.h"
#include "extras/about/AboutWND.h"
#include "fs/AppleEventMaster.h"
#include "platform/carbon/ProcessManager.h"
#include "platform/finder/Trash.h"
#include "platform/fw/gui/Screen.h"
#include "platform/fw/values/MemoryBlock.h"
#include "platform/fw/values/Text.h"
#include "strings/Localization.h"

namespace {

// The preferences window through its opener, on the page it shows; beeps without one.
void ShowPreferences() { BrowserHost::Call(BrowserHost::Installed().preferences, BrowserHost::kKeepPage); }

}   // namespace

// Each handler captures the plain pointer that App() gives, so the application object must exist
// before this runs and outlive the handlers; App() raises when the running object is not an App.
// The calls go through virtual methods, so a subclass's override is the one that answers.
void _ApplicationAddMenuHandlers()
{
    class App* app = &App();
    app->AddMenuHandler("FileNewBrowser", [app] { return app->_FileNewBrowser_Action(); });
    app->AddMenuHandler("FileCloseWindow", [app] { return app->_FileCloseWindow_Action(); });
    app->AddMenuHandler("EditPreferences", [app] { return app->_EditPreferences_Action(); });
    app->AddMenuHandler("WindowShowNext", [app] { return app->_WindowShowNext_Action(); });
    app->AddMenuHandler("WinList", [app](int32_t index) { return app->_WinList_Action(index); });
    app->AddMenuHandler("WindowCollapseWindow", [app] { return app->_WindowCollapseWindow_Action(); });
    app->AddMenuHandler("SpecialEmptyTrash", [app] { return app->_SpecialEmptyTrash_Action(); });
    app->AddMenuHandler("AppleAboutTrovex", [app] { return app->_AppleAboutTrovex_Action(); });
    app->AddMenuHandler("WindowBringAlltoFront", [app] { return app->_WindowBringAlltoFront_Action(); });
    app->AddMenuHandler("FileQuit", [app] { return app->_FileQuit_Action(); });
    app->AddMenuHandler("HelpAboutTrovex", [app] { return app->_HelpAboutTrovex_Action(); });
    app->AddMenuHandler("AppleCheckForUpdateNow", [app] { return app->_AppleCheckForUpdateNow_Action(); });
    app->AddMenuHandler("HelpKnowledgeBase", [app] { return app->_HelpKnowledgeBase_Action(); });
    app->AddMenuHandler("HelpOnlineDiscussionForum", [app] { return app->_HelpOnlineDiscussionForum_Action(); });
}

// Apart from the preferences item and the window rows, items are only turned on here: one whose
// condition fails keeps the state it had. A failure part way leaves the items after it untouched
// and goes to Cascade with this method's name.
void App::Event_EnableMenuItems()
{
    try {
        FileNewBrowser()->Enabled = true;
        SpecialEmptyTrash()->Enabled = true;
        AppleAboutTrovex()->Enabled = true;
        HelpAboutTrovex()->Enabled = true;
        // Looked up by name because the item may be absent. It follows whether an opener is
        // installed, since without one the command could only beep.
        if (fw::Ref<fw::MenuItem> item = fw::FindMenuItem("EditPreferences"))
            item->Enabled = static_cast<bool>(BrowserHost::Installed().preferences);
        if (CarbonModule::IsAquaPresent()) WindowBringAlltoFront()->Enabled = true;

        // Row 0 stays and is filled again below; the rows from 1 up are closed until an index has
        // none. For three windows, row 0 is reused and two rows are made.
        for (int32_t k = 1; fw::Ref<fw::MenuItem> old = WinList(k); ++k) old->Close();
        fw::Array<fw::Ref<fw::Window>> windows = WindowManager::WindowList();
        fw::Ref<fw::Window> front = fw::FrontWindow();
        for (int32_t i = 0; i <= windows.Ubound(); ++i) {
            fw::Ref<fw::MenuItem> entry = WinList(i);
            if (!entry) entry = fw::New<class WinList>();
            fw::Ref<fw::Window> w = windows[i];
            // A missing window still takes its row. Skipping it would shift the later rows against
            // the window list, and _WinList_Action passes on nothing but the row's index.
            if (!w) {
                // The window went away without leaving the list: an empty entry, not a choice.
                entry->Text = "";
                entry->Enabled = false;
                entry->Checked = false;
                continue;
            }
            std::string text = w->Title();
            if (Host() && Host()->IsBrowserWindow(*w)) {
                // A browser window's own title is blank: its folder alone names it, by the name
                // the window gives the desktop, which follows the folder's renames and says
                // when it is gone.
                const std::string folder = w->DesktopTitle();
                // With the folder "Music", a blank title gives "Music" and the title "Browser"
                // gives "Browser: Music". A title of spaces counts as blank, and an empty folder
                // name leaves the title as it is.
                if (!folder.empty()) text = fw::Trim(text).empty() ? folder : text + ": " + folder;
            }
            entry->Text = text;
            entry->Enabled = true;
            entry->Checked = front.get() == w.get();
        }

        if (fw::WindowCount() >= 1) {
            // The command shows the window at index 1, so it needs a second window.
            if (fw::WindowCount() >= 2) WindowShowNext()->Enabled = true;
            WindowCollapseWindow()->Enabled = true;
            FileCloseWindow()->Enabled = true;
        }
    } catch (fw::RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "App.EnableMenuItems");
    }
}

bool App::_FileNewBrowser_Action()
{
    if (!Host()) {
        fw::Beep();
        return false;
    }
    fw::Ref<fw::Window> w = Host()->NewBrowserWindow();
    // Read before Show, so that nothing showing does to MainWin can change the size taken over.
    // Without a MainWin both are 0 and the new window keeps its own size.
    int32_t width = MainWin ? MainWin->Width() : 0;
    int32_t height = MainWin ? MainWin->Height() : 0;
    w->Show();
    if (width > 0) {
        w->Width = width;
        w->Height = height;
    }
    // Sized like a window elsewhere on the screen, it may no longer fit where it was put.
    w->FitOnScreen();
    return false;
}

void App::NewBrowser(int32_t left, int32_t top, int32_t width, int32_t height)
{
    if (!Host()) {
        fw::Beep();
        return;
    }
    fw::Ref<fw::Window> w = Host()->NewBrowserWindow();
    // The size alone decides whether the frame is used: left and top may rightly be negative, as
    // on a screen left of the main one. The frame is set before Show, so the window appears in its
    // place.
    if (width > 0 && height > 0) {
        w->Left = left;
        w->Top = top;
        w->Width = width;
        w->Height = height;
    }
    w->Show();
}

bool App::_FileCloseWindow_Action()
{
    if (fw::Ref<fw::Window> w = fw::WindowAt(0)) w->Close();
    return false;
}

bool App::_WindowShowNext_Action()
{
    // Windows are numbered front first, so repeating the command swaps the front two: A, B, C
    // becomes B, A, C and then A, B, C again.
    if (fw::Ref<fw::Window> w = fw::WindowAt(1)) w->Show();
    return false;
}

bool App::_WindowCollapseWindow_Action()
{
    if (fw::Ref<fw::Window> w = fw::WindowAt(0)) WindowManager::CollapseWindow(*w);
    return false;
}

bool App::_WinList_Action(int32_t index)
{
    WindowManager::BringToFront(index);
    return false;
}

bool App::_SpecialEmptyTrash_Action()
{
    // Nothing in the Trash can be got back once it is emptied: ask first, Cancel answering Return.
    const int64_t items = finder::TrashItemCount();
    if (items > 0) {
        const std::string question = fw::ReplaceAll(Localization::kEmptyTrashConfirm(), "^0", std::to_string(items));
        // Only kDefaultButton goes on to the emptying; every other answer leaves before an event
        // is sent.
        if (StdAlert::AskBeforeDestroying(question, Localization::kFileEmptyTrash()) != StdAlert::kDefaultButton)
            return false;
    }
    MGlobals::CheckAESent(AppleEventMaster::AE_DoEmptyTrash());
    return false;
}

bool App::_WindowBringAlltoFront_Action()
{
    // A process serial number is two 32-bit values, hence 8 bytes. Setting the process that is
    // already in front to the front again raises all its windows, not just the active one.
    fw::MemoryBlock psn(8);
    (void)carbon::GetFrontProcess(psn);
    if (carbon::SetFrontProcess(psn) != 0) fw::Beep();
    return false;
}

bool App::_FileQuit_Action() { return false; }

bool App::_EditPreferences_Action()
{
    ShowPreferences();
    return false;
}

// An open About window comes to the front; there is never a second one.
bool App::_AppleAboutTrovex_Action()
{
    AboutWND::Instance()->Show();
    return false;
}
bool App::_HelpAboutTrovex_Action() { return _AppleAboutTrovex_Action(); }

// The open update window comes forward and starts no second check.
bool App::_AppleCheckForUpdateNow_Action()
{
    WNDCheckNew::Instance()->Show();
    return false;
}

bool App::_HelpKnowledgeBase_Action()
{
    fw::ShowURL(std::string(MakerSite::kSite) + "/knowledgebase/trovex/");
    return false;
}

bool App::_HelpOnlineDiscussionForum_Action()
{
    fw::ShowURL(std::string(MakerSite::kSite) + "/forums/");
    return false;
}

// True means the event is dealt with here, which for a quit or reopen may mean only that it was
// queued; False leaves it to the framework.
bool App::Event_HandleAppleEvent(fw::Ref<fw::AppleEvent> event, const std::string& eventClass,
                                 const std::string& eventID)
{
    if (eventClass == "aevt") {
        if (eventID == "quit" || eventID == "rapp") {
            // The queue is checked as well as the hold: after the last hold ends, requests wait
            // for the timer, and a new one must not overtake them. A quit arriving while a "rapp"
            // waits is thus answered second.
            if (eventsHeld_ > 0 || !deferred_.empty()) {
                deferred_.push_back(eventID);
            } else {
                // Held while answering, so a request that arrives meanwhile is queued rather than
                // answered inside this one; the end of the hold then starts the timer for it.
                AppleEventsHeld held(*this);
                AnswerQueuedEvent(eventID);
            }
            return true;
        }
        if (eventID == "pref") {
            ShowPreferences();
            return true;
        }
        return false;
    }
    if (eventClass == "TRVX" && eventID == "wind") NewBrowser(-1, -1, -1, -1);
    return false;
}

void App::AnswerQueuedEvent(const std::string& eventID)
{
    // The windows are counted when the request is answered, not when it came: of two reopens
    // queued with no window open, the first makes one and the second finds it and does nothing.
    if (eventID == "quit") Quit();
    else if (eventID == "rapp" && fw::WindowCount() == 0) NewBrowser(20, fw::Screen(0)->AvailableTop() + 100, 614, 533);
}

// Run by the deferred timer. Requests that arrive during an answer join the end of the queue and
// are taken by this same loop. Should an answer raise, the hold's destructor starts the timer
// again for those left.
void App::DeliverDeferredEvents()
{
    AppleEventsHeld held(*this);
    while (!deferred_.empty() && !IsQuitting()) {
        // Copied and removed before it is answered, because answering can let new requests into
        // the vector, which would invalidate a reference to its front.
        const std::string eventID = deferred_.front();
        deferred_.erase(deferred_.begin());
        AnswerQueuedEvent(eventID);
    }
    // Emptied while the hold still lives, since its destructor would otherwise start the timer
    // again during the quit.
    if (IsQuitting()) deferred_.clear();
}
