// The window following its current folder: renamed in place, by this program or another, or
// with a folder above it renamed, the folder keeps its place in the window under its new name;
// gone, the window says so; deleted and made again under its name, at once or later, the window
// shows the new folder. The folder is found again by identity first on a worker thread
// (ShownFolderWatch); nothing here reads the disk.

#include "browser/TrovexWND.h"

#include "bars/PathField.h"
#include "bars/TabData.h"
#include "bars/Tabs.h"
#include "browser/ShownFolderWatch.h"
#include "fileview/listers/cFileLister.h"
#include "fs/FolderLook.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/KnownMoves.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/values/Text.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "strings/Localization.h"

void TrovexWND::FollowCurrFolder(const fw::Ref<fw::FolderItem>& folder)
{
    if (!followed_) {
        followed_ = std::make_unique<ShownFolderWatch>();
        followed_->Moved = [this](const std::string& path, const fw::Ref<pluginkit::MacAliasMBS>& record, bool remade) {
            CurrFolderMoved(path, record, remade);
        };
        followed_->Gone = [this] { CurrFolderGone(); };
    }
    shownPath_ = folder->NativePath();
    shownGone_ = false;
    SyncGoItems();
    followed_->Follow(shownPath_, CurrFolder);
}

void TrovexWND::CurrFolderMoved(const std::string& path, const fw::Ref<pluginkit::MacAliasMBS>& record, bool remade)
{
    if (Destroying()) return;
    const auto folder = fw::FolderItem::FromPath(path);
    uint64_t wasDev = 0, wasIno = 0, nowDev = 0, nowIno = 0;
    if (CurrFolder) CurrFolder->RecordedIdentity(wasDev, wasIno);
    record->RecordedIdentity(nowDev, nowIno);
    CurrFolder = record;
    NameCurrFolder(folder->DisplayName(), path, folder);
    const bool wasGone = shownGone_;
    // Moved to another folder (or a folder above it was): its items are no longer where the
    // pane's rows have them.
    const bool elsewhere = fw::fsys::ParentPath(path) != fw::fsys::ParentPath(shownPath_);
    shownGone_ = false;
    shownPath_ = path;
    // Its history entry leads to it where it is now, whether or not its record alone would find
    // it there (a folder above renamed where no watch saw both ends); made again, to the new one.
    if (HistoryListPos >= 1 && HistoryListPos <= HistoryList.Count()) {
        const auto& entry = HistoryList[HistoryListPos - 1];
        uint64_t dev = 0, ino = 0;
        if (entry && entry->RecordedIdentity(dev, ino) &&
            ((dev == nowDev && ino == nowIno) || (remade && dev == wasDev && ino == wasIno)) &&
            entry->SetRecord(record->GetRecord()))
            recordLooks_.Note(entry, {true, path, folder->DisplayName()});
    }
    SyncGoItems();
    // At another place, or there again, the tree shows it as it does after going to it.
    if (elsewhere || wasGone || remade) OpenTreeTo(folder);
    auto pane = CanvFileList();
    if (!pane) return;
    // Back where it was found gone (moved back, say, or made again), or made again while shown:
    // listed again, as it was emptied then, and watched where it is now.
    if (wasGone || elsewhere || remade) pane->ListFolderContents(folder);
    else pane->FolderRenamed(folder, record);
}

void TrovexWND::CurrFolderGone()
{
    if (Destroying() || shownPath_.empty()) return;
    // The pane shows what listing a folder that is gone shows: nothing.
    if (auto pane = CanvFileList()) {
        uint64_t dev = 0, ino = 0, listedDev = 0, listedIno = 0;
        if (pane->Folder && CurrFolder && pane->Folder->RecordedIdentity(listedDev, listedIno) &&
            CurrFolder->RecordedIdentity(dev, ino) && dev == listedDev && ino == listedIno) {
            pane->ForgetFolder();
            pane->DeleteAllFiles();
            pane->Update();
        }
    }
    SayCurrFolderGone();
}

void TrovexWND::ShowTabFolderGone(const fw::Ref<TabData>& tab, const std::string& path)
{
    if (Destroying() || path.empty()) return;
    CurrFolder = RecordCopy(tab->Record);
    // The path field takes the tab's path as for any folder the window goes to.
    if (auto field = PathField(); field && !(keepTypedPath_ && field->HasFocus)) field->Text = path;
    FollowCurrFolder(fw::FolderItem::FromPath(path));
    if (auto pane = CanvFileList()) {
        pane->ForgetFolder();
        pane->DeleteAllFiles();
        pane->Update();
    }
    SayCurrFolderGone();
}

void TrovexWND::SayCurrFolderGone()
{
    shownGone_ = true;
    SyncGoItems();
    const std::string name =
        fw::Replace(Localization::kFolderGone(), "^0", fw::FolderItem::FromPath(shownPath_)->DisplayName());
    // The path field keeps the folder's path, so that it holds a path the user can edit.
    NameCurrFolder(name, shownPath_, nullptr);
}

void TrovexWND::NameCurrFolder(const std::string& name, const std::string& path, const fw::Ref<fw::FolderItem>& folder)
{
    DesktopTitle = name;
    if (auto field = PathField()) {
        // A path the user is typing there stays.
        if (!field->HasFocus || field->Text() == shownPath_) field->Text = path;
    }
    auto bar = TabBar();
    if (!bar) return;
    for (int32_t i = 0; i < bar->TabCount(); ++i) {
        const auto tab = bar->GetTab(i);
        const auto file = tab ? tab->GetFile() : nullptr;
        if (!file) continue;
        if (!folder) {
            if (file->NativePath() != shownPath_) continue;
            tab->Label = name;
        } else {
            // A tab on a folder inside it moves along too.
            const std::string now = fw::fsys::PathAfterMove(file->NativePath(), shownPath_, path);
            if (now.empty()) continue;
            tab->SetFile(now == path ? folder : fw::FolderItem::FromPath(now));
            if (now == path) tab->Record = RecordCopy(CurrFolder);
        }
        bar->RedrawTab(tab);
    }
}
