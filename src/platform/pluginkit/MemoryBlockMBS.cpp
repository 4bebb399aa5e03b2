/*
 * Reads and writes classic four-byte codes and file specifications at an offset in a memory block,
 * throwing for a nil block.
 */
#include "platform/pluginkit/MemoryBlockMBS.h"

#include "platform/fw/values/Exceptions.h"
#include "platform/pluginkit/FolderItemMBS.h"

namespace pluginkit {

void OSTypeMBS(const fw::Ref<fw::MemoryBlock>& block, int64_t offset, const std::string& code)
{
    if (!block) throw fw::NilObjectException();
    std::string four = code.substr(0, 4);
    // Short codes are padded with zero bytes, so exactly four are written: "ab" is stored as 'a',
    // 'b', 0, 0.
    four.resize(4, '\0');
    block->CopyFrom(offset, four.data(), 4);
}

std::string OSTypeMBS(const fw::Ref<fw::MemoryBlock>& block, int64_t offset)
{
    if (!block) throw fw::NilObjectException();
    return block->StringValue(offset, 4);
}

fw::Ref<fw::FolderItem> FSSpecMBS(const fw::Ref<fw::MemoryBlock>& block, int64_t offset)
{
    if (!block) throw fw::NilObjectException();
    const int16_t vRefNum = block->Short(offset);
    const int32_t parID = block->Long(offset + 2);
    const std::string name = block->PString(offset + 6);
    // The unsigned cast keeps high folder identifiers positive when widened: 0xFFFFFFFF becomes
    // 4294967295, not -1.
    return NewFolderItemMBS(vRefNum, static_cast<uint32_t>(parID), name);
}

}   // namespace pluginkit
