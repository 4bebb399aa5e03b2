#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/fw/values/Array.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/values/Ref.h"
#include "platform/fw/values/Variant.h"

namespace fw {

// The framework's Dictionary: Variant keys to Variant values.
// Keys compare as Variant's == does: texts without regard to case, numbers by value
// (Int32 5, Int64 5 and Double 5.0 are one key), objects by identity. Entries keep
// insertion order (Key(i), Keys(), Values()); replacing a value keeps its position.
//
// A reference type like MemoryBlock: hold it as fw::Ref<fw::Dictionary>; Clone() copies.
class Dictionary {
public:
    Dictionary() = default;
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;
    Ref<Dictionary> Clone() const;

    int64_t Count() const { return static_cast<int64_t>(entries_.size()); }
    bool HasKey(const Variant& key) const;

    // The value under key; KeyNotFoundException when there is none.
    Variant Value(const Variant& key) const;
    // Stores value under key, replacing an existing value (the key keeps its first spelling).
    void SetValue(const Variant& key, const Variant& value);
    // The value under key, or `defaultValue` when there is none.
    Variant Lookup(const Variant& key, const Variant& defaultValue) const;
    // Removes the key; KeyNotFoundException when there is none.
    void Remove(const Variant& key);
    void Clear();

    // By insertion index 0..Count()-1; OutOfBoundsException outside.
    Variant Key(int64_t index) const;
    Variant ValueAt(int64_t index) const;
    Array<Variant> Keys() const;
    Array<Variant> Values() const;

private:
    struct Entry {
        Variant key;
        Variant value;
    };
    const Entry* Find(const Variant& key) const;
    std::vector<Entry> entries_;
    std::unordered_map<Variant, size_t, VariantHash> index_;
};

}   // namespace fw
