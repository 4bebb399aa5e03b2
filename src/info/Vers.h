#pragma once

// A file's classic version resource ('vers' 1 or 2 of its resource fork), decoded once into
// texts and numbers. The Get Info window shows its long version text.

#include <cstdint>
#include <string>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"

class Vers {
public:
    // Reads resource `id` (only 1 and 2 are read) of the item's fork; nothing to read leaves
    // every property but versID at its default.
    Vers(int32_t id, const fw::Ref<fw::FolderItem>& item);
    virtual ~Vers() = default;

    // Decodes the resource's bytes; a resource too short for a field leaves that field and
    // the ones after it empty.
    void Decode(const std::string& data);

    std::string majRevLevel;
    std::string minRevLevel;
    std::string PrereleaseVersionLevel;
    int32_t RegionCode = 0;
    std::string VersionNumber;    // bytes as they stand
    std::string VersionMessage;   // bytes as they stand
    int32_t versID = 0;
    std::string DevStage;

protected:
    // The low byte as its two four-bit digits, "high.low" (A3 gives "10.3").
    virtual std::string BCDToString(int32_t value);
};
