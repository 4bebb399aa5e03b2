#pragma once

// A valid WAV file of one silent sample, for tests that need a sound that loads.

#include <cstdint>
#include <string>

namespace testfs {

inline std::string TinyWav()
{
    std::string w = "RIFF";
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) w.push_back(char(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        for (int i = 0; i < 2; ++i) w.push_back(char(v >> (8 * i)));
    };
    u32(38);
    w += "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(8000), u32(16000), u16(2), u16(16);
    w += "data";
    u32(2), u16(0);
    return w;
}

}   // namespace testfs
