#include "app/App.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/DesktopKeys.h"
#include "app/Menu.h"
#include "cf/Resources.h"
#include "core/Appearance.h"
#include "core/CarbonModule.h"
#include "core/MakerSite.h"
#include "core/MGlobals.h"
#include "core/MenuAccessors.h"
#include "core/ToolBoxRoutines.h"
#include "extras/update/OnOpenVersionCheck.h"
#include "extras/report/WNDReportIssue.h"
#include "fs/FileList.h"
#include "fs/QuickLookPreview.h"
#include "platform/fw/files/ResourceFork.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/HeapPages.h"
#include "platform/fw/runtime/SystemLog.h"
#include "platform/pluginkit/TimeZoneMBS.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "prefs/TransportManager.h"
#include "prefs/TransportableTrovexWindows.h"

App::App()
{
    MenuBar = Menu();
    fw::SetCommandKeys(DesktopKeys());
    deferredTimer_.Action = [this] { DeliverDeferredEvents(); };
}

App::~App() = default;

class App& App()
{
    auto* app = dynamic_cast<class App*>(&fw::App());
    if (!app) throw fw::NilObjectException("The application object is not an App");
    return *app;
}

namespace {

// Only the set's "TrovexWindow" elements are windows; anything else in it is passed over.
bool IsSavedWindow(const fw::Ref<fw::XmlNode>& node)
{
    return node && node->Type() == fw::XmlNodeType::ELEMENT_NODE && node->Name() == "TrovexWindow";
}

// A copy of an element and its text in the shared document of the values being written.
fw::Ref<fw::XmlElement> CopyElement(const fw::Ref<fw::XmlNode>& node)
{
    fw::Ref<fw::XmlElement> copy = TransportManager::NewXMLElement(node->Name());
    for (int32_t i = 0; i < node->ChildCount(); ++i) {
        fw::Ref<fw::XmlNode> child = node->Child(i);
        if (!child) continue;
        if (child->Type() == fw::XmlNodeType::ELEMENT_NODE) copy->AppendChild(CopyElement(child));
        else if (child->Type() == fw::XmlNodeType::TEXT_NODE)
            copy->AppendChild(TransportManager::NewXMLText(child->Value()));
    }
    return copy;
}

// A window's element as it was taken: read at start-up and not made (a quit came first, or too
// many were saved), or taken from an open window when the quit began. The store never holds a
// window itself, so nothing written later depends on a window that may be gone by then.
class KeptWindow : public TransportableItem {
public:
    explicit KeptWindow(fw::Ref<fw::XmlNode> node) : node_(std::move(node)) {}
    int32_t Type() const override { return 0; }
    fw::Ref<fw::XmlElement> AsXMLElement() override { return CopyElement(node_); }

private:
    fw::Ref<fw::XmlNode> node_;
};

}   // namespace

// Whatever happens while the report is made, the program keeps running.
bool App::Event_UnhandledException(fw::RuntimeException& error) { return WNDReportIssue::ReportUnhandled(error); }

// Everything here runs once, when the event loop starts. Nothing is caught: a failure ends
// Open where it happens and reaches Event_UnhandledException, and the program runs on with
// the windows opened so far.
void App::Event_Open()
{
    AppleEventsHeld held(*this);

    CarbonModule::SetAquaVar();
    if (CarbonModule::IsAquaPresent())
        if (fw::Ref<fw::MenuItem> find = FileFind()) find->Close();

    fw::Ref<fw::ResourceFork> resources = ResourceFork();
    MGlobals::pEjectVolume = resources ? resources->GetPicture(252) : nullptr;
    if (MGlobals::pEjectVolume) {
        if (fw::Ref<fw::Picture> mask = resources->GetPicture(253))
            MGlobals::pEjectVolume->Mask(true)->Graphics()->DrawPicture(mask, 0, 0);
    }

    MGlobals::QL = fw::Ref<QuickLookPreview>(std::make_shared<QuickLookPreview>());
    if (!MGlobals::QL->IsQuickLooksupported()) MGlobals::QL = nullptr;

    Appearance::DisclosuredOpened = Resources::GetPNGPicture("DirArrowOpened.png");
    Appearance::DisclosureClosed = Resources::GetPNGPicture("DirArrow.png");

    Preferences::Load();
    // Until a saved window is made again, its saved element is what a quit keeps of it: a quit
    // answered anywhere from here on keeps the windows not made yet.
    {
        const fw::Array<fw::Ref<fw::XmlNode>>& saved = TransportManager::TrovexWindowSets;
        for (int64_t n = 0; n <= saved.Ubound(); ++n)
            if (IsSavedWindow(saved[n])) unmade_.push_back(saved[n]);
    }
    PreferenceKeys::LoadStartupSettings();
    MGlobals::TimeZoneOffset = pluginkit::TimeZoneMBS().GmtDeltaTotalseconds();
    CarbonModule::SetMenus();
    ToolBoxRoutines::TBGetDblTime();
    if (PreferenceKeys::CheckForUpdate()) OnOpenVersionCheck::Start(MakerSite::VersionDocumentURL(), LongVersion());

    if (!Host() || IsQuitting()) return;
    // The set lists the windows front first: showing the last one first puts the window that
    // was in front at quit in front again. A quit asked meanwhile is answered before the next
    // window is made.
    // Only the front-most saved windows open: a settings file of a few kilobytes can name more
    // windows than memory holds. The others stay saved as they were, behind this run's windows.
    if (unmade_.size() > static_cast<size_t>(kMostWindowsAtStart)) {
        notOpened_.assign(unmade_.begin() + kMostWindowsAtStart, unmade_.end());
        unmade_.resize(kMostWindowsAtStart);
        fw::SystemLog(fw::LogLevel::Warning, std::to_string(unmade_.size() + notOpened_.size()) +
                                                 " browser windows were saved; the " + std::to_string(unmade_.size()) +
                                                 " in front were opened, the other " +
                                                 std::to_string(notOpened_.size()) + " stay saved.");
    }
    windowsAtStart_ = std::max<int64_t>(static_cast<int64_t>(unmade_.size()), 1);
    // The windows mostly list the same folders above their own, each folder once for all.
    startReads_.emplace();
    // Only the front window takes the keyboard: each one activated on its way would be drawn
    // again for it, and the focus would run through them all. When the front one does not
    // come, the last one shown takes it.
    fw::Ref<fw::Window> shown;
    try {
        while (!unmade_.empty()) {
            if (QuitAsked()) {
                AnswerAskedQuit();
                return;
            }
            // A quit answered at one of the yields kept the windows not made yet.
            if (IsQuitting()) return;
            const bool front = unmade_.size() == 1;
            std::optional<fw::Window::ShowingInactive> behind;
            if (!front) behind.emplace();
            const fw::Ref<fw::Window> w = Host()->RestoreBrowserWindow(unmade_.back());
            unmade_.pop_back();
            // A quit while the window was being made kept its saved element and did not see it.
            if (IsQuitting()) {
                w->Close();
                return;
            }
            w->Show();
            shown = front ? nullptr : w;
            // The user's quit key acts here, between two windows, as a quit signal does.
            fw::YieldTakingQueuedInput();
        }
    } catch (...) {
        if (shown) shown->Show();
        throw;
    }
    EndStartReadsOnceTreesRead();
    if (QuitAsked()) {
        AnswerAskedQuit();
        return;
    }
    if (IsQuitting()) return;

    fw::Ref<fw::Window> taken;
    for (int32_t i = 0; i < fw::WindowCount() && !taken; ++i) {
        fw::Ref<fw::Window> w = fw::WindowAt(i);
        if (w && Host()->IsBrowserWindow(*w)) taken = w;
        else fw::YieldToEventLoop();
    }
    if (!taken) {
        taken = Host()->NewBrowserWindow();
        taken->Show();
    }

    const int32_t theme = PreferenceKeys::SelectedThemeAtStartUp();
    if (theme >= 0) Host()->SetTheme(*taken, theme, true);
}

void App::EndStartReadsOnceTreesRead()
{
    // At most 5 s: a folder that does not answer keeps no listings.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    startReadsTimer_.Action = [this, until] {
        bool reading = false;
        if (Host() && std::chrono::steady_clock::now() < until)
            for (const auto& w : Host()->BrowserWindows())
                if (w && Host()->TreeReading(*w)) reading = true;
        if (reading) return;
        startReadsTimer_.Mode = fw::Timer::ModeOff;
        startReads_.reset();
        fw::HeapPages::EndOfStart();
    };
    startReadsTimer_.Mode = fw::Timer::ModeMultiple;
}

// The quit goes ahead: a start-up check still waiting for its answer ends without a word.
void App::Event_Close() { OnOpenVersionCheck::StopAll(); }

bool App::QuitAsked() const { return std::find(deferred_.begin(), deferred_.end(), "quit") != deferred_.end(); }

void App::AnswerAskedQuit()
{
    deferred_.clear();
    Quit();
}

App::AppleEventsHeld::AppleEventsHeld(class App& app) : app_(app) { ++app_.eventsHeld_; }

App::AppleEventsHeld::~AppleEventsHeld()
{
    if (--app_.eventsHeld_ == 0 && !app_.deferred_.empty()) app_.deferredTimer_.Mode = fw::Timer::ModeSingle;
}

// The browser windows, front first, become the set the next start reopens; then the whole
// store is written. The quit always goes on: a store that cannot be written keeps the
// document of the last run as it was.
bool App::Event_CancelClose()
{
    auto windows = std::make_shared<TransportableTrovexWindows::WindowArray>();
    // Saved windows that start-up had not made yet were in front of those it had.
    for (const fw::Ref<fw::XmlNode>& node : unmade_) windows->Append(fw::New<KeptWindow>(node));
    // A failure while a window is described is reported, and the quit goes on without writing:
    // a program that cannot save its windows must still be able to end, and the document of
    // the last run is better than one that lacks a window.
    try {
        if (Host()) {
            // Taken one by one before anything is written: a window waits up to a moment for
            // its disks, and events run meanwhile.
            std::vector<fw::Ref<fw::Window>> open;
            for (int32_t i = 0; i < fw::WindowCount(); ++i)
                if (fw::Ref<fw::Window> w = fw::WindowAt(i); w && Host()->IsBrowserWindow(*w)) open.push_back(w);
            for (const fw::Ref<fw::Window>& w : open) {
                if (!w->IsOpen()) continue;
                // What each window leaves behind when it closes is stored now, in the order the
                // windows close (front first), so the save below writes it.
                Host()->StoreClosingSettings(*w);
                windows->Append(fw::New<KeptWindow>(Host()->SavedState(w)->AsXMLElement()));
            }
        }
        for (const fw::Ref<fw::XmlNode>& node : notOpened_) windows->Append(fw::New<KeptWindow>(node));
        PreferenceKeys::AllTrovexSet.Set(fw::New<TransportableTrovexWindows>(windows));
        Preferences::Save();
    } catch (fw::RuntimeException& e) {
        Event_UnhandledException(e);
    }
    return false;
}
