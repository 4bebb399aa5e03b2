/*
 * Keeps the selected items in the order they were selected, in order_, while where_ maps each
 * item's address to its entry there, so lookup and removal need no scan. Each item's Selected flag
 * must agree with both. SelectFile and MoveTo update all three together; Clear empties only the
 * containers, so its callers deal with the flags.
 */
#include "fileview/model/Selection.h"

#include <unordered_set>

#include "fileview/model/DragPic.h"

using namespace fw;

void Selection::SelectFile(const Ref<DragPic>& item, bool select, bool repaint)
{
    if (!item) return;
    auto at = where_.find(item.get());
    if (select) {
        // An item already selected keeps its place in the order.
        if (at == where_.end()) where_.emplace(item.get(), order_.insert(order_.end(), item));
    } else if (at != where_.end()) {
        item->NotHasFocus = false;
        order_.erase(at->second);
        where_.erase(at);
    }
    item->SelectSelf(select);
    if (repaint) Repaint(*item);
}

void Selection::SelectAll(const Items& items)
{
    for (const auto& item : items) SelectFile(item, true, false);
    Update();
}

void Selection::RemoveAllSelections()
{
    if (order_.empty()) return;
    if (order_.size() == 1) {
        // The copy keeps the item alive and the argument valid after SelectFile erases the list
        // entry it came from.
        SelectFile(Ref<DragPic>(order_.front()), false);
        return;
    }
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) (*it)->SelectSelf(false);
    Clear();
    Update();
}

int32_t Selection::ListIndex() const { return order_.empty() ? -1 : order_.back()->SortOrder; }

Selection::Items Selection::InOrder() const
{
    Items out;
    for (const auto& item : order_) out.Append(item);
    return out;
}

void Selection::MoveTo(const Ref<DragPic>& from, const Ref<DragPic>& to)
{
    if (!from || !to || from.get() == to.get()) return;
    // An entry of the target's own goes first, or it would be listed twice: with A, B, C selected,
    // moving A to C leaves C, B.
    if (auto old = where_.find(to.get()); old != where_.end()) {
        order_.erase(old->second);
        where_.erase(old);
    }
    auto at = where_.find(from.get());
    if (at == where_.end()) {
        to->SelectSelf(false);
        return;
    }
    auto entry = at->second;
    *entry = to;
    where_.erase(at);
    where_.emplace(to.get(), entry);
    to->SelectSelf(true);
    to->NotHasFocus = from->NotHasFocus;
    from->SelectSelf(false);
    from->NotHasFocus = false;
}

void Selection::Clear()
{
    order_.clear();
    where_.clear();
}

void Selection::RebuildFromFlags(const Items& items)
{
    // Selection order is lost here; entries then follow the order of items.
    Clear();
    for (const auto& item : items)
        if (item && item->Selected) where_.emplace(item.get(), order_.insert(order_.end(), item));
}

bool Selection::IsConsistent(const Items& items) const
{
    if (where_.size() != order_.size()) return false;
    std::unordered_set<const DragPic*> seen;
    for (const auto& item : order_) {
        if (!item || !seen.insert(item.get()).second) return false;
        const int64_t k = item->SortOrder;
        if (k < 0 || k > items.Ubound() || items[k].get() != item.get() || !item->Selected) return false;
        auto at = where_.find(item.get());
        if (at == where_.end() || at->second->get() != item.get()) return false;
    }
    // The reverse check: a flagged item absent from the list fails too.
    for (const auto& item : items)
        if (item && item->Selected != (seen.count(item.get()) != 0)) return false;
    return true;
}
