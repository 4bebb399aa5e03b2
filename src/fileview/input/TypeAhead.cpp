/*
 * Joins quick keystrokes into a prefix and looks through the list in order for the first name that
 * begins with it. Find reads the prefix that Type left, so Type has to run first.
 */
#include "fileview/input/TypeAhead.h"

#include "fileview/model/DragPic.h"
#include "fileview/input/WalkYield.h"
#include "platform/fw/values/Text.h"

using namespace fw;

void TypeAhead::Type(const std::string& key, int32_t now)
{
    // The gap counts from the previous key, not the first: 59 ticks extend the prefix, 60 start a
    // new one.
    if (now - lastKeyPressedAt < kJoinTicks) lastKeyPressed += key;
    else lastKeyPressed = key;
    lastKeyPressedAt = now;
}

bool TypeAhead::Begins(const std::string& name, const std::string& prefix, int64_t prefixChars)
{
    // ASCII is compared here byte by byte; from the first other byte on, the framework's
    // case-blind comparison decides over the prefix's length in characters.
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (i >= name.size()) return false;
        unsigned char a = static_cast<unsigned char>(name[i]);
        unsigned char b = static_cast<unsigned char>(prefix[i]);
        // The whole prefix is compared again by characters, since the two cases of a letter can
        // differ in byte length.
        if (a >= 0x80 || b >= 0x80) return EqualsCI(Left(name, prefixChars), prefix);
        if (a >= 'A' && a <= 'Z') a += 32;
        if (b >= 'A' && b <= 'Z') b += 32;
        if (a != b) return false;
    }
    return true;
}

int32_t TypeAhead::Find(const ItemList::Items& items, int32_t last) const
{
    const int64_t chars = Len(lastKeyPressed);
    WalkYield yield;
    // The end is read anew at each pass, as the list may change during a yield.
    for (int32_t i = 0; i <= last && i <= static_cast<int32_t>(items.Ubound()); ++i) {
        auto record = items[i] ? items[i]->GetNativeFileRecord() : nullptr;
        const bool found = record && Begins(record->Name, lastKeyPressed, chars);
        if (found) return i;
        yield.Step();
    }
    return -1;
}
