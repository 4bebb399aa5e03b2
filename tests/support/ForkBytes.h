#pragma once

// Classic resource forks and AppleDouble files as bytes, for the tests and benches that read
// them: well-formed ones, and ones whose type entries share reference lists and whose
// references share data blocks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testfs {

inline std::string BigEndian32(uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

inline std::string BigEndian16(uint16_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }

// An AppleDouble file holding the entries (id, bytes) in this order, right after its table.
inline std::string AppleDouble(const std::vector<std::pair<uint32_t, std::string>>& entries)
{
    std::string out = BigEndian32(0x00051607) + BigEndian32(0x00020000) + std::string(16, '\0') +
                      BigEndian16(static_cast<uint16_t>(entries.size()));
    uint32_t at = static_cast<uint32_t>(out.size() + entries.size() * 12);
    std::string bodies;
    for (const auto& [id, bytes] : entries) {
        out += BigEndian32(id) + BigEndian32(at) + BigEndian32(static_cast<uint32_t>(bytes.size()));
        at += static_cast<uint32_t>(bytes.size());
        bodies += bytes;
    }
    return out + bodies;
}

// An AppleDouble file whose only entry is the resource fork.
inline std::string AppleDouble(const std::string& fork) { return AppleDouble({{2, fork}}); }

// A fork of `types` 'vers' type entries. Type t names the `refs` reference entries that start
// at entry t * listStride of one table (0: every type names the same list; `refs`: each has a
// list of its own). Each reference names data block 0 when `oneBlock`, else a block of its
// own; blocks hold `blockSize` bytes.
inline std::string SharingFork(size_t types, size_t refs, size_t listStride, bool oneBlock, size_t blockSize)
{
    const size_t entries = (types - 1) * listStride + refs;
    const size_t blocks = oneBlock ? 1 : entries;
    std::string data;
    for (size_t i = 0; i < blocks; ++i)
        data += BigEndian32(static_cast<uint32_t>(blockSize)) + std::string(blockSize, 'v');

    std::string typeList = BigEndian16(static_cast<uint16_t>(types - 1));
    const size_t refsAt = 2 + types * 8;   // from the type list's start
    for (size_t t = 0; t < types; ++t)
        typeList += "vers" + BigEndian16(static_cast<uint16_t>(refs - 1)) +
                    BigEndian16(static_cast<uint16_t>(refsAt + t * listStride * 12));
    std::string refList;
    for (size_t i = 0; i < entries; ++i) {
        const uint32_t block = oneBlock ? 0 : static_cast<uint32_t>(i * (4 + blockSize));
        refList += BigEndian16(static_cast<uint16_t>(i)) + BigEndian16(0xFFFF) + BigEndian32(block) + BigEndian32(0);
    }

    const uint32_t dataOff = 256;
    const uint32_t mapOff = dataOff + static_cast<uint32_t>(data.size());
    std::string map = std::string(24, '\0') + BigEndian16(28) +
                      BigEndian16(static_cast<uint16_t>(28 + typeList.size() + refList.size())) + typeList + refList;
    const std::string header = BigEndian32(dataOff) + BigEndian32(mapOff) +
                               BigEndian32(static_cast<uint32_t>(data.size())) +
                               BigEndian32(static_cast<uint32_t>(map.size()));
    map.replace(0, 16, header);
    std::string out = header;
    out.resize(dataOff, '\0');
    return out + data + map;
}

}   // namespace testfs
