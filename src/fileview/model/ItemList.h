#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fileview/model/Selection.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Array.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"

class DragPic;

// The items of a file view and their selection, which the view holds and forwards to:
// mPics(i) is the item with index i (its SortOrder), mDragging the selection. Single
// insertions and removals keep every cell where the layout put it and move the files
// between cells, the selection going with its files; the view lays cells out, repaints
// and scrolls when the events below and Selection's events ask it to.
class ItemList {
public:
    using Items = fw::Array<fw::Ref<DragPic>>;
    // The view's order: negative when a goes before b, 0 alike, positive after.
    using ItemOrder = std::function<int32_t(const fw::Ref<DragPic>& a, const fw::Ref<DragPic>& b)>;

    Items mPics;
    Selection mDragging;
    // Entries of the listed folder at its last reading, minus one; one less per removed item.
    int32_t TotalFiles = 0;

    // A new cell was made: advance the layout cursor and set its position, size, icon
    // size, mode and column record.
    fw::Event<void(DragPic& item)> PlaceCell;
    // The last cell was dropped: step the layout cursor back one place.
    fw::Event<void()> LastCellDropped;
    // Cells from `first` on moved up: lay them out again after cell first - 1.
    fw::Event<void(int32_t first)> PlaceFrom;
    // The expanded row at `index` is about to be removed: collapse it (a folder tree
    // removes its child rows with RemoveFiles).
    fw::Event<void(int32_t index)> CollapseRow;

    // --- items ---
    void AddFile(const fw::Ref<FastFolderItem>& record, int32_t depth);
    // Appends items made elsewhere (a listing's worker), in no view yet, as AddFile would
    // make them, the array grown once to hold them all.
    void AddItems(const Items& made, int32_t depth);
    // Inserts an existing file at index (0..ListCount; larger appends) or, with index -2,
    // at its place in `order` (appended without one). The files from there on move one cell
    // down with their selection; the new row is not selected. A missing file adds nothing.
    void InsertFile(const fw::Ref<fw::FolderItem>& file, int32_t index, int32_t depth, const ItemOrder& order = {});
    // The same for a record read already (on a worker), reading nothing more.
    void InsertRecord(const fw::Ref<FastFolderItem>& record, int32_t index, int32_t depth, const ItemOrder& order = {});
    // The index after which the record belongs in `order`: after the first of equal items,
    // before the first greater one; -1 for an empty view.
    int32_t BinarySearch(const fw::Ref<FastFolderItem>& record, const ItemOrder& order);
    // Removes the item at index (others do nothing); the files behind it move up one cell
    // and their selection follows them to the end of the selection list in index order.
    void RemoveFile(int32_t index);
    // Removes the cells first up to but excluding stop and renumbers those behind them.
    void RemoveFiles(int32_t first, int32_t stop);
    void DeleteAllFiles();
    // The first index from start on whose file is `file`; -1 when none. A nil file raises.
    int32_t FindFileInList(int32_t start, const fw::Ref<fw::FolderItem>& file);

    // --- selection ---
    void SelectFile(const fw::Ref<DragPic>& item, bool select) { mDragging.SelectFile(item, select); }
    void SelectAll() { mDragging.SelectAll(mPics); }
    void RemoveAllSelections() { mDragging.RemoveAllSelections(); }
    // Makes the item at index the only selected one; outside the items it only clears the
    // selection. The view scrolls it into view with ScrollValueToShow.
    void ListIndex(int32_t index, bool hasFocus);
    // The vertical bar value (in steps of `step` pixels) that brings the item into a view
    // showing `height` pixels from content y `top` in mode `view`; none when it shows well.
    static std::optional<int32_t> ScrollValueToShow(const DragPic& item, int32_t top, int32_t height, int32_t step,
                                                    int32_t view);
    // Selects or deselects the item at index through SelectFile; outside the items nothing.
    void Selected(int32_t index, bool select);

    // --- queries ---
    int32_t ListCount() const { return static_cast<int32_t>(mPics.Ubound()); }
    int32_t SelCount() const { return mDragging.SelCount(); }
    int32_t ListIndex() const { return mDragging.ListIndex(); }
    int32_t LastIndex() const { return pLastIndex; }
    fw::Ref<DragPic> Item(int32_t index) const;
    // The item's file; nil outside the items or without a record.
    fw::Ref<fw::FolderItem> GetFileRef(int32_t index) const;
    // The file-system name of the item's record; raises NilObjectException outside the items.
    std::string List(int32_t index) const;
    // The item's Selected flag; raises OutOfBoundsException outside the items.
    bool IsSelected(int32_t index) const;
    bool Selected(int32_t index) const { return IsSelected(index); }
    // The item's Depth; -1 outside the items or when it cannot be read.
    int32_t GetItemDepth(int32_t index) const;

    // Indexes match SortOrders and the selection agrees with the flags.
    bool IsConsistent() const;

private:
    bool InRange(int32_t index) const { return index >= 0 && index <= ListCount(); }
    // Cell `to` takes over the file of cell `from`: record, thumbnail, depth, expansion.
    void MoveFile(DragPic& to, const DragPic& from);
    // Lays the next cell out for `item` and numbers it; the caller appends it.
    void Place(DragPic& item, int32_t depth);
    // Called before each addition: writes the next buffer of mPics ahead, or moves the items
    // into it when mPics is full.
    void GrowAhead();

    int32_t pLastIndex = 0;
    // The buffer mPics moves into when it is full, prepared while mPics fills its second half.
    std::vector<fw::Ref<DragPic>> spare_;
};
