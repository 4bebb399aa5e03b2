// Reading and decoding a file's classic version resource.

#include "info/Vers.h"

#include "platform/fw/files/ResourceFork.h"

Vers::Vers(int32_t id, const fw::Ref<fw::FolderItem>& item)
{
    versID = id;
    if ((id != 1 && id != 2) || !item) return;
    fw::Ref<fw::ResourceFork> fork = item->OpenResourceFork();
    if (!fork) return;
    // One look-up: a missing resource reads as no bytes, which decode to nothing.
    const std::string data = fork->GetResource("vers", id);
    fork->Close();
    Decode(data);
}

void Vers::Decode(const std::string& bytes)
{
    // One zero byte follows the data, so a reading one byte past its end sees a zero.
    const std::string data = bytes + '\0';
    const size_t size = data.size();
    auto byte = [&](size_t i) { return static_cast<uint8_t>(data[i]); };
    if (size < 7) return;

    const uint8_t major = byte(0);
    majRevLevel = std::to_string((major >> 4) * 10 + (major & 0x0F));
    minRevLevel = BCDToString(byte(1));
    switch (byte(2)) {
    case 0x20:
        DevStage = "Development";
        break;
    case 0x40:
        DevStage = "Alpha";
        break;
    case 0x60:
        DevStage = "Beta";
        break;
    case 0x80:
        DevStage = "Released";
        break;
    default:
        break;
    }
    PrereleaseVersionLevel = std::to_string(byte(3));
    RegionCode = static_cast<int16_t>((byte(4) << 8) | byte(5));

    // The strings themselves must lie within the data.
    const size_t shortLength = byte(6);
    if (7 + shortLength > bytes.size()) return;
    VersionNumber = data.substr(7, shortLength);
    const size_t longAt = 7 + shortLength;
    if (longAt >= size) return;
    const size_t longLength = byte(longAt);
    if (longAt + 1 + longLength > bytes.size()) return;
    VersionMessage = data.substr(longAt + 1, longLength);
}

std::string Vers::BCDToString(int32_t value)
{
    return std::to_string((value & 0xF0) / 16) + "." + std::to_string(value & 0x0F);
}
