// The file view as a folder tree: sub-folders inserted below their folder's row, the rows'
// expansion flags and the folders remembered when a row collapses.
#include "fileview/DragCanvas.h"

#include <algorithm>

#include "core/MGlobals.h"
#include "core/RuntimeExceptionPlus.h"
#include "fileview/model/FileSorter.h"
#include "fs/FileCommands.h"
#include "fs/FileList.h"
#include "platform/fw/values/Exceptions.h"

using namespace fw;

void DragCanvas::InsertFolderContents(int32_t index, int32_t depth, const Ref<FolderItem>& folder, int32_t insert)
{
    if (insert == 0) return;
    NoUpdateRaised frozen(*this);
    try {
        // A folder that went away meanwhile (its row no longer finds it) has nothing to
        // show and nothing to report.
        if (!FileCommands::FileIsOK(folder)) return;
        // Read to the folder's end, however many entries it held a moment ago; a read that
        // fails part way is no folder's contents, so nothing of it is shown.
        FileList entries(folder, FastFolderItem::kCatalogBitmap, FileList::Entries::Folders);
        if (entries.LastError() != 0) {
            if (FileCommands::FileIsOK(folder)) FileCommands::DisplayFSError(entries.LastError());
            return;
        }
        // Shown as the folder pane shows entries; files, links and packages are never rows.
        const std::string hidden = ListingHiddenNames(folder);
        Items rows;
        for (int32_t i = 0; i < entries.Count(); ++i) {
            auto record = entries.Item(i);
            if (!record->IsRealDirectory() || !IsShown(record, hidden, MGlobals::ShowInvisibles)) continue;
            auto row = New<DragPic>(record);
            row->Depth = depth;
            rows.Append(row);
        }
        if (rows.Empty()) return;
        SortItems(rows, 0, false, false);

        // All new rows go in at once; the rows behind them only move to their new cells.
        const int32_t first = std::clamp(index + 1, 0, ListCount() + 1);
        auto& all = mPics.vec();
        all.insert(all.begin() + first, rows.begin(), rows.end());
        SyncLayout();
        for (int32_t i = first; i <= ListCount(); ++i) PlaceItem(*mPics[i], i);
        const auto& last = *mPics[ListCount()];
        LastAddedX = last.x;
        LastAddedY = last.y;
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.InsertFolderContents");
    }
}

bool DragCanvas::Expanded(int32_t index) const
{
    try {
        auto item = Item(index);
        return item && item->Expanded;
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.Expanded");
    }
}

std::string DragCanvas::GetSubDirs(int32_t index) const
{
    try {
        return mPics[index]->SubDirs;
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.GetSubDirs");
    }
}

void DragCanvas::SetSubDirs(int32_t index, const std::string& text) { mPics[index]->SubDirs = text; }

void DragCanvas::CollapseRowsWhenRemoved()
{
    mItems.CollapseRow = [this](int32_t row) {
        // Quietly: the row is going, so it is neither selected nor announced.
        NoUpdateRaised quiet(*this);
        Expanded(row, false);
    };
}
