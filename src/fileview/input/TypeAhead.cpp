#include "fileview/input/TypeAhead.h"

#include "fileview/model/DragPic.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Text.h"

using namespace fw;

void TypeAhead::Type(const std::string& key, int32_t now)
{
    if (now - lastKeyPressedAt < kJoinTicks)
        lastKeyPressed += key;
    else
        lastKeyPressed = key;
    lastKeyPressedAt = now;
}

bool TypeAhead::Begins(const std::string& name, const std::string& prefix, int64_t prefixChars)
{
    // Most names differ from the prefix in their first byte already: skip the folding then.
    if (!name.empty() && !prefix.empty()) {
        const unsigned char a = static_cast<unsigned char>(name[0]);
        const unsigned char b = static_cast<unsigned char>(prefix[0]);
        if (a < 0x80 && b < 0x80 && (a | 0x20) != (b | 0x20)) return false;
    }
    return EqualsCI(Left(name, prefixChars), prefix);
}

int32_t TypeAhead::Find(const ItemList::Items& items, int32_t last) const
{
    const int64_t chars = Len(lastKeyPressed);
    for (int32_t i = 0; i <= last && i <= static_cast<int32_t>(items.Ubound()); ++i) {
        auto record = items[i] ? items[i]->GetNativeFileRecord() : nullptr;
        const bool found = record && Begins(record->Name, lastKeyPressed, chars);
        YieldToEventLoop();
        if (found) return i;
    }
    return -1;
}
