// Navigation: the current folder, the window's back/forward history, home, enclosing
// folder, reload and opening the selected items. Recording a folder lists nothing; each
// navigation lists the pane, opens the tree and records the folder as one step.

#include "browser/TrovexWND.h"

#include "bars/PathField.h"
#include "browser/ShownFolderWatch.h"
#include "bars/Tabs.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"

#include <algorithm>
#include <utility>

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

fw::Ref<fw::FolderItem> TrovexWND::ResolvedCurrFolder() const { return FileCommands::ResolveAlias(CurrFolder); }

void TrovexWND::SetCurrFolder(fw::Ref<fw::FolderItem> folder) { SetCurrFolder(folder, true, true); }

void TrovexWND::SetCurrFolder(fw::Ref<fw::FolderItem> folder, bool updateWindow, bool addToHistory)
{
    fw::AutoWaitCursorOff cursor;
    if (!FileCommands::FileIsOK(folder)) return;
    TakeCurrFolder(FileCommands::CreateAliasRecord(folder), folder->DisplayName());
    if (updateWindow) {
        if (auto field = PathField()) field->Text = FileCommands::GetSafePath(folder);
        auto bar = TabBar();
        if (bar && bar->Visible) {
            if (auto tab = bar->ActiveTab()) {
                tab->SetFile(folder);
                bar->RedrawTab(tab);
            }
        }
        if (FilterWindowVisible && !DontRemoveFilterColumnFiles && pFilterFolder) pFilterFolder->Clear();
    }
    FollowCurrFolder(folder);
    if (addToHistory) AddFileToHistory(folder);
}

void TrovexWND::TakeCurrFolder(fw::Ref<pluginkit::MacAliasMBS> record, const std::string& name)
{
    CurrFolder = std::move(record);
    // The Window menu and the desktop's lists name the window by its folder.
    DesktopTitle = name;
}

void TrovexWND::AddFileToHistory(fw::Ref<fw::FolderItem> folder)
{
    if (FileCommands::IsVolume(folder)) return;
    history_.Visit(HistoryList, HistoryListPos, folder);
    SyncHistoryItems();
}

bool TrovexWND::CanGoBack() const { return HistoryList.Count() > 0 && HistoryListPos >= 2; }

bool TrovexWND::CanGoForward() const { return HistoryListPos >= 1 && HistoryListPos <= HistoryList.Ubound(); }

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
    // An entry whose folder is gone is not shown: the pane, the tree, the current folder
    // and the position stay together on the folder shown now.
    auto folder = FileCommands::ResolveAlias(HistoryList[position - 1]);
    if (!IsShowableFolder(folder)) {
        fw::Beep();
        return;
    }
    const uint64_t step = BeginNavigation();
    ProgramChange change;
    // Moved at once, so that a second Back pressed during the read goes one step further.
    HistoryListPos = position;
    SyncHistoryItems();
    if (!ListInPane(step, folder)) return;
    if (auto tree = List1()) tree->ExpandParents(folder);
    if (Superseded(step)) return;
    SetCurrFolder(folder, true, false);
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
    auto current = ResolvedCurrFolder();
    if (!FileCommands::FileIsOK(current)) return;
    auto parent = current->Parent();
    if (!FileCommands::FileIsOK(parent)) {
        fw::Beep();
        return;
    }
    const uint64_t step = BeginNavigation();
    SetCurrFolder(parent, true, true);
    if (!ListInPane(step, parent)) return;
    auto tree = List1();
    if (tree) {
        const int32_t row = tree->FindRevItem(tree->ListIndex(), parent);
        // A tree that no longer shows the folder above its selection (collapsed meanwhile)
        // is opened down to it, so that it shows the folder the pane lists.
        if (row < 0) {
            tree->ExpandParents(parent);
            return;
        }
        tree->NoUpdate = true;
        tree->ListIndex(row);
        tree->NoUpdate = false;
        tree->Update();
    }
}

void TrovexWND::GoHome(fw::Ref<fw::FolderItem> show, fw::Ref<fw::FolderItem> root)
{
    const uint64_t step = BeginNavigation();
    ListInPane(step, OpenHome(std::move(show), std::move(root)));
}

fw::Ref<fw::FolderItem> TrovexWND::OpenHome(fw::Ref<fw::FolderItem> show, fw::Ref<fw::FolderItem> root)
{
    auto tree = List1();
    if (auto pane = CanvFileList()) pane->DeleteAllFiles();
    if (tree) {
        tree->NoUpdate = true;
        tree->DeleteAllFiles();
    }
    const bool desktopRoot = IsDesktopFolder(root);
    auto heading = desktopRoot ? fw::SpecialFolder::Desktop() : root;
    if (tree && heading && tree->Heading.Count() > 0) tree->Heading[0] = heading->DisplayName();

    // The Desktop stands for the tree's top level (volumes, then the Trash), with the home
    // folder shown in its place; a home that is gone shows "/".
    auto target = desktopRoot ? (IsDesktopFolder(show) ? HomeOrRoot() : show) : root;
    if (tree) {
        // Read on a worker; the opening below waits for the roots.
        if (desktopRoot) tree->ListSpecialFolder();
        else tree->ListRootFolder(root);
        tree->ExpandParents(target);
    }
    // The window names where it goes and shows its tree while the pane reads, as the other
    // navigations do.
    SetCurrFolder(target);
    if (tree) {
        tree->NoUpdate = false;
        if (tree->Width > 25) tree->Update();
    }
    return target;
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
    GetSelectedFiles();
    // A snapshot: a yield below may run another command that refills the selection.
    auto selection = SelectedFiles;
    for (int32_t i = 0; i < selection.Count(); ++i) {
        auto item = FileCommands::ResolveAlias(selection[i]);
        if (!FileCommands::FileIsOK(item)) continue;
        const bool folder = item->Directory() || FileCommands::IsAliasDir(item);
        if (!folder || FileCommands::IsPackage(item)) {
            FileCommands::LaunchApp(item, application, unused);
        } else {
            // A link to a folder is shown as the folder it leads to.
            if (item->Alias()) {
                auto parent = item->Parent();
                item = parent ? parent->Child(item->Name()) : nullptr;
                if (!FileCommands::FileIsOK(item)) continue;
            }
            const uint64_t step = BeginNavigation();
            if (auto tree = List1()) tree->ExpandParents(item);
            auto pane = CanvFileList();
            if (pane && pane->HasFocus) {
                SetCurrFolder(item, true, true);
                // Another navigation begun during the read ends this opening.
                if (!ListInPane(step, item)) return;
            }
        }
        fw::YieldToEventLoop();
    }
}

void TrovexWND::ShowFolder(const fw::Ref<fw::FolderItem>& folder, bool expandTree)
{
    const uint64_t step = BeginNavigation();
    if (expandTree)
        if (const auto tree = List1()) tree->ExpandParents(folder);
    if (folder->Directory() || FileCommands::IsAliasDir(folder))
        if (!ListInPane(step, folder)) return;
    if (Superseded(step)) return;
    SetCurrFolder(folder, true, true);
}
