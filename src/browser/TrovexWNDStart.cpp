// The start of a browser window: its start folder and its saved tabs are looked for on
// workers, and the window opens on what the looks found. On a disk that answers, the window
// waits a moment for the looks and opens whole; on one that does not, it is made and shown at
// once with its saved tabs, says that it looks for its folder, and opens on it when the disk
// answers. Each saved tab is looked for on its own, so a disk that does not answer holds up
// only the tabs on it.

#include "browser/WindowStart.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include "bars/PathField.h"
#include "bars/TabData.h"
#include "bars/Tabs.h"
#include "browser/ShownFolderWatch.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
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
    std::optional<SavedTab> selected;        // a restored window's selected tab
    fw::Ref<fw::FolderItem> defaultFolder;   // nil when the start-up rule is home
};

// A look has come: the window still waiting for it is woken; one that stopped waiting takes it
// through its event loop, unless it is gone by then.
template <class Read, class Take>
void HandOver(const std::shared_ptr<Read>& read, std::unique_lock<std::mutex>& lock, Take take)
{
    if (!read->late) {
        read->came.notify_all();
        return;
    }
    lock.unlock();
    fw::PostToMainThread([weak = std::weak_ptr<Read>(read), take = std::move(take)] {
        if (const auto late = weak.lock(); late && late->window) take(*late->window);
    });
}

std::string LookedForName(const std::string& path)
{
    return fw::Replace(Localization::kFolderLookedFor(), "^0", fw::FolderItem::FromPath(path)->DisplayName());
}

}   // namespace

void TrovexWND::BeginStart(bool newWindow, const SavedWindow* saved)
{
    start_ = std::make_shared<StartRead>();
    tabsRead_ = start_;
    start_->window = this;
    start_->tabbed = newWindow || saved;

    StartRequest request;
    std::vector<SavedTab> tabs;   // copies for the workers
    std::string selectedPath;
    if (saved) {
        for (const SavedTab& tab : saved->tabs) {
            if (tab.selected) start_->savedActive = static_cast<int32_t>(start_->savedTabs.size());
            start_->savedTabs.push_back(tab.text);
            // A window without tabs shows the start-up rule's folder, as a new one does.
            if (MGlobals::pUseTabs) tabs.push_back({RecordCopy(tab.record), tab.text, tab.selected});
        }
    }
    // One saved without a selection selects its first tab.
    if (!tabs.empty() && std::none_of(tabs.begin(), tabs.end(), [](const SavedTab& t) { return t.selected; }))
        tabs[0].selected = true;
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (!tabs[i].selected) continue;
        start_->selectedTab = i;
        request.selected = SavedTab{RecordCopy(tabs[i].record), tabs[i].text, true};
        if (tabs[i].record) selectedPath = tabs[i].record->RecordedPath();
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

    // The saved tabs are shown from the start, each named by its saved path until it is found.
    start_->tabsShown = !tabs.empty() && TabBar();
    if (start_->tabsShown) {
        start_->tabs.resize(tabs.size());
        for (size_t i = 0; i < tabs.size(); ++i) ShowSavedTab(tabs[i], i);
    }

    const std::optional<size_t> selectedSlot =
        start_->tabsShown ? std::optional<size_t>(start_->selectedTab) : std::nullopt;
    fw::StartOnWorkerThread(
        [read = start_, request = std::move(request), newWindow, restored = saved != nullptr, selectedSlot] {
            StartLook look;
            look.newWindow = newWindow;
            look.restored = restored;
            try {
                look.root = fw::SpecialFolder::Desktop();
                // The selected tab's folder is shown from the start, so a restored window lists it
                // once instead of listing the start folder first.
                const std::vector<FoundTab> found =
                    request.selected ? SavedWindow::FindTabs({*request.selected}) : std::vector<FoundTab>();
                fw::Ref<fw::FolderItem> shown;
                if (!found.empty() && !found[0].folder->Alias()) shown = found[0].folder;
                if (!shown) {
                    shown = look.root;
                    if (FileCommands::FileIsOK(request.defaultFolder)) shown = request.defaultFolder;
                }
                look.home = LookAtHome(shown, look.root);
                if (!found.empty()) {
                    look.selectedFolder = TabFolder(found[0].folder);
                    look.selectedShown = FileCommands::EqualMBS(found[0].folder, look.home.target.folder);
                }
                look.firstTab = TabFolder(look.home.target.folder);
            } catch (...) {
                // Nothing more was learnt: the window opens on what was.
            }
            std::unique_lock<std::mutex> lock(read->m);
            if (selectedSlot) read->tabs[*selectedSlot] = look.selectedFolder;
            read->look = std::move(look);
            HandOver(read, lock, [](TrovexWND& w) { w.TakeLateStart(); });
        });
    // The other saved tabs, each on a worker of its own.
    for (size_t i = 0; start_->tabsShown && i < tabs.size(); ++i) {
        if (i == start_->selectedTab) continue;
        fw::StartOnWorkerThread([read = start_, tab = std::move(tabs[i]), i] {
            fw::Ref<fw::FolderItem> folder;
            try {
                const std::vector<FoundTab> found = SavedWindow::FindTabs({tab});
                if (!found.empty()) folder = TabFolder(found[0].folder);
            } catch (...) {
                // Nothing was learnt: the tab goes, as one whose folder is gone.
            }
            std::unique_lock<std::mutex> lock(read->m);
            read->tabs[i] = folder;
            HandOver(read, lock, [](TrovexWND& w) {
                if (!w.Destroying() && w.IsOpen()) w.TakeTabLooks();
            });
        });
    }
}

bool TrovexWND::AwaitStart()
{
    std::optional<StartLook> look;
    {
        std::unique_lock<std::mutex> lock(start_->m);
        const auto came = [this] {
            return start_->look.has_value() && std::all_of(start_->tabs.begin(), start_->tabs.end(),
                                                           [](const auto& tab) { return tab.has_value(); });
        };
        if (const int32_t patience = MGlobals::StartPatienceMs; patience < 0) start_->came.wait(lock, came);
        else start_->came.wait_for(lock, std::chrono::milliseconds(patience), came);
        // What has not come by now comes through the event loop.
        start_->late = !came();
        if (start_->look) look = std::move(start_->look);
    }
    if (!look) {
        ShowStartLookedFor();
        TakeTabLooks();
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
    start_ = nullptr;
    OpenStart(*look, true);
    ListStartFolder();
}

void TrovexWND::OpenStart(const StartLook& look, bool late)
{
    // A navigation the user began while the window looked for its folder stays.
    const bool superseded = Superseded(startStep_);
    const bool tabsShown = tabsRead_ && tabsRead_->tabsShown;
    auto bar = TabBar();
    // A new window's tab that said the folder was being looked for goes: the found tab takes its
    // place.
    if (late && !superseded && bar && !tabsShown) bar->RemoveAllTabs();
    if (!superseded) {
        // A user typing in the path field while the window looked keeps what was typed.
        struct KeepTyped {
            bool& keep;
            explicit KeepTyped(bool& k, bool on) : keep(k) { keep = on; }
            ~KeepTyped() { keep = false; }
        } keepTyped(keepTypedPath_, late);
        startFolder_ = OpenHome(look.home, look.root);
    } else {
        FillEmptyTree(look);
    }
    if (!MGlobals::pUseTabs || !bar) return;
    if (tabsShown) {
        OpenSavedTabs(look, superseded);
        return;
    }
    // A new window's first tab (a restored one's saved without tabs) is on the folder it shows:
    // selected, not listed again. After a navigation of the user's, the tab it showed is that one's.
    if (!look.newWindow && !look.restored) return;
    if (superseded || !look.firstTab) return;
    AddTab(look.firstTab, false);
    bar->SelectTab(bar->TData[bar->TabCount() - 1], false, true);
}

void TrovexWND::FillEmptyTree(const StartLook& look)
{
    const auto tree = List1();
    if (!tree) return;
    // The user's navigation gave the tree its top level, opened down to where the user went: what
    // the look adds is the top level's name; the rows and the selection stay.
    if (treeFilled_) {
        if (look.home.headed && tree->Heading.Count() > 0) tree->Heading[0] = look.home.heading;
        if (tree->Width > 25) tree->Update();
        return;
    }
    // No navigation of the user's reached a folder found: the tree gets its top level now, opened
    // down to where the user went, when the window shows a folder found.
    FillTree(look.home, look.root, CurrFolder && !shownGone_ ? fw::FolderItem::FromPath(shownPath_) : nullptr);
}

void TrovexWND::OpenSavedTabs(const StartLook& look, bool superseded)
{
    const auto entry = std::find_if(lookedForTabs_.begin(), lookedForTabs_.end(),
                                    [&](const LookedForTab& t) { return t.slot == tabsRead_->selectedTab; });
    // Unless the user went elsewhere meanwhile, the selected tab is the one the window opened on:
    // its look came with the window's.
    if (!superseded && entry != lookedForTabs_.end()) {
        const fw::Ref<TabData> tab = entry->tab;
        lookedForTabs_.erase(entry);
        auto bar = TabBar();
        if (bar->Contains(tab)) {
            if (look.selectedFolder) {
                tab->SetFile(look.selectedFolder);
                bar->RedrawTab(tab);
                // A tab on another folder than the one shown (an alias's) shows its own.
                if (!look.selectedShown) TabBar_TabAction(tab);
            } else if (bar->TabCount() > 1) {
                bar->RemoveTab(bar->GetTabIndex(tab));
            } else if (look.firstTab) {
                // The only tab, gone: it is on the folder the window shows.
                tab->SetFile(look.firstTab);
                bar->RedrawTab(tab);
            }
        }
        if (Destroying()) return;
    }
    TakeTabLooks();
}

void TrovexWND::ShowSavedTab(const SavedTab& saved, size_t slot)
{
    auto bar = TabBar();
    const fw::Ref<fw::FolderItem> placeholder =
        saved.record ? fw::FolderItem::FromPath(saved.record->RecordedPath()) : nullptr;
    if (!bar || !placeholder) return;
    const fw::Ref<TabData> tab = NewTab(placeholder);
    tab->Label = LookedForName(placeholder->NativePath());
    bar->AppendTab(tab);
    bar->SelectTab(tab, false, saved.selected);
    lookedForTabs_.push_back({tab, placeholder, saved.text, slot});
}

const TrovexWND::LookedForTab* TrovexWND::LookedFor(const fw::Ref<TabData>& tab) const
{
    for (const LookedForTab& t : lookedForTabs_)
        if (t.tab == tab) return tab->GetFile() == t.placeholder ? &t : nullptr;
    return nullptr;
}

void TrovexWND::TakeTabLooks()
{
    if (!tabsRead_) return;
    std::vector<std::pair<size_t, fw::Ref<fw::FolderItem>>> came;
    {
        std::lock_guard<std::mutex> lock(tabsRead_->m);
        for (const LookedForTab& t : lookedForTabs_) {
            // The selected tab's look is the window's: taken with it.
            if (start_ && t.slot == tabsRead_->selectedTab) continue;
            if (t.slot < tabsRead_->tabs.size() && tabsRead_->tabs[t.slot])
                came.emplace_back(t.slot, *tabsRead_->tabs[t.slot]);
        }
    }
    for (const auto& [slot, folder] : came) {
        if (Destroying()) return;
        TakeTabLook(slot, folder);
    }
}

void TrovexWND::TakeTabLook(size_t slot, const fw::Ref<fw::FolderItem>& folder)
{
    const auto entry = std::find_if(lookedForTabs_.begin(), lookedForTabs_.end(),
                                    [&](const LookedForTab& t) { return t.slot == slot; });
    if (entry == lookedForTabs_.end()) return;
    const fw::Ref<TabData> tab = entry->tab;
    const bool lookedFor = LookedFor(tab) != nullptr;
    lookedForTabs_.erase(entry);
    auto bar = TabBar();
    // A tab the user closed or sent elsewhere meanwhile keeps what the user did.
    if (!bar || !lookedFor || !bar->Contains(tab)) return;
    const bool shownLookedFor = tab->Selected && lookedForStep_ != 0 && !Superseded(lookedForStep_);
    if (folder) {
        tab->SetFile(folder);
        bar->RedrawTab(tab);
        // Shown as being looked for, it opens now, as a click on it would open it.
        if (shownLookedFor) TabBar_TabAction(tab);
    } else if (bar->TabCount() > 1) {
        bar->RemoveTab(bar->GetTabIndex(tab));
    } else if (shownLookedFor) {
        // The only tab, gone: the window goes home, as one whose saved tabs are all gone.
        GoHome(nullptr, nullptr);
    }
}

void TrovexWND::ShowStartLookedFor()
{
    const std::string& path = start_->path;
    auto bar = TabBar();
    if (MGlobals::pUseTabs && bar && start_->tabbed && !start_->tabsShown) {
        AddTab(fw::FolderItem::FromPath(path), false);
        bar->SelectTab(bar->TData[bar->TabCount() - 1], false, true);
    }
    lookedForStep_ = startStep_;
    ShowFolderLookedFor(path);
}

void TrovexWND::ShowTabLookedFor(const fw::Ref<TabData>& tab)
{
    lookedForStep_ = BeginNavigation();
    ShowFolderLookedFor(tab->GetFile()->NativePath());
}

void TrovexWND::ShowFolderLookedFor(const std::string& path)
{
    // Nothing is shown meanwhile: the folder shown before is followed no more, and its listing,
    // even one still read, is dropped.
    if (followed_) followed_->Follow({}, nullptr);
    CurrFolder = nullptr;
    shownGone_ = false;
    shownVolume_ = false;
    if (auto pane = CanvFileList()) {
        pane->ForgetFolder();
        pane->DeleteAllFiles();
        pane->Update();
    }
    // Named as a folder found gone is named, by the path the window knows it at.
    shownPath_ = path;
    NameCurrFolder(LookedForName(path), path, nullptr);
    SyncGoItems();
}
