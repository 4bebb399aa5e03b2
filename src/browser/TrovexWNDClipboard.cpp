// The browser window's selection snapshot and the commands built on it: the program's own
// file clipboard (copy, cut, paste), permanent deletion and Get Info.

#include <algorithm>
#include <memory>
#include <unordered_set>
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
#include "platform/fw/gui/Application.h"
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

// The row of `view` that shows this very item, or -1. The last-selected row is tried first.
int32_t RowOf(DragCanvas& view, const fw::Ref<fw::FolderItem>& item)
{
    const int32_t last = view.ListIndex();
    if (last >= 0 && FileCommands::EqualMBS(item, view.GetFileRef(last))) return last;
    return view.FindFileInList(0, item);
}

}   // namespace

void TrovexWND::GetSelectedFiles() { GetSelectedFiles(false); }

void TrovexWND::GetSelectedFiles(bool removeFromView)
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
    std::unordered_set<const FastFolderItem*> taken;
    {
        DragCanvas::NoUpdateRaised quiet(*source);
        WalkYield yield;
        int32_t seen = 0;
        // The walk stops at the last selected item, so a selection near the end costs little.
        for (int32_t i = source->ListCount(); i >= 0 && seen < selected; --i) {
            // A yield may have let the view shrink.
            i = std::min(i, source->ListCount());
            if (i >= 0 && source->IsSelected(i)) {
                fw::Ref<fw::FolderItem> file = source->GetFileRef(i);
                if (removeFromView) taken.insert(source->Item(i)->GetNativeFileRecord().get());
                if (FileCommands::FileIsOK(file)) SelectedFiles.Append(FileCommands::CreateAliasRecord(file));
                else ++selectedGone_;
                ++seen;
            }
            yield.Step();
        }
        if (!taken.empty()) RemoveRows(*source, taken);
    }
    if (!taken.empty()) source->Update();
}

void TrovexWND::ToPasteFiles(bool cut)
{
    fw::AutoWaitCursorOff cursor;
    GetSelectedFiles(cut);
    MGlobals::ToPaste.Clear();
    MGlobals::FilesCut = cut;
    for (int64_t i = SelectedFiles.Ubound(); i >= 0; --i) MGlobals::ToPaste.Append(SelectedFiles[i]);
}

void TrovexWND::PasteFiles(fw::Ref<fw::FolderItem> destination)
{
    fw::AutoWaitCursorOff cursor;
    if (MGlobals::ToPaste.Empty() || !FileCommands::FileIsOK(destination) || !destination->Directory()) {
        fw::Beep();
        return;
    }
    auto pane = CanvFileList();
    {
        std::unique_ptr<DragCanvas::NoUpdateRaised> quiet;
        if (pane) quiet = std::make_unique<DragCanvas::NoUpdateRaised>(*pane);
        WalkYield yield;
        // A copy of the list: a yield may let another window replace the clipboard.
        const auto entries = MGlobals::ToPaste;
        const bool cut = MGlobals::FilesCut;
        for (int64_t i = entries.Ubound(); i >= 0; --i) {
            // The record resolves only to the object it was made of: a file put in its place
            // under the same name is left alone.
            fw::Ref<fw::FolderItem> item = FileCommands::ResolveAlias(entries[i]);
            if (!FileCommands::FileIsOK(item)) continue;
            fw::Ref<fw::FolderItem> result;
            if (!cut) {
                FileCommands::CopyFolder(item, destination, result);
            } else if (FileCommands::IsVolume(item)) {
                fw::Beep();
            } else if (FileCommands::FSCatMove(item, destination, result) && result) {
                // A second paste moves the item on from where this one put it.
                entries[i]->Update(nullptr, result);
            }
            yield.Step();
        }
    }
    if (pane) pane->Update();
}

void TrovexWND::DeleteSelectedFiles()
{
    GetSelectedFiles();
    if (SelectedFiles.Empty()) return;

    if (SelectedFiles.Count() > 1) {
        fw::Array<fw::Ref<fw::FolderItem>> items;
        WalkYield yield;
        for (int64_t i = 0; i <= SelectedFiles.Ubound(); ++i) {
            fw::Ref<fw::FolderItem> item = FileCommands::ResolveAlias(SelectedFiles[i]);
            // A volume is named in a message and left out.
            if (FileCommands::FileIsOK(item) && !FileCommands::RefuseVolume(item)) items.Append(item);
            yield.Step();
        }
        if (items.Empty()) return;
        BrowserHost::Call(BrowserHost::Installed().deleteWindow, items, *this);
        return;
    }

    fw::Ref<fw::FolderItem> item = FileCommands::ResolveAlias(SelectedFiles[0]);
    if (!FileCommands::FileIsOK(item)) return;
    if (FileCommands::RefuseVolume(item)) return;
    const std::string question = fw::ReplaceAll(Localization::kConfirmDelete(), "^0", item->DisplayName());
    fw::Beep();
    if (StdAlert::STDAsk(question, 0, 0) != StdAlert::kDefaultButton) return;
    // Only the object that was asked about is deleted, not one put under its name meanwhile.
    if (!FileCommands::EqualMBS(item, FileCommands::ResolveAlias(SelectedFiles[0]))) return;

    // The row is remembered by its record before the item goes: afterwards the item can no
    // longer be compared, and the view may have been relisted while the question was open.
    fw::Ref<DragCanvas> view = selectionSource_;
    fw::Ref<FastFolderItem> record;
    if (view) {
        const int32_t index = RowOf(*view, item);
        if (index >= 0) record = view->Item(index)->GetNativeFileRecord();
    }
    if (!FileCommands::DeleteItem(item) || !view || !record) return;
    {
        DragCanvas::NoUpdateRaised quiet(*view);
        RemoveRows(*view, {record.get()});
    }
    view->Update();
}

fw::Array<fw::Ref<fw::FolderItem>> TrovexWND::SelectedItems(bool keepGone)
{
    GetSelectedFiles();
    fw::Array<fw::Ref<fw::FolderItem>> items;
    WalkYield yield;
    for (int64_t i = 0; i <= SelectedFiles.Ubound(); ++i) {
        fw::Ref<fw::FolderItem> item = FileCommands::ResolveAlias(SelectedFiles[i]);
        if (item || keepGone) items.Append(item);
        yield.Step();
    }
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
