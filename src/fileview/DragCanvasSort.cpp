// The file view's sorting, header clicks and the folder-size thread it restarts after a sort.
#include "fileview/DragCanvas.h"

#include <cmath>

#include "fileview/model/FileColumns.h"
#include "fileview/model/FileSorter.h"
#include "fileview/threads/ThumbnailThread.h"
#include "prefs/mPreferences.h"

using namespace fw;

namespace {

// One item as the size thread sees it.
class SizeRow : public FolderSizeRow {
public:
    explicit SizeRow(Ref<DragPic> item) : item(std::move(item)) {}
    double FileSize() const override { return item->FileSize; }
    void SetFileSize(double bytes) override { item->FileSize = bytes; }
    bool IsDirectory() const override
    {
        auto rec = item->GetNativeFileRecord();
        return rec && rec->Directory;
    }
    Ref<FolderItem> File() const override
    {
        auto rec = item->GetNativeFileRecord();
        return rec ? rec->myFile() : nullptr;
    }
    // Records travel with their files when rows move.
    const void* Shown() const override { return item->GetNativeFileRecord().get(); }
    Ref<DragPic> item;
};

}   // namespace

// The view as the size thread's list of rows.
class DragCanvas::SizeRows : public FolderSizeList {
public:
    // The view is held by plain reference and is not kept alive, so the size thread must be
    // stopped before the view goes; Event_Close does this.
    explicit SizeRows(DragCanvas& view) : view_(view) {}
    int32_t ListCount() override { return view_.ListCount(); }
    Ref<FolderSizeRow> Item(int32_t index) override
    {
        // Each call wraps the item afresh, so rows for one item differ as objects; Shown() gives
        // an address that can be compared.
        auto item = view_.Item(index);
        return item ? New<SizeRow>(item) : nullptr;
    }
    void RefreshPic(const Ref<FolderSizeRow>& row) override
    {
        if (auto r = std::dynamic_pointer_cast<SizeRow>(row.shared())) view_.RefreshPic(r->item);
    }
    void KillFolderSizeCounter() override { view_.KillFolderSizeCounter(); }

private:
    DragCanvas& view_;
};

void DragCanvas::StartFolderSizes()
{
    KillFolderSizeCounter();
    auto thread = New<FolderSize>();
    thread->List = std::make_shared<SizeRows>(*this);
    FolderCalc = thread;
    // KillFolderSizeCounter leaves this set, so Sort can tell that sizes are to be started again.
    mSizesStarted = true;
    thread->Run();
}

void DragCanvas::KillFolderSizeCounter()
{
    if (!FolderCalc) return;
    auto thread = FolderCalc;
    // Cleared before Stop, so a call coming back through SizeRows finds nothing left to stop.
    FolderCalc = nullptr;
    thread->Stop();
}

void DragCanvas::Sort(int32_t column, int32_t /*kind*/, bool descending, bool listing)
{
    WaitCursorOff noWait;
    HeadingIndex = column;
    // ListCount() is the last index, not the number of items: below 1 there is at most one row and
    // nothing to order.
    if (ListCount() < 1) {
        Update();
        return;
    }
    FileSorter sorter;
    const auto sortAll = [&] {
        // From a header click, descending means the same column again: rows already in its order
        // are just turned round, so a third click restores ascending. A new listing has no such
        // order and is sorted first.
        if (descending && !listing) {
            sorter.Reverse(mPics);
            return;
        }
        sorter.toCompare = HeadingIndex;
        // Twice the base-2 logarithm of the item count, cut to a whole number: 1000 items give 19.
        const int32_t depth = static_cast<int32_t>(2 * std::log2(static_cast<double>(ListCount() + 1)));
        sorter.pIntroSort(mPics, 0, ListCount(), depth);
        if (descending) sorter.Reverse(mPics);
    };
    if (listing) {
        sortAll();
        return;
    }

    KillFolderSizeCounter();
    // Read before the kill below, which would hide whether thumbnails were being made.
    const bool thumbnailsRan = Thumbnails && Thumbnails->State() != Thread::NotRunning;
    KillThumbnailThread();
    NoUpdate = true;
    SortGuard thaw([this, thumbnailsRan] {
        // The flags travel with the files, so the selection is rebuilt from them, in index order.
        mItems.mDragging.RebuildFromFlags(mPics);
        // Must precede Update, which draws nothing while NoUpdate is set.
        NoUpdate = false;
        Update();
        if (View == FileColumns::kDetailsView && mPreferences::CalculateFolderSize && mSizesStarted) StartFolderSizes();
        if (View == FileColumns::kThumbnailView && thumbnailsRan) StartThumbnailThread();
    });
    sortAll();
}

void DragCanvas::HeaderPressed(int32_t x)
{
    if (!cWidths || cWidths->ColumnWidths.Count() < FileColumns::kColumnCount) return;
    const int32_t old = HeadingIndex;
    // ColumnWidths holds right edges, not widths: with edges 100, 180 and 250, x = 150 gives
    // column 1 and x = 180 column 2.
    int32_t column = 0;
    while (column < FileColumns::kColumnCount && x >= cWidths->ColumnWidths[column]) ++column;
    const FileColumns::Column* hit = FileColumns::Find(column);
    if (!hit) return;
    HeadingIndex = column;
    // Set before Sort, whose repaint draws the header arrow from it.
    DescendingSort = column == old ? !DescendingSort : false;
    Sort(column, hit->sort, column == old, false);
}

void DragCanvas::ReverseSortOrder()
{
    if (ListCount() < 2) return;
    FileSorter sorter;
    sorter.Reverse(mPics);
}
