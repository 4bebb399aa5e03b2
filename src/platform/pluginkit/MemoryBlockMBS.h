#pragma once

#include <cstdint>
#include <string>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/MemoryBlock.h"
#include "platform/fw/values/Ref.h"

namespace pluginkit {

// A four-character code at `offset`, big-endian (first character in the first byte);
// shorter codes are padded with zero bytes. Nil raises NilObjectException.
void OSTypeMBS(const fw::Ref<fw::MemoryBlock>& block, int64_t offset, const std::string& code);
std::string OSTypeMBS(const fw::Ref<fw::MemoryBlock>& block, int64_t offset);

// The item that the FSSpec at `offset` names (vRefNum, parID, length-prefixed
// name), nil when its folder is unknown. Nil raises NilObjectException.
fw::Ref<fw::FolderItem> FSSpecMBS(const fw::Ref<fw::MemoryBlock>& block, int64_t offset);

}   // namespace pluginkit
