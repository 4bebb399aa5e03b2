// Navigation: the current folder, the window's back/forward history, home, enclosing
// folder, reload and opening the selected items. Recording a folder lists nothing; each
// navigation lists the pane, opens the tree and records the folder as one step.

#include "browser/TrovexWND.h"

#include "bars/PathField.h"
#include "bars/Tabs.h"
#include "browser/FolderWhereabouts.h"
#include "browser/ShownFolderWatch.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
#include "fs/FolderLook.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Marks the selection changes of a history step as the program's own.
class ProgramChange {
public:
    ProgramChange() { MGlobals::DontChange = true; }
    ~ProgramChange() { MGlobals::DontChange = false; }
    ProgramChange(const ProgramChange&) = delete;
    ProgramChange& operator=(const ProgramChange&) = delete;
};

bool IsShowableFolder(const fw::Ref<fw::FolderItem>& folder)
{
    return FileCommands::FileIsOK(folder) && folder->Directory();
}

}   // namespace

fw::Ref<fw::FolderItem> TrovexWND::HomeOrRoot()
{
    auto home = FileCommands::GetUserHomeDir();
    if (IsShowableFolder(home)) return home;
    return fw::Volume(0);
}

bool TrovexWND::IsDesktopFolder(const fw::Ref<fw::FolderItem>& folder)
{
    if (!FileCommands::FileIsOK(folder)) return true;
    return FileCommands::EqualMBS(folder, fw::SpecialFolder::Desktop());
}

bool TrovexWND::IsCurrentFolder(uint64_t device, uint64_t inode) const
{
    uint64_t currentDevice = 0, currentInode = 0;
    return CurrFolder && CurrFolder->RecordedIdentity(currentDevice, currentInode) && currentDevice == device &&
           currentInode == inode;
}

fw::Ref<fw::FolderItem> TrovexWND::ResolvedCurrFolder() const { return FileCommands::ResolveAlias(CurrFolder); }

void TrovexWND::SetCurrFolder(fw::Ref<fw::FolderItem> folder) { SetCurrFolder(folder, true, true); }

void TrovexWND::SetCurrFolder(fw::Ref<fw::FolderItem> folder, bool updateWindow, bool addToHistory)
{
    SetCurrFolder(FolderLook::Read(folder), updateWindow, addToHistory);
}

void TrovexWND::SetCurrFolder(const FolderLook& look, bool updateWindow, bool addToHistory)
{
    fw::AutoWaitCursorOff cursor;
    if (!look.exists) return;
    const fw::Ref<fw::FolderItem>& folder = look.folder;
    TakeCurrFolder(look.record, look.name, look.volume);
    if (updateWindow) {
        if (auto field = PathField(); field && !(keepTypedPath_ && field->HasFocus))
            field->Text = FileCommands::GetSafePath(folder);
        auto bar = TabBar();
        if (bar && bar->Visible) {
            if (auto tab = bar->ActiveTab()) {
                tab->SetFile(folder);
                tab->Record = RecordCopy(look.record);
                bar->RedrawTab(tab);
            }
        }
        if (FilterWindowVisible && !DontRemoveFilterColumnFiles && pFilterFolder) pFilterFolder->Clear();
    }
    FollowCurrFolder(folder);
    if (addToHistory) AddFileToHistory(look);
}

void TrovexWND::TakeCurrFolder(fw::Ref<pluginkit::MacAliasMBS> record, const std::string& name, bool volume)
{
    CurrFolder = std::move(record);
    shownVolume_ = volume;
    // The Window menu and the desktop's lists name the window by its folder.
    DesktopTitle = name;
    SyncGoItems();
}

void TrovexWND::AddFileToHistory(fw::Ref<fw::FolderItem> folder) { AddFileToHistory(FolderLook::Read(folder)); }

void TrovexWND::AddFileToHistory(const FolderLook& look)
{
    if (look.volume) return;
    // The entry is a record of its own: resolving the current folder's updates only that one.
    auto entry = RecordCopy(look.record);
    history_.Visit(HistoryList, HistoryListPos, entry, look.device, look.inode);
    // The Go menu names the entry by what the look found.
    if (entry) recordLooks_.Note(entry, {true, FileCommands::GetSafePath(look.folder), look.name});
    SyncGoItems();
}

bool TrovexWND::CanGoBack() const { return HistoryList.Count() > 0 && HistoryListPos >= 2; }

bool TrovexWND::CanGoForward() const { return HistoryListPos >= 1 && HistoryListPos <= HistoryList.Ubound(); }

bool TrovexWND::CanGoUp() const
{
    if (!CurrFolder) return false;
    // Gone, it has the folders above its last path, of which "/" at least is there.
    if (shownGone_) return !shownPath_.empty() && shownPath_ != "/";
    return !shownVolume_;
}

bool TrovexWND::ListInPane(uint64_t step, const fw::Ref<fw::FolderItem>& folder)
{
    if (const auto pane = CanvFileList()) {
        const uint64_t before = pane->ListingNumber();
        pane->ListFolderContents(folder);
        if (pane->ListingNumber() > before + 1) return false;
    }
    return !Superseded(step);
}

void TrovexWND::ShowHistoryFolder(int32_t position)
{
    const uint64_t step = BeginNavigation();
    // Moved at once, so that a second Back pressed during the reads goes one step further.
    const int32_t from = HistoryListPos;
    HistoryListPos = position;
    SyncGoItems();
    // The entry's folder is looked for on a worker: its disk may not answer. A navigation begun
    // meanwhile is the newer one and stays.
    const FolderLook look = FolderLook::OfRecord(HistoryList[position - 1]);
    if (Destroying() || Superseded(step)) return;
    // An entry whose folder is gone is not shown: the pane, the tree, the current folder
    // and the position stay together on the folder shown now.
    if (!look.Showable()) {
        HistoryListPos = from;
        SyncGoItems();
        fw::Beep();
        return;
    }
    const auto& folder = look.folder;
    ProgramChange change;
    if (!ListInPane(step, folder)) return;
    OpenTreeTo(folder);
    if (Superseded(step)) return;
    SetCurrFolder(look, true, false);
}

void TrovexWND::GoBack(int32_t steps)
{
    fw::AutoWaitCursorOff cursor;
    // 0 is one step; a negative count goes back that many entries, at most to the first.
    const int64_t count = steps == 0 ? 1 : -static_cast<int64_t>(steps);
    if (!CanGoBack() || count < 1) {
        fw::Beep();
        return;
    }
    ShowHistoryFolder(static_cast<int32_t>(std::max<int64_t>(1, HistoryListPos - count)));
}

void TrovexWND::GoForward(int32_t)
{
    fw::AutoWaitCursorOff cursor;
    if (!CanGoForward()) {
        fw::Beep();
        return;
    }
    ShowHistoryFolder(HistoryListPos + 1);
}

void TrovexWND::GoUp()
{
    fw::AutoWaitCursorOff cursor;
    // The folders are looked at on a worker: the disk may not answer. A navigation begun
    // meanwhile leaves this one. A folder no longer found is left for the nearest folder above
    // the path it was last found at. When the window knows it is gone, input waits meanwhile, as
    // for a command begun: a second Alt+Up then goes on up from where this one went.
    const uint64_t before = navigationStep_;
    const FolderLook above = ReadOnWorker<FolderLook>(
        [record = RecordCopy(CurrFolder), lastPath = shownPath_] {
            const auto current = FileCommands::ResolveAlias(record);
            if (FileCommands::FileIsOK(current)) return FolderLook::Read(current->Parent());
            const std::string nearest = FolderWhereabouts::NearestFolderAbove(lastPath);
            return nearest.empty() ? FolderLook{} : FolderLook::Read(fw::FolderItem::FromPath(nearest));
        },
        shownGone_ ? fw::WorkerWait::HoldInput : fw::WorkerWait::TakeInput);
    if (Destroying() || navigationStep_ != before) return;
    if (!above.exists) {
        fw::Beep();
        return;
    }
    const auto& parent = above.folder;
    const uint64_t step = BeginNavigation();
    SetCurrFolder(above, true, true);
    if (!ListInPane(step, parent)) return;
    auto tree = List1();
    if (tree) {
        const int32_t row = tree->FindRevItem(tree->ListIndex(), above.device, above.inode);
        // A tree that no longer shows the folder above its selection (collapsed meanwhile)
        // is opened down to it, so that it shows the folder the pane lists.
        if (row < 0) {
            OpenTreeTo(parent);
            return;
        }
        tree->NoUpdate = true;
        tree->ListIndex(row);
        tree->NoUpdate = false;
        tree->Update();
    }
}

TrovexWND::HomeLook TrovexWND::LookAtHome(const fw::Ref<fw::FolderItem>& show, const fw::Ref<fw::FolderItem>& root)
{
    HomeLook look;
    look.desktopRoot = IsDesktopFolder(root);
    if (const auto heading = look.desktopRoot ? fw::SpecialFolder::Desktop() : root) {
        look.headed = true;
        look.heading = heading->DisplayName();
    }
    // The Desktop stands for the tree's top level (volumes, then the Trash), with the home
    // folder shown in its place; a home that is gone shows "/".
    look.target = FolderLook::Read(look.desktopRoot ? (IsDesktopFolder(show) ? HomeOrRoot() : show) : root);
    return look;
}

void TrovexWND::GoHome(fw::Ref<fw::FolderItem> show, fw::Ref<fw::FolderItem> root)
{
    const uint64_t step = BeginNavigation();
    // Home is looked at on a worker: its disk may not answer, and the window goes on meanwhile.
    const auto look = ReadOnWorker<HomeLook>([show, root] { return LookAtHome(show, root); });
    if (Destroying() || Superseded(step)) return;
    ListInPane(step, OpenHome(look, root));
}

fw::Ref<fw::FolderItem> TrovexWND::OpenHome(fw::Ref<fw::FolderItem> show, fw::Ref<fw::FolderItem> root)
{
    return OpenHome(LookAtHome(show, root), root);
}

fw::Ref<fw::FolderItem> TrovexWND::OpenHome(const HomeLook& look, const fw::Ref<fw::FolderItem>& root)
{
    if (auto pane = CanvFileList()) pane->DeleteAllFiles();
    const auto& target = look.target.folder;
    // The window shows its tree and names where it goes while the pane reads, as the other
    // navigations do.
    FillTree(look, root, target);
    SetCurrFolder(look.target, true, true);
    return target;
}

void TrovexWND::FillTree(const HomeLook& look, const fw::Ref<fw::FolderItem>& root,
                         const fw::Ref<fw::FolderItem>& target)
{
    auto tree = List1();
    if (!tree) return;
    treeFilled_ = true;
    tree->NoUpdate = true;
    tree->DeleteAllFiles();
    if (look.headed && tree->Heading.Count() > 0) tree->Heading[0] = look.heading;
    // Read on a worker; the opening below waits for the roots.
    if (look.desktopRoot) tree->ListSpecialFolder();
    else tree->ListRootFolder(root);
    if (target) tree->ExpandParents(target);
    tree->NoUpdate = false;
    if (tree->Width > 25) tree->Update();
}

void TrovexWND::OpenTreeTo(const fw::Ref<fw::FolderItem>& folder)
{
    const auto tree = List1();
    if (!tree) return;
    if (treeFilled_) {
        tree->ExpandParents(folder);
        return;
    }
    // The start's look, which gives the tree its top level, may wait on a disk that does not
    // answer: the user's folder does not wait for it. The top level is the one every window's
    // tree has, the volumes and the Trash; the look names it when it comes.
    HomeLook top;
    top.desktopRoot = true;
    FillTree(top, nullptr, folder);
}

void TrovexWND::Reload()
{
    // The folder is looked for by identity first, on a worker: renamed meanwhile, it is listed
    // and named by its new name; gone, the window says so.
    fw::Ref<fw::FolderItem> current;
    if (const auto path = followed_ ? followed_->LookAndWait() : std::nullopt) {
        // Closed during the look, or the folder is gone (the window said so).
        if (Destroying() || path->empty()) return;
        current = fw::FolderItem::FromPath(*path);
    } else {
        current = ResolvedCurrFolder();
        if (!FileCommands::FileIsOK(current)) return;
    }
    if (auto pane = CanvFileList()) pane->ListFolderContents(current);
}

void TrovexWND::OpenItem(fw::Ref<fw::FolderItem> application, bool unused)
{
    // A folder opened from the pane is shown there, wherever the focus goes during the reads.
    const auto shownPane = CanvFileList();
    const bool fromPane = shownPane && shownPane->HasFocus;
    GetSelectedFiles();
    // What each selected item is, looked at on a worker: its disk may not answer. Copies of the
    // records: a handler run meanwhile may refill the selection.
    struct Opening {
        fw::Ref<fw::FolderItem> launch;   // a file or package, opened
        FolderLook folder;                // else the folder shown (a link to one followed)
    };
    std::vector<fw::Ref<pluginkit::MacAliasMBS>> records;
    for (int32_t i = 0; i < SelectedFiles.Count(); ++i) records.push_back(RecordCopy(SelectedFiles[i]));
    const uint64_t before = navigationStep_;
    const auto openings = ReadOnWorker<std::vector<Opening>>([records] {
        std::vector<Opening> answer(records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            const auto item = FileCommands::ResolveAlias(records[i]);
            if (!FileCommands::FileIsOK(item)) continue;
            const bool folder = item->Directory() || FileCommands::IsAliasDir(item);
            if (!folder || FileCommands::IsPackage(item)) answer[i].launch = item;
            else answer[i].folder = FolderLook::Read(item, /*followLink=*/true);
        }
        return answer;
    });
    if (Destroying() || navigationStep_ != before) return;
    for (const Opening& opening : openings) {
        if (opening.launch) {
            FileCommands::LaunchApp(opening.launch, application, unused);
        } else if (opening.folder.exists) {
            const auto& folder = opening.folder.folder;
            const uint64_t step = BeginNavigation();
            OpenTreeTo(folder);
            if (fromPane) {
                SetCurrFolder(opening.folder, true, true);
                // Another navigation begun during the read ends this opening.
                if (!ListInPane(step, folder)) return;
            }
        }
        fw::YieldToEventLoop();
    }
}

TrovexWND::ShowLook TrovexWND::ReadShowLook(const fw::Ref<fw::FolderItem>& folder)
{
    ShowLook show;
    if (!FileCommands::FileIsOK(folder)) return show;
    show.listed = folder->Directory() || FileCommands::IsAliasDir(folder);
    show.look = FolderLook::Read(folder);
    return show;
}

void TrovexWND::ShowFolder(const fw::Ref<fw::FolderItem>& folder, bool expandTree)
{
    // A copy is looked at: the folder may be on a disk that does not answer, and what the user
    // does meanwhile comes after the step.
    const ShowLook show = ReadOnWorker<ShowLook>(
        [copy = folder ? fw::FolderItem::FromPath(folder->NativePath()) : nullptr] { return ReadShowLook(copy); },
        fw::WorkerWait::HoldInput);
    if (Destroying()) return;
    if (show.look.exists) ShowFolder(show.look, show.listed, expandTree);
}

void TrovexWND::ShowFolder(const FolderLook& look, bool listed, bool expandTree)
{
    const uint64_t step = BeginNavigation();
    if (expandTree) OpenTreeTo(look.folder);
    if (listed && !ListInPane(step, look.folder)) return;
    if (Superseded(step)) return;
    SetCurrFolder(look, true, true);
}
