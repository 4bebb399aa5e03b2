#include "platform/carbon/Memory32.h"

#include <unordered_map>

namespace carbon {

namespace {
std::unordered_map<Ptr32, fw::Ref<fw::MemoryBlock>>& Table()
{
    static std::unordered_map<Ptr32, fw::Ref<fw::MemoryBlock>> table;
    return table;
}
Ptr32 g_next = 0x00010000;
}   // namespace

fw::Ref<fw::MemoryBlock> ResolvePtr32(Ptr32 token)
{
    auto it = Table().find(token);
    return it == Table().end() ? fw::Ref<fw::MemoryBlock>() : it->second;
}

Ptr32Registration::Ptr32Registration(const fw::Ref<fw::MemoryBlock>& block)
{
    if (!block) return;
    // 0 and 0xFFFFFFFF mean "none" and "standard" in the records; after wrapping, skip
    // the low values and any token still in use.
    do {
        if (g_next == 0 || g_next == 0xFFFFFFFFu) g_next = 0x00010000;
        token_ = g_next++;
    } while (Table().count(token_));
    Table()[token_] = block;
}

Ptr32Registration::~Ptr32Registration()
{
    if (token_) Table().erase(token_);
}

}   // namespace carbon
