// The start of a browser window: its start folder and its saved tabs are looked for on a
// worker, and the window opens on what the look found. On a disk that answers, the window waits
// a moment for the look and opens whole; on one that does not, it is made and shown at once,
// says that it looks for its folder, and opens on it when the disk answers.

#include "browser/WindowStart.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include "bars/PathField.h"
#include "bars/TabData.h"
#include "bars/Tabs.h"
#include "core/MGlobals.h"
#include "fs/FileCommands.h"
#include "fs/FolderLook.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/PostToMainThread.h"
#include "platform/fw/values/Text.h"
#include "prefs/PreferenceKeys.h"
#include "strings/Localization.h"

namespace {

// What the worker is given: copies, which the window's thread does not touch again.
struct StartRequest {
    std::vector<SavedTab> tabs;
    fw::Ref<fw::FolderItem> defaultFolder;   // nil when the start-up rule is home
};

}   // namespace

void TrovexWND::BeginStart(bool newWindow, const SavedWindow* saved)
{
    start_ = std::make_shared<StartRead>();
    start_->window = this;
    start_->tabbed = newWindow || saved;

    StartRequest request;
    std::string selectedPath;
    if (saved) {
        for (const SavedTab& tab : saved->tabs) {
            if (tab.selected) {
                start_->savedActive = static_cast<int32_t>(start_->savedTabs.size());
                if (tab.record) selectedPath = tab.record->RecordedPath();
            }
            start_->savedTabs.push_back(tab.text);
            // A window without tabs shows the start-up rule's folder, as a new one does.
            if (MGlobals::pUseTabs) request.tabs.push_back({RecordCopy(tab.record), tab.text, tab.selected});
        }
        if (!MGlobals::pUseTabs) selectedPath.clear();
    }
    // The start-up rule: a rule outside 0 to 2 is taken as 1 (home), so the views never stay
    // blank with drawing off.
    int32_t rule = PreferenceKeys::StartAtLoc();
    if (rule < 0 || rule > 2) rule = 1;
    std::string rulePath = fw::SpecialFolder::UserHomePath();
    if (rule != 1)
        if (const auto folder = PreferenceKeys::DefaultFolder()) {
            request.defaultFolder = fw::FolderItem::FromPath(folder->NativePath());
            rulePath = folder->NativePath();
        }
    start_->path = selectedPath.empty() ? rulePath : selectedPath;

    fw::StartOnWorkerThread([read = start_, request = std::move(request), newWindow, restored = saved != nullptr] {
        StartLook look;
        look.newWindow = newWindow;
        look.restored = restored;
        try {
            look.root = fw::SpecialFolder::Desktop();
            look.tabs = SavedWindow::FindTabs(request.tabs);
            // The selected tab's folder is shown from the start, so a restored window lists it
            // once instead of listing the start folder first.
            fw::Ref<fw::FolderItem> shown;
            for (const FoundTab& tab : look.tabs)
                if (tab.selected && FileCommands::FileIsOK(tab.folder) && tab.folder->Directory() &&
                    !tab.folder->Alias())
                    shown = tab.folder;
            if (!shown) {
                shown = look.root;
                if (FileCommands::FileIsOK(request.defaultFolder)) shown = request.defaultFolder;
            }
            look.home = LookAtHome(shown, look.root);
            for (const FoundTab& tab : look.tabs) {
                look.tabFolders.push_back(TabFolder(tab.folder));
                look.tabShown.push_back(tab.selected && FileCommands::EqualMBS(tab.folder, look.home.target.folder));
            }
            look.firstTab = TabFolder(look.home.target.folder);
        } catch (...) {
            // Nothing more was learnt: the window opens on what was.
        }
        std::unique_lock<std::mutex> lock(read->m);
        read->look = std::move(look);
        if (!read->late) {
            read->came.notify_all();
            return;
        }
        lock.unlock();
        fw::PostToMainThread([weak = std::weak_ptr<StartRead>(read)] {
            const auto late = weak.lock();
            if (late && late->window) late->window->TakeLateStart();
        });
    });
}

bool TrovexWND::AwaitStart()
{
    std::optional<StartLook> look;
    {
        std::unique_lock<std::mutex> lock(start_->m);
        const auto came = [this] { return start_->look.has_value(); };
        if (const int32_t patience = MGlobals::StartPatienceMs; patience < 0) start_->came.wait(lock, came);
        else start_->came.wait_for(lock, std::chrono::milliseconds(patience), came);
        if (start_->look) look = std::move(start_->look);
        else start_->late = true;
    }
    if (!look) {
        ShowStartLookedFor();
        return false;
    }
    start_ = nullptr;
    OpenStart(*look, false);
    return true;
}

void TrovexWND::TakeLateStart()
{
    if (Destroying() || !IsOpen() || !start_) return;
    std::optional<StartLook> look;
    {
        std::lock_guard<std::mutex> lock(start_->m);
        look = std::move(start_->look);
    }
    if (!look) return;
    start_->window = nullptr;
    start_ = nullptr;
    OpenStart(*look, true);
    ListStartFolder();
}

void TrovexWND::OpenStart(const StartLook& look, bool late)
{
    // A navigation the user began while the window looked for its folder stays.
    const bool superseded = Superseded(startStep_);
    auto bar = TabBar();
    // The tab that said the folder was being looked for goes: the found tabs take its place.
    if (late && !superseded && bar) bar->RemoveAllTabs();
    if (!superseded) startFolder_ = OpenHome(look.home, look.root);
    if (!MGlobals::pUseTabs || !bar) return;
    if (look.restored) {
        RestoreTabs(look, superseded);
        return;
    }
    if (!look.newWindow) return;
    // A new window's first tab is on the folder it shows: selected, not listed again. After a
    // navigation of the user's, the tab it showed is that one's.
    if (superseded || !look.firstTab) return;
    AddTab(look.firstTab, false);
    bar->SelectTab(bar->TData[bar->TabCount() - 1], false, true);
}

void TrovexWND::RestoreTabs(const StartLook& look, bool superseded)
{
    auto bar = TabBar();
    // A look cut short by a failure holds fewer folders than tabs.
    const size_t looked = std::min({look.tabs.size(), look.tabFolders.size(), look.tabShown.size()});
    for (size_t i = 0; i < looked; ++i) {
        const fw::Ref<fw::FolderItem>& folder = look.tabFolders[i];
        if (!folder) continue;
        if (superseded) {
            AddTab(folder, false);
            continue;
        }
        // A tab on the folder the window already shows is selected without being listed again.
        const bool shown = look.tabShown[i];
        AddTab(folder, look.tabs[i].selected && !shown);
        if (shown && bar->TabCount() > 0) bar->SelectTab(bar->TData[bar->TabCount() - 1], false, true);
        fw::YieldToEventLoop();
        if (Destroying()) return;
    }
    if (superseded) return;
    // A shown bar always has a tab and one selected: a window whose saved tabs are all gone gets
    // one on the folder it shows, and one saved without a selection selects its first tab.
    if (bar->TabCount() == 0) {
        if (look.firstTab) {
            AddTab(look.firstTab, false);
            bar->SelectTab(bar->TData[bar->TabCount() - 1], false, true);
        }
    } else if (!bar->ActiveTab()) {
        bar->SelectTab(bar->TData[0], true, true);
    }
}

void TrovexWND::ShowStartLookedFor()
{
    // Named as a folder found gone is named, by the path the window knows it at.
    shownPath_ = start_->path;
    const fw::Ref<fw::FolderItem> folder = fw::FolderItem::FromPath(shownPath_);
    auto bar = TabBar();
    if (MGlobals::pUseTabs && bar && start_->tabbed) {
        AddTab(folder, false);
        bar->SelectTab(bar->TData[bar->TabCount() - 1], false, true);
    }
    NameCurrFolder(fw::Replace(Localization::kFolderLookedFor(), "^0", folder->DisplayName()), shownPath_, nullptr);
}
