#pragma once

// Type-to-select of a file view: the prefix a user types, joined while the keys come less
// than a second apart, and the first item whose file name begins with it. The view
// (DragCanvas) feeds it the keys and the tick count and selects what it finds.

#include <cstdint>
#include <string>

#include "fileview/model/ItemList.h"

class TypeAhead {
public:
    // Keys closer together than this (ticks) extend the prefix.
    static constexpr int32_t kJoinTicks = 60;

    // The prefix typed so far and the tick count of its last key.
    std::string lastKeyPressed;
    int32_t lastKeyPressedAt = 0;

    // A key typed at tick `now`: it extends the prefix or starts a new one.
    void Type(const std::string& key, int32_t now);
    // The first index from 0 to `last` whose file name begins with the prefix, compared
    // without regard to case over as many characters as the prefix has; -1 when none.
    // Names are the records' own bytes, so a name that is not UTF-8 still matches.
    int32_t Find(const ItemList::Items& items, int32_t last) const;
    // Whether `name` begins with `prefix` of `prefixChars` characters, case aside.
    static bool Begins(const std::string& name, const std::string& prefix, int64_t prefixChars);
};
