#pragma once

#include <cstdint>
#include <list>
#include <unordered_map>

#include "platform/fw/values/Array.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"

class DragPic;

// The selection of a file view: its selected items in the order the user selected them
// (the last one is the current item), kept together with each item's Selected flag.
// The list decides membership, so an item is listed at most once whatever its flag says,
// and deselecting finds its entry without a search. The view holds one inside its
// ItemList and repaints when Repaint or Update is raised (unless it is not drawing).
class Selection {
public:
    using Items = fw::Array<fw::Ref<DragPic>>;

    // One item's selection changed.
    fw::Event<void(DragPic& item)> Repaint;
    // Many items changed at once: redraw the view once.
    fw::Event<void()> Update;

    // A nil item changes nothing. Selecting appends the item unless it is listed already
    // (it then keeps its place); deselecting drops its entry and clears its NotHasFocus
    // when it was listed. Either way the flag is set to `select` and, with `repaint`,
    // Repaint is raised.
    void SelectFile(const fw::Ref<DragPic>& item, bool select, bool repaint = true);
    // Selects every item in index order after those already selected; raises Update.
    void SelectAll(const Items& items);
    // One entry: deselected as SelectFile does. More: every flag cleared directly (their
    // NotHasFocus kept), the list emptied, Update raised. None: nothing happens.
    void RemoveAllSelections();

    int32_t SelCount() const { return static_cast<int32_t>(order_.size()); }
    // The SortOrder of the item selected last; -1 when nothing is selected.
    int32_t ListIndex() const;
    bool Contains(const DragPic* item) const { return where_.count(item) != 0; }
    // The selected items in selection order.
    Items InOrder() const;

    // The selection of `from` passes to `to` at the same place in the list, with its flag
    // and NotHasFocus: for a file that moves from one cell to another.
    void MoveTo(const fw::Ref<DragPic>& from, const fw::Ref<DragPic>& to);
    // Forgets every entry without touching the items (their view was emptied).
    void Clear();
    // After a reordering of the items' contents (which carries the flags with the files),
    // lists the flagged items anew in index order.
    void RebuildFromFlags(const Items& items);

    // Every listed item stands in `items` at its SortOrder, is listed once and is flagged,
    // and every flagged item of `items` is listed.
    bool IsConsistent(const Items& items) const;

private:
    std::list<fw::Ref<DragPic>> order_;
    std::unordered_map<const DragPic*, std::list<fw::Ref<DragPic>>::iterator> where_;
};
