#pragma once

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/MemoryBlock.h"
#include "platform/fw/values/Ref.h"

// The part of IconServices (core/IconServices.h) that names a file: it needs the file's
// Carbon specification, which this layer makes.
namespace IconServices {

// The file's icon reference, nil when none can be had. The caller owns it until
// TBPlotIconRef or ISReleaseIconRef releases it.
fw::Ref<fw::MemoryBlock> GetIconRefFromFile(const fw::Ref<fw::FolderItem>& file);

}   // namespace IconServices
