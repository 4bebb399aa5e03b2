#pragma once

// UTF-8 decoding shared by the text and encoding helpers (not for use outside them).

#include <cstddef>
#include <string>

namespace fw::utf8 {

// A byte that does not start a valid UTF-8 sequence decodes to this base plus the byte,
// which is no Unicode scalar, so it only ever equals the same stray byte.
inline constexpr char32_t kStrayByte = 0x110000;

inline bool IsStray(char32_t c) { return c >= kStrayByte; }

// Decodes the character at p (p < end); returns its length in bytes (at least 1).
inline size_t DecodeAt(const unsigned char* p, const unsigned char* end, char32_t& cp)
{
    const unsigned char b0 = p[0];
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t need;
    char32_t c;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        c = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        c = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        c = b0 & 0x07;
        min = 0x10000;
    } else {
        cp = kStrayByte + b0;
        return 1;
    }
    if (static_cast<size_t>(end - p) <= need) {
        cp = kStrayByte + b0;
        return 1;
    }
    for (size_t i = 1; i <= need; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            cp = kStrayByte + b0;
            return 1;
        }
        c = (c << 6) | (p[i] & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        cp = kStrayByte + b0;
        return 1;
    }
    cp = c;
    return need + 1;
}

inline void AppendUTF8(std::string& out, char32_t c)
{
    if (IsStray(c)) {
        out.push_back(static_cast<char>(c - kStrayByte));
    } else if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}   // namespace fw::utf8
