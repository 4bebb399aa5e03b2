/*
 * Keeps the entries in a vector in insertion order and, beside it, a hash map from each key to its
 * position there. Lookups by key go through the map, lookups by index straight to the vector. Both
 * must change together: each map position has to name the entry with the same key.
 */
#include "platform/fw/values/Dictionary.h"

namespace fw {

Ref<Dictionary> Dictionary::Clone() const
{
    auto copy = New<Dictionary>();
    // Positions, not pointers, are stored, so the copied map fits the copied vector.
    copy->entries_ = entries_;
    copy->index_ = index_;
    return copy;
}

const Dictionary::Entry* Dictionary::Find(const Variant& key) const
{
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second];
}

bool Dictionary::HasKey(const Variant& key) const { return Find(key) != nullptr; }

Variant Dictionary::Value(const Variant& key) const
{
    const Entry* e = Find(key);
    if (!e) throw KeyNotFoundException("Key not found in Dictionary");
    return e->value;
}

void Dictionary::SetValue(const Variant& key, const Variant& value)
{
    const auto it = index_.find(key);
    if (it != index_.end()) {
        // Only the value changes; the stored key and its position stay.
        entries_[it->second].value = value;
        return;
    }
    entries_.push_back(Entry{key, value});
    index_.emplace(key, entries_.size() - 1);
}

Variant Dictionary::Lookup(const Variant& key, const Variant& defaultValue) const
{
    const Entry* e = Find(key);
    return e ? e->value : defaultValue;
}

void Dictionary::Remove(const Variant& key)
{
    const auto it = index_.find(key);
    if (it == index_.end()) throw KeyNotFoundException("Key not found in Dictionary");
    // The position must be saved before the map entry that holds it is erased.
    const size_t at = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    // Later entries have moved down by one. After removing b from a, b, c, the position of c goes
    // from 2 to 1. This makes Remove linear in the number of entries.
    for (auto& [k, i] : index_)
        if (i > at) --i;
}

void Dictionary::Clear()
{
    entries_.clear();
    index_.clear();
}

Variant Dictionary::Key(int64_t index) const
{
    if (index < 0 || index >= Count()) throw OutOfBoundsException("Dictionary index out of range");
    return entries_[static_cast<size_t>(index)].key;
}

Variant Dictionary::ValueAt(int64_t index) const
{
    if (index < 0 || index >= Count()) throw OutOfBoundsException("Dictionary index out of range");
    return entries_[static_cast<size_t>(index)].value;
}

Array<Variant> Dictionary::Keys() const
{
    Array<Variant> out;
    out.vec().reserve(entries_.size());
    for (const auto& e : entries_) out.Append(e.key);
    return out;
}

Array<Variant> Dictionary::Values() const
{
    Array<Variant> out;
    out.vec().reserve(entries_.size());
    for (const auto& e : entries_) out.Append(e.value);
    return out;
}

}   // namespace fw
