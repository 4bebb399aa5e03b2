// The file view as a folder tree: sub-folders inserted below their folder's row, the rows'
// expansion flags and the folders remembered when a row collapses.
#include "fileview/DragCanvas.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "core/MGlobals.h"
#include "core/RuntimeExceptionPlus.h"
#include "fileview/model/FileSorter.h"
#include "fs/FileCommands.h"
#include "fs/FileList.h"
#include "platform/fw/values/Exceptions.h"

using namespace fw;

namespace {

// Read rows as the tree shows them at `depth`: in name order.
DragCanvas::Items SortedRows(DragCanvas::Items rows, int32_t depth)
{
    for (const auto& row : rows) row->Depth = depth;
    SortItems(rows, 0, false, false);
    return rows;
}

}   // namespace

void DragCanvas::InsertFolderContents(int32_t index, int32_t depth, const Ref<FolderItem>& folder, int32_t insert)
{
    if (insert == 0) return;
    NoUpdateRaised frozen(*this);
    try {
        // A folder that went away meanwhile (its row no longer finds it) has nothing to
        // show and nothing to report.
        if (!FileCommands::FileIsOK(folder)) return;
        const Ref<DragPic> owner = index >= 0 && index <= ListCount() ? mPics[index] : nullptr;
        // Read to the folder's end, however many entries it held a moment ago; a read that
        // fails part way is no folder's contents, so nothing of it is shown.
        FolderRows read = ReadFolderRows(folder, MGlobals::ShowInvisibles);
        if (read.error != 0) {
            if (FileCommands::FileIsOK(folder)) FileCommands::DisplayFSError(read.error);
            return;
        }
        Items rows = SortedRows(std::move(read.rows), depth);
        if (rows.Empty()) return;
        // The read lets other threads run, which may move the rows: the folder's row is
        // looked up again, and one that went takes nothing in.
        if (owner) {
            index = RowOf(owner);
            if (index < 0) return;
        }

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

namespace {

using RowKey = std::pair<uint64_t, uint64_t>;

}   // namespace

std::pair<uint64_t, uint64_t> DragCanvas::IdentityOf(DragPic& row)
{
    const auto record = row.GetNativeFileRecord();
    if (!record) return {0, 0};
    const auto key = record->NodeKey();
    return {key.dev, key.ino};
}

int32_t DragCanvas::RowOf(const Ref<DragPic>& row) const
{
    if (!row) return -1;
    const int32_t at = row->SortOrder;
    if (at >= 0 && at <= ListCount() && mPics[at] == row) return at;
    for (int32_t i = 0; i <= ListCount(); ++i)
        if (mPics[i] == row) return i;
    return -1;
}

DragCanvas::FolderRows DragCanvas::ReadFolderRows(const Ref<FolderItem>& folder, bool showInvisibles)
{
    FolderRows out;
    if (!FileCommands::FileIsOK(folder)) return out;
    FileList entries(folder, FastFolderItem::kCatalogBitmap, FileList::Entries::Folders);
    out.error = entries.LastError();
    if (out.error != 0) return out;
    // Shown as the folder pane shows entries; files, links and packages are never rows.
    const std::string hidden = ListingHiddenNames(folder);
    for (int32_t i = 0; i < entries.Count(); ++i) {
        auto record = entries.Item(i);
        if (!record->IsRealDirectory() || !IsShown(record, hidden, showInvisibles)) continue;
        out.rows.Append(New<DragPic>(record));
    }
    out.read = true;
    return out;
}

void DragCanvas::MergeFolderRows(int32_t index, FolderRows read)
{
    if (index < 0 || index > ListCount() || !read.read) return;
    NoUpdateRaised frozen(*this);
    const int32_t depth = mPics[index]->Depth + 1;
    const Items fresh = SortedRows(std::move(read.rows), depth);

    // The rows there now: each child with the rows below it, by the folder's identity.
    const int32_t first = index + 1;
    int32_t end = first;
    std::map<RowKey, std::pair<int32_t, int32_t>> blocks;
    while (end <= ListCount() && mPics[end]->Depth >= depth) {
        int32_t next = end + 1;
        while (next <= ListCount() && mPics[next]->Depth > depth) ++next;
        const RowKey key = IdentityOf(*mPics[end]);
        if (key != RowKey{0, 0}) blocks.emplace(key, std::make_pair(end, next));
        end = next;
    }

    std::vector<Ref<DragPic>> rows;   // what stands in [first, end) from now on
    std::vector<char> kept(static_cast<size_t>(end - first), 0);
    std::vector<std::pair<Ref<DragPic>, std::vector<uint64_t>>> renamedOpen;
    std::vector<RowKey> selectedBelow;   // selected rows below a renamed folder, listed again
    for (const auto& row : fresh) {
        const auto record = row->GetNativeFileRecord();
        const auto found = blocks.find({record->NodeKey().dev, record->NodeKey().ino});
        if (found == blocks.end()) {
            rows.push_back(row);
            continue;
        }
        const auto [from, to] = found->second;
        blocks.erase(found);
        const Ref<DragPic> child = mPics[from];
        kept[static_cast<size_t>(from - first)] = 1;
        rows.push_back(child);
        if (child->GetNativeFileRecord()->Name == record->Name) {
            for (int32_t k = from + 1; k < to; ++k) {
                kept[static_cast<size_t>(k - first)] = 1;
                rows.push_back(mPics[k]);
            }
            continue;
        }
        // Renamed: the rows below it name their folders by the old path, so they are
        // listed again under the new one, the open ones opened again.
        child->FileRecord(record);
        std::vector<uint64_t> open;
        for (int32_t k = from + 1; k < to; ++k) {
            if (mPics[k]->Expanded) open.push_back(IdentityOf(*mPics[k]).second);
            if (mPics[k]->Selected) selectedBelow.push_back(IdentityOf(*mPics[k]));
        }
        if (to > from + 1) renamedOpen.emplace_back(child, std::move(open));
    }
    for (int32_t k = first; k < end; ++k) {
        if (kept[static_cast<size_t>(k - first)]) continue;
        mItems.mDragging.SelectFile(mPics[k], false, false);
        if (LastClickedDp == mPics[k]) LastClickedDp = nullptr;
        if (LastDraggedOverDp == mPics[k]) LastDraggedOverDp = nullptr;
    }
    auto& all = mPics.vec();
    all.erase(all.begin() + first, all.begin() + end);
    all.insert(all.begin() + first, rows.begin(), rows.end());
    SyncLayout();
    for (int32_t i = first; i <= ListCount(); ++i) PlaceItem(*mPics[i], i);

    for (const auto& [child, open] : renamedOpen) {
        for (int32_t i = first; i <= ListCount(); ++i) {
            if (mPics[i] != child) continue;
            RelistOpenRows(i, open);
            break;
        }
    }
    if (!selectedBelow.empty()) {
        for (int32_t i = first; i <= ListCount() && mPics[i]->Depth >= depth; ++i)
            if (std::find(selectedBelow.begin(), selectedBelow.end(), IdentityOf(*mPics[i])) != selectedBelow.end())
                mItems.mDragging.SelectFile(mPics[i], true, false);
    }
}

void DragCanvas::RelistOpenRows(int32_t index, const std::vector<uint64_t>& open)
{
    const int32_t depth = mPics[index]->Depth;
    const auto record = mPics[index]->GetNativeFileRecord();
    const Ref<FolderItem> folder = record ? record->myFile() : nullptr;
    if (!FileCommands::FileIsOK(folder)) return;
    InsertFolderContents(index, depth + 1, folder, -1);
    for (int32_t i = index + 1; i <= ListCount() && mPics[i]->Depth > depth; ++i) {
        if (mPics[i]->Depth != depth + 1) continue;
        if (std::find(open.begin(), open.end(), IdentityOf(*mPics[i]).second) == open.end()) continue;
        mPics[i]->Expanded = true;
        RelistOpenRows(i, open);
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
