// The file view's items, selection, queries and wrappers, forwarded to its ItemList.
#include "fileview/DragCanvas.h"

#include "platform/fw/runtime/Timer.h"

#include "core/MGlobals.h"
#include "core/RuntimeExceptionPlus.h"
#include "fileview/model/FileSorter.h"
#include "fs/QuickLookPreview.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/values/Numbers.h"
#include "platform/fw/values/Text.h"
#include "prefs/PreferenceKeys.h"

using namespace fw;

DragCanvas::DragCanvas() : mPics(mItems.mPics)
{
    mItems.PlaceCell = [this](DragPic& item) {
        const int32_t index = ListCount() + 1;
        mLayout.SetCount(index + 1);
        PlaceItem(item, index);
        LastAddedX = item.x;
        LastAddedY = item.y;
    };
    mItems.LastCellDropped = [this] {
        mLayout.SetCount(ListCount());
        if (auto last = Item(ListCount() - 1)) {
            LastAddedX = last->x;
            LastAddedY = last->y;
        } else {
            LastAddedX = LastAddedY = 0;
        }
    };
    mItems.PlaceFrom = [this](int32_t first) {
        mLayout.SetCount(ListCount() + 1);
        for (int32_t i = std::max(first, 0); i <= ListCount(); ++i) PlaceItem(*mPics[i], i);
    };
    mItems.mDragging.Repaint = [this](DragPic& item) {
        // Repaint by index: the selection hands the cell, the view draws from the list.
        RefreshPic(Item(item.SortOrder));
    };
    mItems.mDragging.Update = [this] { Update(); };
    fw::Canvas::Paint = [this](Ref<fw::Graphics> g) { Event_Paint(g); };
}

// A view can go without its window closing; the size count holds the view by reference.
DragCanvas::~DragCanvas() { KillFolderSizeCounter(); }

void DragCanvas::AddFile(const Ref<FastFolderItem>& record, int32_t depth)
{
    SyncLayout();
    mItems.AddFile(record, depth);
}

void DragCanvas::AddItems(const ItemList::Items& made, int32_t depth)
{
    SyncLayout();
    mItems.AddItems(made, depth);
}

int32_t DragCanvas::CompareItems(const Ref<DragPic>& a, const Ref<DragPic>& b) const { return ItemOrder()(a, b); }

std::function<int32_t(const Ref<DragPic>&, const Ref<DragPic>&)> DragCanvas::ItemOrder() const
{
    auto sorter = std::make_shared<FileSorter>();
    sorter->toCompare = HeadingIndex;
    return [sorter, descending = DescendingSort](const Ref<DragPic>& a, const Ref<DragPic>& b) {
        const int32_t c = sorter->Compare(a, b);
        return descending ? -c : c;
    };
}

void DragCanvas::InsertFile(const Ref<FolderItem>& file, int32_t index, int32_t depth)
{
    SyncLayout();
    mItems.InsertFile(file, index, depth,
                      [this](const Ref<DragPic>& a, const Ref<DragPic>& b) { return CompareItems(a, b); });
    Update();
}

void DragCanvas::InsertRecord(const Ref<FastFolderItem>& record, int32_t index, int32_t depth)
{
    SyncLayout();
    mItems.InsertRecord(record, index, depth,
                        [this](const Ref<DragPic>& a, const Ref<DragPic>& b) { return CompareItems(a, b); });
    Update();
}

void DragCanvas::RemoveFile(int32_t index)
{
    SyncLayout();
    mItems.RemoveFile(index);
    Update();
}

void DragCanvas::RemoveFiles(int32_t first, int32_t stop)
{
    SyncLayout();
    mItems.RemoveFiles(first, stop);
    Update();
}

void DragCanvas::DeleteAllFiles()
{
    mItems.DeleteAllFiles();
    mLayout.SetCount(0);
    LastDraggedOverDp = nullptr;
    LastClickedDp = nullptr;
    // The workers hold item indexes: the mode is applied again, which stops them.
    SetView(View);
    LastAddedX = LastAddedY = 0;
}

int32_t DragCanvas::FindFileInList(int32_t start, const Ref<FolderItem>& file)
{
    return mItems.FindFileInList(start, file);
}

void DragCanvas::SelectAll() { mItems.SelectAll(); }

void DragCanvas::RemoveAllSelections() { mItems.RemoveAllSelections(); }

void DragCanvas::Selected(int32_t index, bool select) { mItems.Selected(index, select); }

void DragCanvas::ListIndex(int32_t index)
{
    mItems.ListIndex(index, HasFocus);
    if (index < 0 || index > ListCount()) return;
    SyncLayout();
    // The bars may not be fitted to the rows yet (a view in a window still hidden, or holding
    // its drawing): bars too short for the row are fitted first, or the scroll stops short.
    const auto v = ScrollBarV ? mLayout.ListIndexScrollValue(index, ScrollPositionY) : std::nullopt;
    const auto h = ScrollBarH ? mLayout.ListIndexScrollValueX(index, ScrollPositionX) : std::nullopt;
    if ((v && ScrollBarV->Maximum < *v) || (h && ScrollBarH->Maximum < *h)) FitBars();
    if (v) ScrollBarV->Value = *v;
    if (h) ScrollBarH->Value = *h;
}

void DragCanvas::BringToFront()
{
    // The selection list's last entry always stands in mPics, so only it is ever moved.
    const auto selected = SelectedItems();
    for (int64_t s = selected.Ubound(); s >= 0; --s) {
        for (int32_t i = ListCount(); i >= 0; --i) {
            const bool found = mPics[i] == selected[s];
            YieldToEventLoop();
            if (!found) continue;
            auto item = selected[s];
            mPics.Remove(i);
            mPics.Append(item);
            RefreshPic(item);
            return;
        }
    }
}

Ref<FolderItem> DragCanvas::GetFileRef(int32_t index) const { return mItems.GetFileRef(index); }

std::string DragCanvas::List(int32_t index) const { return mItems.List(index); }

void DragCanvas::mSelectionChanged()
{
    if (MGlobals::QL && MGlobals::QL->IsOpen()) ShowQuickLook();
    SelectionChanged();
}

void DragCanvas::ShowQuickLook()
{
    if (!MGlobals::QL) return;
    Array<Ref<FolderItem>> files;
    for (const auto& item : SelectedItems()) {
        // A selected file deleted behind the view's back has no record left: leave it out.
        auto record = item->FileRecord();
        if (!record || !record->Exists()) continue;
        if (auto file = record->myFile()) files.Append(file);
    }
    MGlobals::QL->Open(files);
}

void DragCanvas::UpdateProperties()
{
    MGlobals::ListTextFont = PreferenceKeys::ListFont();
    MGlobals::ListTextSize = ToInt32(Val(PreferenceKeys::ListSize()));
    Update();
}
