#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "core/ArraySorter.h"
#include "fileview/model/DragPic.h"

// Orders the items of a file view by their file records: real folders first when
// FoldersFirst is set (packages and aliases go with the files), then by toCompare. The
// items stay at their indexes; what stands in them (record, selection flag, thumbnail)
// moves from item to item, and each item that receives another record takes its size
// afresh from it.
//
// Compare is the item-by-item order the searches and the inherited sorts use: items
// alike by the key compare as 0. pIntroSort (and so IntroSort) does not go through it:
// it reads each item's key once, sorts the indexes and then moves the contents along the
// cycles of that permutation, the fewest exchanges there are. Items alike by the key
// then keep a fixed order: by the raw bytes of a text key, then by their former places.
//
// A failure (an exception from a record while the keys are read) leaves every item where
// it was; contents only move by whole exchanges, so the items are at all times a
// permutation of what they held.
class FileSorter : public ArraySorter {
public:
    FileSorter();

    // A column of FileColumns (kNoColumn orders by name); a size is the item's FileSize, a
    // folder's computed size or -1. Any other value makes all items alike apart from the
    // folders-first rule.
    int32_t toCompare = 0;
    bool FoldersFirst;   // the user's setting when the sorter was made

    void pIntroSort(Items& items, int32_t first, int32_t last, int32_t depth) override;

    // The selected items in list order: what a view rebuilds its selection list from
    // after a sort has moved the flags.
    static Items SelectedItems(const Items& items);

private:
    int32_t CompareItems(const ItemRef& a, const ItemRef& b);
    void SwapItems(const ItemRef& a, const ItemRef& b);
    void AssignItem(const ItemRef& dest, const ItemRef& src);
    double SizeAtStart(DragPic& item) const;

    // The size each record's item held before the first exchange of a size sort made
    // through the events; exchanges reset folder sizes to -1.
    std::unordered_map<const FastFolderItem*, double> sizes_;
};

// Sorts a whole list as a view does: ascending by column, then reversed when descending.
void SortItems(FileSorter::Items& items, int32_t column, bool descending, bool foldersFirst);

// Runs `restore` when the scope ends, also when a sort fails on the way, so that a view
// frozen for a sort is thawed on every path. A failure of `restore` itself is passed on
// unless another exception is already leaving the scope.
class SortGuard {
public:
    explicit SortGuard(std::function<void()> restore);
    ~SortGuard() noexcept(false);
    SortGuard(const SortGuard&) = delete;
    SortGuard& operator=(const SortGuard&) = delete;

private:
    std::function<void()> restore_;
    int unwinding_;
};
