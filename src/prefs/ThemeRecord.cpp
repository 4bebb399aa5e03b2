// The colour theme record's byte layout, one codec for its writer and its readers.

#include "prefs/ThemeRecord.h"

#include <cstdint>

namespace ThemeRecord {

std::string Encode(const Colours& colours)
{
    std::string out;
    out.reserve(kSize);
    for (const auto& c : colours) {
        out += '\0';
        out += static_cast<char>(c.Red);
        out += static_cast<char>(c.Green);
        out += static_cast<char>(c.Blue);
    }
    return out;
}

bool Decode(const std::string& record, Colours& colours)
{
    if (record.size() < kSize) return false;
    for (size_t i = 0; i < colours.size(); ++i) {
        const auto* p = reinterpret_cast<const uint8_t*>(record.data()) + 4 * i;
        colours[i] = fw::Color(p[1], p[2], p[3]);
    }
    return true;
}

}   // namespace ThemeRecord
