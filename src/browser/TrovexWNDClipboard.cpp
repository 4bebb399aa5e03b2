// The browser window's selection snapshot and the commands built on it: the program's own
// file clipboard (copy, cut, paste), permanent deletion and Get Info.

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "browser/TrovexWND.h"
#include "core/MGlobals.h"
#include "core/StdAlert.h"
#include "fileview/input/WalkYield.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fileview/model/DragPic.h"
#include "fs/FastFolderItem.h"
#include "fs/FileCommands.h"
#include "fs/FileCommandsCopy.h"
#include "fs/FileCommandsMove.h"
#include "fs/FolderLook.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Text.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "strings/Localization.h"

namespace {

// Removes the rows showing these records: the walk that collected them yields, so their rows
// may have moved meanwhile, and a row added or removed above moves the files from cell to
// cell. In the file pane runs of neighbouring rows go in one call each, from the end, so the
// rows before them keep their indexes; the folder tree removes row by row, which collapses an
// expanded folder first.
void RemoveRows(DragCanvas& view, const std::unordered_set<const FastFolderItem*>& rows)
{
    const bool rowByRow = dynamic_cast<cFolderLister*>(&view) != nullptr;
    int32_t runEnd = -1;
    for (int32_t i = view.ListCount(); i >= -1; --i) {
        const bool taken = i >= 0 && i <= view.ListCount() && rows.count(view.Item(i)->GetNativeFileRecord().get()) > 0;
        if (taken && rowByRow) {
            view.RemoveFile(i);
            continue;
        }
        if (taken && runEnd < 0) runEnd = i;
        if (!taken && runEnd >= 0) {
            view.RemoveFiles(i + 1, runEnd + 1);
            runEnd = -1;
        }
    }
}

// Takes the rows showing these records out of the view, its drawing held meanwhile, and draws it.
void TakeOutRows(DragCanvas& view, const std::unordered_set<const FastFolderItem*>& rows)
{
    if (rows.empty()) return;
    {
        DragCanvas::NoUpdateRaised quiet(view);
        RemoveRows(view, rows);
    }
    view.Update();
}

// The row of `view` that shows the item of this identity, or -1. The last-selected row is
// tried first.
int32_t RowOf(DragCanvas& view, const DragCanvas::Identity& identity)
{
    const auto shows = [&](int32_t i) { return view.Item(i) && DragCanvas::IdentityOf(*view.Item(i)) == identity; };
    const int32_t last = view.ListIndex();
    if (last >= 0 && last <= view.ListCount() && shows(last)) return last;
    for (int32_t i = 0; i <= view.ListCount(); ++i)
        if (shows(i)) return i;
    return -1;
}

// The cut took these items' rows out of their views. An item that stays where it was (pasted
// into its own folder, a move refused or failed, a paste with nowhere to go) changes nothing on
// the disk that would bring its row back: its folder is announced as changed, and the views
// showing it merge it again on their workers as they merge any change.
void ShowAgainWhereTheyAre(const std::vector<fw::Ref<pluginkit::MacAliasMBS>>& records)
{
    if (records.empty()) return;
    std::vector<std::string> folders;
    fw::RunOnWorkerThread([&records, &folders] {
        for (const auto& record : records) {
            const fw::Ref<fw::FolderItem> item = FileCommands::ResolveAlias(record);
            if (!FileCommands::FileIsOK(item) || item->NativePath() == "/") continue;
            // By the path: a volume's root has no parent folder, yet its row shows in one.
            const std::string folder = fw::fsys::ParentPath(item->NativePath());
            if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
        }
    });
    for (const auto& folder : folders) FileCommands::NotifyFolderChange(fw::FolderItem::FromPath(folder));
}

}   // namespace

void TrovexWND::GetSelectedFiles() { GetSelectedFiles(nullptr); }

void TrovexWND::GetSelectedFiles(std::vector<fw::Ref<FastFolderItem>>* taken)
{
    SelectedFiles.Clear();
    selectionSource_ = nullptr;
    selectedGone_ = 0;
    fw::Ref<DragCanvas> source;
    auto tree = List1();
    auto pane = CanvFileList();
    const fw::Ref<cFileLister> column = FilterWindowVisible && pFilterFolder ? pFilterFolder->FilterFileLst() : nullptr;
    if (column && column->HasFocus) {
        source = column;
    } else if (tree && tree->HasFocus && tree->SelCount() >= 1) {
        source = tree;
    } else {
        if (!pane || pane->SelCount() < 1) {
            fw::Beep();
            return;
        }
        source = pane;
    }
    selectionSource_ = source;

    const int32_t selected = source->SelCount();
    {
        DragCanvas::NoUpdateRaised quiet(*source);
        // The rows' items are looked for where they are now on a worker, as the listing reads
        // them: a disk that does not answer holds up the command, not the window.
        std::vector<std::optional<DragPic::Whereabouts>> rows;
        {
            WalkYield yield;
            int32_t seen = 0;
            // The walk stops at the last selected item, so a selection near the end costs little.
            for (int32_t i = source->ListCount(); i >= 0 && seen < selected; --i) {
                // A yield may have let the view shrink.
                i = std::min(i, source->ListCount());
                if (i >= 0 && source->IsSelected(i)) {
                    const fw::Ref<FastFolderItem> record = source->Item(i)->GetNativeFileRecord();
                    if (taken) taken->push_back(record);
                    rows.push_back(record ? std::optional(DragPic::WhereaboutsOf(*record)) : std::nullopt);
                    ++seen;
                }
                yield.Step();
            }
        }
        std::vector<fw::Ref<pluginkit::MacAliasMBS>> found(rows.size());
        fw::RunOnWorkerThread([&rows, &found] {
            for (size_t i = 0; i < rows.size(); ++i) {
                const fw::Ref<fw::FolderItem> file = rows[i] ? DragPic::Locate(*rows[i]) : nullptr;
                if (FileCommands::FileIsOK(file)) found[i] = FileCommands::CreateAliasRecord(file);
            }
        });
        for (const auto& record : found) {
            if (record) SelectedFiles.Append(record);
            else ++selectedGone_;
        }
    }
}

void TrovexWND::ToPasteFiles(bool cut)
{
    fw::AutoWaitCursorOff cursor;
    // The records of the cut rows are held until the rows go: the view may relist while the
    // worker reads, and a record freed meanwhile could give its address to another row's.
    std::vector<fw::Ref<FastFolderItem>> taken;
    GetSelectedFiles(cut ? &taken : nullptr);
    MGlobals::ToPaste.Clear();
    MGlobals::FilesCut = cut;
    for (int64_t i = SelectedFiles.Ubound(); i >= 0; --i) MGlobals::ToPaste.Append(SelectedFiles[i]);
    // From here on a merge leaves this cut's items out, before their rows go, so that no merge
    // brings them back; the clipboard no longer holds the earlier cut, whose items show again
    // where they are, but for those this cut takes again.
    const auto earlier = std::exchange(MGlobals::CutOutOfView, {});
    if (cut)
        for (int64_t i = 0; i <= MGlobals::ToPaste.Ubound(); ++i)
            MGlobals::CutOutOfView.Append(RecordCopy(MGlobals::ToPaste[i]));
    if (selectionSource_) {
        std::unordered_set<const FastFolderItem*> rows;
        for (const auto& record : taken) rows.insert(record.get());
        TakeOutRows(*selectionSource_, rows);
    }
    const auto keptOut = DragCanvas::KeptOutByCut();
    std::vector<fw::Ref<pluginkit::MacAliasMBS>> back;
    for (int64_t i = 0; i <= earlier.Ubound(); ++i) {
        DragCanvas::Identity identity;
        if (!earlier[i]->RecordedIdentity(identity.first, identity.second) ||
            !keptOut(earlier[i]->RecordedPath(), identity))
            back.push_back(earlier[i]);
    }
    ShowAgainWhereTheyAre(back);
}

void TrovexWND::PasteFiles(fw::Ref<fw::FolderItem> destination) { PasteInto(std::move(destination), nullptr); }

// A copy of the record is resolved: the window keeps using its own meanwhile.
void TrovexWND::PasteIntoCurrentFolder() { PasteInto(nullptr, RecordCopy(CurrFolder)); }

void TrovexWND::PasteInto(fw::Ref<fw::FolderItem> destination, const fw::Ref<pluginkit::MacAliasMBS>& recorded)
{
    fw::AutoWaitCursorOff cursor;
    if (MGlobals::ToPaste.Empty()) {
        fw::Beep();
        return;
    }
    // The destination is looked at on a worker, a copy of it: a disk that does not answer holds
    // up the paste, not the window, which takes input meanwhile as nothing has changed yet.
    const auto into = ReadOnWorker<fw::Ref<fw::FolderItem>>(
        [given = destination ? fw::FolderItem::FromPath(destination->NativePath()) : nullptr, recorded] {
            const fw::Ref<fw::FolderItem> folder = recorded ? FileCommands::ResolveAlias(recorded) : given;
            return FileCommands::FileIsOK(folder) && folder->Directory() ? folder : nullptr;
        });
    if (Destroying()) return;
    // The cut is pasted: its items show wherever the paste leaves them.
    MGlobals::CutOutOfView.Clear();
    if (!into || MGlobals::ToPaste.Empty()) {
        fw::Beep();
        if (MGlobals::FilesCut) {
            std::vector<fw::Ref<pluginkit::MacAliasMBS>> records;
            for (int64_t i = 0; i <= MGlobals::ToPaste.Ubound(); ++i)
                records.push_back(RecordCopy(MGlobals::ToPaste[i]));
            ShowAgainWhereTheyAre(records);
        }
        return;
    }
    auto pane = CanvFileList();
    std::vector<fw::Ref<pluginkit::MacAliasMBS>> stayed;   // cut items left where they were
    {
        std::unique_ptr<DragCanvas::NoUpdateRaised> quiet;
        if (pane) quiet = std::make_unique<DragCanvas::NoUpdateRaised>(*pane);
        // A copy of the list: a wait may let another window replace the clipboard.
        const auto entries = MGlobals::ToPaste;
        const bool cut = MGlobals::FilesCut;
        for (int64_t i = entries.Ubound(); i >= 0; --i) {
            // The record resolves only to the object it was made of: a file put in its place
            // under the same name is left alone. Each is resolved just before it goes, on a
            // worker, so an item an earlier one took along is found where it went.
            fw::Ref<fw::FolderItem> item;
            bool volume = false;
            fw::RunOnWorkerThread([entry = RecordCopy(entries[i]), cut, &item, &volume] {
                item = FileCommands::ResolveAlias(entry);
                if (!FileCommands::FileIsOK(item)) item = nullptr;
                else volume = cut && FileCommands::IsVolume(item);
            });
            if (!item) continue;
            fw::Ref<fw::FolderItem> result;
            if (!cut) {
                FileCommands::CopyFolder(item, into, result);
            } else if (volume) {
                fw::Beep();
                stayed.push_back(RecordCopy(entries[i]));
            } else if (FileCommands::FSCatMove(item, into, result) && result) {
                // A second paste moves the item on from where this one put it: its record is
                // made on a worker and taken over here.
                fw::Ref<pluginkit::MacAliasMBS> moved;
                fw::RunOnWorkerThread([&moved, result] { moved = FileCommands::CreateAliasRecord(result); });
                if (moved) *entries[i] = *moved;
            } else {
                stayed.push_back(RecordCopy(entries[i]));
            }
        }
    }
    if (pane) pane->Update();
    ShowAgainWhereTheyAre(stayed);
}

void TrovexWND::DeleteSelectedFiles()
{
    GetSelectedFiles();
    if (SelectedFiles.Empty()) return;

    // What the commands check of the items is read on a worker.
    struct Facts {
        fw::Ref<fw::FolderItem> item;
        bool there = false, volume = false;
        DragCanvas::Identity identity{0, 0};   // as the item's row records it
    };
    // Copies of the records are resolved: the window keeps using its own meanwhile.
    const auto readFacts = [](const fw::Array<fw::Ref<pluginkit::MacAliasMBS>>& selected, bool identity) {
        std::vector<fw::Ref<pluginkit::MacAliasMBS>> records;
        for (int64_t i = 0; i <= selected.Ubound(); ++i) records.push_back(RecordCopy(selected[i]));
        std::vector<Facts> facts(records.size());
        fw::RunOnWorkerThread([&] {
            for (size_t i = 0; i < facts.size(); ++i) {
                Facts& f = facts[i];
                f.item = FileCommands::ResolveAlias(records[i]);
                f.there = FileCommands::FileIsOK(f.item);
                f.volume = f.there && FileCommands::IsVolume(f.item);
                if (identity && f.there) {
                    const auto key = FastFolderItem(f.item).NodeKey();
                    f.identity = {key.dev, key.ino};
                }
            }
        });
        return facts;
    };

    if (SelectedFiles.Count() > 1) {
        fw::Array<fw::Ref<fw::FolderItem>> items;
        for (const Facts& f : readFacts(SelectedFiles, false)) {
            // A volume is named in a message and left out.
            if (f.there && f.volume) FileCommands::SayVolumeIsKept(f.item);
            else if (f.there) items.Append(f.item);
        }
        if (items.Empty()) return;
        BrowserHost::Call(BrowserHost::Installed().deleteWindow, items, *this);
        return;
    }

    const fw::Array<fw::Ref<pluginkit::MacAliasMBS>> asked{SelectedFiles[0]};
    const Facts f = readFacts(asked, true).front();
    fw::Ref<fw::FolderItem> item = f.item;
    if (!f.there) return;
    if (f.volume) {
        FileCommands::SayVolumeIsKept(item);
        return;
    }
    const std::string question = fw::ReplaceAll(Localization::kConfirmDelete(), "^0", item->DisplayName());
    fw::Beep();
    if (StdAlert::STDAsk(question, 0, 0) != StdAlert::kDefaultButton) return;
    // Only the object that was asked about is deleted, not one put under its name meanwhile.
    const Facts now = readFacts(asked, true).front();
    if (!now.there || now.identity != f.identity) return;

    // The row is remembered by the item's identity before the item goes: afterwards the item
    // can no longer be compared, and the view may have been relisted while the question was open.
    fw::Ref<DragCanvas> view = selectionSource_;
    fw::Ref<FastFolderItem> record;
    if (view) {
        const int32_t index = RowOf(*view, f.identity);
        if (index >= 0) record = view->Item(index)->GetNativeFileRecord();
    }
    if (!FileCommands::DeleteItem(item) || !view || !record) return;
    TakeOutRows(*view, {record.get()});
}

fw::Array<fw::Ref<fw::FolderItem>> TrovexWND::SelectedItems(bool keepGone)
{
    GetSelectedFiles();
    // The records are resolved on a worker, as they were taken: a disk that does not answer
    // holds up the command, not the window.
    // Copies are resolved: the window keeps using its own records meanwhile.
    std::vector<fw::Ref<pluginkit::MacAliasMBS>> records;
    for (int64_t i = 0; i <= SelectedFiles.Ubound(); ++i) records.push_back(RecordCopy(SelectedFiles[i]));
    std::vector<fw::Ref<fw::FolderItem>> resolved(records.size());
    fw::RunOnWorkerThread([&records, &resolved] {
        for (size_t i = 0; i < resolved.size(); ++i) resolved[i] = FileCommands::ResolveAlias(records[i]);
    });
    fw::Array<fw::Ref<fw::FolderItem>> items;
    for (const auto& item : resolved)
        if (item || keepGone) items.Append(item);
    if (keepGone)
        for (int32_t i = 0; i < selectedGone_; ++i) items.Append(nullptr);
    return items;
}

void TrovexWND::GetSelectedInfo()
{
    if (!BrowserHost::Installed().getInfo) {
        BrowserHost::NotAvailable();
        return;
    }
    // An item deleted since it was selected goes too: Get Info tells that it is gone.
    const fw::Array<fw::Ref<fw::FolderItem>> items = SelectedItems(true);
    if (!items.Empty()) ShowGetInfo(items, BrowserHost::GetInfoMode::NewWindowPerItem);
}

void TrovexWND::ShowGetInfo(const fw::Array<fw::Ref<fw::FolderItem>>& items, BrowserHost::GetInfoMode mode)
{
    BrowserHost::Call(BrowserHost::Installed().getInfo, items, mode);
}
