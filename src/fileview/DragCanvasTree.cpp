// The file view as a folder tree: sub-folders inserted below their folder's row, the rows'
// expansion flags and the folders remembered when a row collapses.
#include "fileview/DragCanvas.h"

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "core/MGlobals.h"
#include "core/RuntimeExceptionPlus.h"
#include "fileview/model/FileSorter.h"
#include "fs/FileCommands.h"
#include "fs/FileList.h"
#include "platform/fw/fsys/ItemRecords.h"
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
        const Ref<FastFolderItem> owner =
            index >= 0 && index <= ListCount() ? mPics[index]->GetNativeFileRecord() : nullptr;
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
        SpliceRows(first, first, rows.vec());
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.InsertFolderContents");
    }
}

void DragCanvas::SpliceRows(int32_t first, int32_t end, const std::vector<Ref<DragPic>>& rows)
{
    auto& all = mPics.vec();
    all.erase(all.begin() + first, all.begin() + end);
    all.insert(all.begin() + first, rows.begin(), rows.end());
    SyncLayout();
    for (int32_t i = first; i <= ListCount(); ++i) PlaceItem(*mPics[i], i);
    if (ListCount() < 0) return;
    const auto& last = *mPics[ListCount()];
    LastAddedX = last.x;
    LastAddedY = last.y;
}

DragCanvas::Identity DragCanvas::IdentityOf(DragPic& row)
{
    const auto record = row.GetNativeFileRecord();
    if (!record) return {0, 0};
    const auto key = record->NodeKey();
    return {key.dev, key.ino};
}

int32_t DragCanvas::RowOf(const Ref<FastFolderItem>& record, int32_t hint) const
{
    if (!record) return -1;
    const auto shows = [&](int32_t i) { return mPics[i] && mPics[i]->GetNativeFileRecord() == record; };
    if (hint >= 0 && hint <= ListCount() && shows(hint)) return hint;
    for (int32_t i = 0; i <= ListCount(); ++i)
        if (shows(i)) return i;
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
        if (!record->IsRealDirectory()) continue;
        if (IsShown(record, hidden, showInvisibles)) out.rows.Append(New<DragPic>(record));
        else out.unshown.push_back(record);
    }
    out.read = true;
    return out;
}

std::vector<DragCanvas::RenamedRow> DragCanvas::MergeFolderRows(int32_t index, FolderRows read,
                                                                std::vector<RenamedRow>* gone)
{
    if (index < 0 || index > ListCount() || !read.read) return {};
    NoUpdateRaised frozen(*this);
    const int32_t depth = mPics[index]->Depth + 1;
    const Items fresh = SortedRows(std::move(read.rows), depth);

    // The rows there now: each child with the rows below it, by the folder's identity.
    const int32_t first = index + 1;
    int32_t end = first;
    std::map<Identity, std::pair<int32_t, int32_t>> blocks;
    while (end <= ListCount() && mPics[end]->Depth >= depth) {
        int32_t next = end + 1;
        while (next <= ListCount() && mPics[next]->Depth > depth) ++next;
        const Identity key = IdentityOf(*mPics[end]);
        if (key != Identity{0, 0}) blocks.emplace(key, std::make_pair(end, next));
        end = next;
    }

    std::vector<Ref<DragPic>> rows;   // what stands in [first, end) from now on
    std::vector<char> kept(static_cast<size_t>(end - first), 0);
    std::vector<RenamedRow> renamed;
    const auto keptOut = KeptOutByCut();
    // The child row whose folder `record` is, with the end of the rows below it, taken out of
    // `blocks`; none (-1) when no row shows that folder.
    const auto takeChild = [&](FastFolderItem& record) -> std::pair<int32_t, int32_t> {
        const auto found = blocks.find({record.NodeKey().dev, record.NodeKey().ino});
        // A folder made after one that went may be given its inode: by its birth it is another
        // folder, and the row of the one that went goes with the rows below it.
        if (found == blocks.end() ||
            !fsys::IsSameItem(mPics[found->second.first]->GetNativeFileRecord()->Identity(), record.Identity(), false))
            return {-1, -1};
        const auto block = found->second;
        blocks.erase(found);
        return block;
    };
    // A folder hidden now is still the one its row showed.
    for (const auto& record : read.unshown) takeChild(*record);
    for (const auto& row : fresh) {
        const auto record = row->GetNativeFileRecord();
        const auto [from, to] = takeChild(*record);
        if (from < 0) {
            if (!keptOut(record->RecordedPath(), IdentityOf(*row))) rows.push_back(row);
            continue;
        }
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
        // Renamed: the rows below it name their folders by the old path, so they go, to be
        // listed again under the new one.
        child->FileRecord(record);
        if (child->Expanded) renamed.push_back(RowAndBelow(from));
    }
    // A selected folder gone whose name a folder has now passes its selection on to that one's
    // row, as the folder pane does.
    std::vector<std::pair<Ref<DragPic>, bool>> chosen;   // each with the focus state it takes
    for (const auto& [identity, block] : blocks) {
        DragPic& was = *mPics[block.first];
        if (!was.Selected) continue;
        for (const auto& row : rows)
            if (row->Depth == depth && row->GetNativeFileRecord()->Name == was.GetNativeFileRecord()->Name &&
                TakesChoiceOf(*row, was))
                chosen.emplace_back(row, was.NotHasFocus);
    }
    // What was open and selected below an open row going is told before the selection goes.
    if (gone)
        for (int32_t k = first; k < end; ++k)
            if (!kept[static_cast<size_t>(k - first)] && mPics[k]->Depth == depth && mPics[k]->Expanded)
                gone->push_back(RowAndBelow(k));
    for (int32_t k = first; k < end; ++k) {
        if (kept[static_cast<size_t>(k - first)]) continue;
        mItems.mDragging.SelectFile(mPics[k], false, false);
        if (LastClickedDp == mPics[k]) LastClickedDp = nullptr;
        if (LastDraggedOverDp == mPics[k]) LastDraggedOverDp = nullptr;
    }
    SpliceRows(first, end, rows);
    for (const auto& [row, notHasFocus] : chosen) {
        mItems.mDragging.SelectFile(row, true, false);
        row->NotHasFocus = notHasFocus;
    }
    return renamed;
}

DragCanvas::RenamedRow DragCanvas::RowAndBelow(int32_t index)
{
    RenamedRow row{mPics[index], {}, {}};
    for (int32_t k = index + 1; k <= ListCount() && mPics[k]->Depth > mPics[index]->Depth; ++k) {
        if (mPics[k]->Expanded) row.open.push_back(IdentityOf(*mPics[k]));
        if (mPics[k]->Selected) row.selected.push_back(IdentityOf(*mPics[k]));
    }
    return row;
}

DragCanvas::OpenFolderRows DragCanvas::ReadOpenFolders(const Ref<FolderItem>& folder, const Identity& key,
                                                       const std::vector<Identity>& open, bool showInvisibles)
{
    OpenFolderRows out;
    std::vector<std::pair<Identity, Ref<FolderItem>>> next{{key, folder}};
    while (!next.empty()) {
        auto [id, item] = std::move(next.back());
        next.pop_back();
        // A folder met twice (mounted inside itself) is read once.
        if (out.count(id)) continue;
        FolderRows rows = ReadFolderRows(item, showInvisibles);
        if (rows.error != 0 && !FileCommands::FileIsOK(item)) rows.error = 0;   // gone meanwhile
        for (const auto& row : rows.rows) {
            const Identity below = IdentityOf(*row);
            if (std::find(open.begin(), open.end(), below) != open.end())
                next.emplace_back(below, row->GetNativeFileRecord()->TransientFile());
        }
        out.emplace(id, std::move(rows));
    }
    return out;
}

void DragCanvas::ListOpenFolders(int32_t index, OpenFolderRows read, const std::vector<Identity>& selected)
{
    if (index < 0 || index > ListCount()) return;
    const int32_t depth = mPics[index]->Depth;
    if (index < ListCount() && mPics[index + 1]->Depth > depth) return;   // listed meanwhile
    NoUpdateRaised frozen(*this);
    std::vector<Ref<DragPic>> rows;
    int32_t error = 0;
    // Each folder's rows in name order, an open one followed by its own.
    const std::function<void(const Identity&, int32_t)> add = [&](const Identity& folder, int32_t at) {
        const auto found = read.find(folder);
        if (found == read.end()) return;
        FolderRows own = std::move(found->second);
        read.erase(found);
        if (error == 0) error = own.error;
        if (!own.read) return;
        for (const auto& row : SortedRows(std::move(own.rows), at)) {
            rows.push_back(row);
            const Identity below = IdentityOf(*row);
            if (!read.count(below)) continue;
            row->Expanded = true;
            add(below, at + 1);
        }
    };
    add(IdentityOf(*mPics[index]), depth + 1);
    SpliceRows(index + 1, index + 1, rows);
    for (const auto& row : rows)
        if (std::find(selected.begin(), selected.end(), IdentityOf(*row)) != selected.end())
            mItems.mDragging.SelectFile(row, true, false);
    if (error != 0) FileCommands::DisplayFSError(error);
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

void DragCanvas::CollapseRowsWhenRemoved(std::function<void(int32_t row)> going)
{
    mItems.CollapseRow = [this, going = std::move(going)](int32_t row) {
        if (going) going(row);
        // Quietly: the row is going, so it is neither selected nor announced.
        NoUpdateRaised quiet(*this);
        Expanded(row, false);
    };
}
