#include "fileview/model/ItemList.h"

#include <algorithm>

#include "core/ArraySorter.h"
#include "core/RuntimeExceptionPlus.h"
#include "fileview/model/DragPic.h"
#include "fileview/model/FileColumns.h"
#include "fs/FastFolderItem.h"
#include "fs/FileCommands.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/values/Numbers.h"

using namespace fw;

void ItemList::AddFile(const Ref<FastFolderItem>& record, int32_t depth)
{
    try {
        auto item = New<DragPic>(record);
        Place(*item, depth);
        GrowAhead();
        mPics.Append(item);
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.Addfile");
    }
}

void ItemList::AddItems(const Items& made, int32_t depth)
{
    try {
        // The final count is known, so no buffer is written ahead for a growth to come.
        auto& items = mPics.vec();
        if (items.capacity() < items.size() + made.vec().size()) {
            spare_ = {};
            items.reserve(items.size() + made.vec().size());
        }
        for (const auto& item : made.vec()) {
            if (!item) throw NilObjectException();
            Place(*item, depth);
            items.push_back(item);
        }
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.AddItems");
    }
}

void ItemList::Place(DragPic& item, int32_t depth)
{
    item.Depth = depth;
    PlaceCell(item);
    item.SortOrder = ListCount() + 1;
    pLastIndex = item.SortOrder;
}

namespace {
// Smaller arrays grow the usual way: their copy is cheap.
constexpr size_t kGrowAheadFrom = size_t{1} << 14;
}   // namespace

// A full array moves its items into one twice the size. Left to the array, the move writes
// memory never written before, and that first write is what costs, far more than the copy:
// a search's quarter of a million rows held the main thread 30 to 100 ms at one doubling.
// From half full on, each addition writes two (empty) items of the next buffer instead, so
// the move finds its memory in place and takes a millisecond.
void ItemList::GrowAhead()
{
    auto& items = mPics.vec();
    const size_t count = items.size();
    const size_t capacity = items.capacity();
    if (capacity < kGrowAheadFrom) return;
    if (count < capacity) {
        if (count * 2 < capacity) return;
        if (spare_.capacity() < capacity * 2) {
            spare_ = {};
            spare_.reserve(capacity * 2);
        }
        for (int k = 0; k < 2 && spare_.size() < capacity; ++k) spare_.emplace_back();
        return;
    }
    if (spare_.capacity() <= count) return;
    spare_.resize(count);
    std::move(items.begin(), items.end(), spare_.begin());
    items.swap(spare_);
    spare_ = {};
}

void ItemList::MoveFile(DragPic& to, const DragPic& from)
{
    to.AssignContents(from);
    to.Depth = from.Depth;
    to.Expanded = from.Expanded;
}

int32_t ItemList::BinarySearch(const Ref<FastFolderItem>& record, const ItemOrder& order)
{
    if (!order) return ListCount();
    ArraySorter sorter;
    sorter.Compare = [&order](const Ref<DragPic>& a, const Ref<DragPic>& b) { return order(a, b); };
    return sorter.BinarySearch(mPics, New<DragPic>(record));
}

void ItemList::InsertFile(const Ref<FolderItem>& file, int32_t index, int32_t depth, const ItemOrder& order)
{
    Ref<FastFolderItem> record;
    try {
        if (!FileCommands::FileIsOK(file)) return;
        record = New<FastFolderItem>(file);
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.InsertFile");
    }
    InsertRecord(record, index, depth, order);
}

void ItemList::InsertRecord(const Ref<FastFolderItem>& record, int32_t index, int32_t depth, const ItemOrder& order)
{
    try {
        const int32_t last = ListCount();
        int32_t p = last + 1;
        if (index == -2) p = BinarySearch(record, order) + 1;
        else if (index >= 0) p = std::min(index, last + 1);
        AddFile(record, depth);
        if (p > last) return;

        // From the new last cell back to p, each cell takes the file before it; the
        // selection goes along and keeps its place in the selection list.
        for (int32_t i = last + 1; i > p; --i) {
            MoveFile(*mPics[i], *mPics[i - 1]);
            mDragging.MoveTo(mPics[i - 1], mPics[i]);
        }
        DragPic& cell = *mPics[p];
        cell.FileRecord(record);
        cell.SetThumbnailPic(nullptr);
        cell.Depth = depth;
        cell.Expanded = false;
        cell.ResetProps();
        pLastIndex = p;
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.InsertFile");
    }
}

void ItemList::RemoveFile(int32_t index)
{
    if (!InRange(index)) return;
    mDragging.SelectFile(mPics[index], false, false);
    if (mPics[index]->Expanded) {
        CollapseRow(index);
        if (!InRange(index)) return;
    }
    const int32_t last = ListCount();
    for (int32_t i = index; i < last; ++i) {
        const auto& cell = mPics[i];
        const auto& next = mPics[i + 1];
        const bool moving = mDragging.Contains(next.get());
        MoveFile(*cell, *next);
        cell->SelectSelf(false);
        if (moving) {
            mDragging.SelectFile(next, false, false);
            mDragging.SelectFile(cell, true, false);
        }
    }
    mPics.Remove(last);
    LastCellDropped();
    pLastIndex = std::min(pLastIndex, ListCount());
    TotalFiles -= 1;
}

void ItemList::RemoveFiles(int32_t first, int32_t stop)
{
    if (!InRange(first)) return;
    const int32_t last = ListCount();
    const int32_t end = std::clamp(stop, first, last + 1);
    const int32_t n = end - first;
    // A selected cell must not outlive its removal in the selection list.
    for (int32_t i = first; i < end; ++i) mDragging.SelectFile(mPics[i], false, false);
    for (int32_t i = end; i <= last; ++i) mPics[i]->SortOrder -= n;
    for (int32_t i = end - 1; i >= first; --i) {
        mPics.Remove(i);
        TotalFiles -= 1;
    }
    pLastIndex = std::min(pLastIndex, last);
    PlaceFrom(first);
}

void ItemList::DeleteAllFiles()
{
    mPics = Items();
    spare_ = {};
    mDragging.Clear();
}

int32_t ItemList::FindFileInList(int32_t start, const Ref<FolderItem>& file)
{
    try {
        if (start > ListCount()) return -1;
        if (!file) throw NilObjectException();
        // The identity is read once; a row whose record was listed with another (device,
        // inode) cannot match, so only a likely row pays for the full comparison. Without
        // this a tree of a few thousand rows costs thousands of stats per lookup.
        const fw::fsys::Stat target = fw::fsys::StatPath(file->NativePath(), false);
        if (!target.ok) return -1;
        for (int32_t i = std::max(start, 0); i <= ListCount(); ++i) {
            if (const auto& pic = mPics[i]; pic && pic->GetNativeFileRecord()) {
                const auto key = pic->GetNativeFileRecord()->NodeKey();
                if ((key.dev != 0 || key.ino != 0) && (key.dev != target.dev || key.ino != target.ino)) continue;
            }
            if (FileCommands::EqualMBS(file, GetFileRef(i))) return i;
        }
        return -1;
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.FindFileInList");
    }
}

void ItemList::ListIndex(int32_t index, bool hasFocus)
{
    RemoveAllSelections();
    if (!InRange(index)) return;
    mDragging.SelectFile(mPics[index], true);
    mPics[index]->NotHasFocus = !hasFocus;
}

std::optional<int32_t> ItemList::ScrollValueToShow(const DragPic& item, int32_t top, int32_t height, int32_t step,
                                                   int32_t view)
{
    view = FileColumns::ValidMode(view);
    const int64_t y = item.y;
    const bool below = y + item.Height > int64_t(top) + height;
    const int64_t band = int64_t(top) + step - int64_t(step) * view + (view == FileColumns::kDetailsView ? 25 : 0);
    if (!below && y >= band) return std::nullopt;
    return static_cast<int32_t>(Div<int64_t>(y - step, step));
}

void ItemList::Selected(int32_t index, bool select)
{
    if (InRange(index)) mDragging.SelectFile(mPics[index], select);
}

Ref<DragPic> ItemList::Item(int32_t index) const { return InRange(index) ? mPics[index] : nullptr; }

Ref<FolderItem> ItemList::GetFileRef(int32_t index) const
{
    try {
        if (!InRange(index) || !mPics[index] || !mPics[index]->GetNativeFileRecord()) return nullptr;
        auto rec = mPics[index]->FileRecord();
        return rec ? rec->myFile() : nullptr;
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.GetFileRef");
    }
}

std::string ItemList::List(int32_t index) const
{
    try {
        auto rec = InRange(index) && mPics[index] ? mPics[index]->GetNativeFileRecord() : nullptr;
        if (!rec) throw NilObjectException();
        return rec->Name;
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.List");
    }
}

bool ItemList::IsSelected(int32_t index) const { return mPics[index]->Selected; }

int32_t ItemList::GetItemDepth(int32_t index) const
{
    try {
        if (!InRange(index) || !mPics[index]) return -1;
        return mPics[index]->Depth;
    } catch (...) {
        return -1;
    }
}

bool ItemList::IsConsistent() const
{
    for (int64_t i = 0; i <= mPics.Ubound(); ++i)
        if (!mPics[i] || mPics[i]->SortOrder != i) return false;
    return mDragging.IsConsistent(mPics);
}
