/*
 * Converts text between UTF-8, the form used in memory here, and the byte encodings that KindOf
 * recognises. ConvertEncoding goes from UTF-8 to bytes and DefineEncoding from bytes to UTF-8,
 * both one code point at a time. KindOf is the one place that decides what is supported, and the
 * lookups by code and the converter factory rely on it. Undecodable input becomes U+FFFD, and a
 * character that a single-byte encoding lacks becomes a question mark; neither conversion reports
 * an error.
 */
#include "platform/fw/values/Encodings.h"

#include <array>
#include <cctype>

#include "platform/fw/values/Utf8.h"

namespace fw {

namespace {

// Characters of the bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kMacRomanHigh = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; its five unassigned bytes keep
// the C1 control of the same value, as Windows itself decodes them.
constexpr std::array<char16_t, 32> kWindowsLatin1C1 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The Unicode replacement character, put where input cannot be decoded.
constexpr char32_t kReplacement = 0xFFFD;

enum class Kind { Unsupported, UTF8, UTF16BE, UTF16LE, UTF32BE, ASCII, Latin1, WindowsLatin1, MacRoman };

// Plain UTF-16 and UTF-32 are taken as big-endian. A new encoding needs a case here as well as in
// the switches over Kind.
Kind KindOf(TextEncoding e)
{
    switch (e.code()) {
    case Encodings::UTF8.code():
        return Kind::UTF8;
    case Encodings::UTF16.code():
    case Encodings::UTF16BE.code():
        return Kind::UTF16BE;
    case Encodings::UTF16LE.code():
        return Kind::UTF16LE;
    case Encodings::UTF32.code():
        return Kind::UTF32BE;
    case Encodings::ASCII.code():
        return Kind::ASCII;
    case Encodings::ISOLatin1.code():
        return Kind::Latin1;
    case Encodings::WindowsLatin1.code():
        return Kind::WindowsLatin1;
    case Encodings::MacRoman.code():
        return Kind::MacRoman;
    default:
        return Kind::Unsupported;
    }
}

// One byte for a character in a single-byte encoding; -1 when it has none.
int SingleByte(Kind kind, char32_t c)
{
    // These values are the same in each single-byte kind. For ASCII nothing else exists, so it
    // ends in the default below.
    if (c < 0x80) return static_cast<int>(c);
    switch (kind) {
    case Kind::Latin1:
        return c <= 0xFF ? static_cast<int>(c) : -1;
    case Kind::WindowsLatin1:
        if (c >= 0xA0 && c <= 0xFF) return static_cast<int>(c);
        // Searches the table backwards from character to byte: the euro sign U+20AC is at index 0
        // and gives 0x80.
        for (size_t i = 0; i < kWindowsLatin1C1.size(); ++i)
            if (kWindowsLatin1C1[i] == c) return static_cast<int>(0x80 + i);
        return -1;
    case Kind::MacRoman:
        for (size_t i = 0; i < kMacRomanHigh.size(); ++i)
            if (kMacRomanHigh[i] == c) return static_cast<int>(0x80 + i);
        return -1;
    default:
        return -1;
    }
}

void PutUTF16(std::string& out, char16_t unit, bool bigEndian)
{
    const char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
    if (bigEndian) {
        out.push_back(hi);
        out.push_back(lo);
    } else {
        out.push_back(lo);
        out.push_back(hi);
    }
}

std::string DecodeUTF16(const std::string& bytes, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    // Reads the bytes k and k + 1, so callers check the length first. bigEndian is captured by
    // reference, so a byte order mark that flips it changes later reads too.
    auto unitAt = [&](size_t k) -> char16_t {
        const auto a = static_cast<unsigned char>(bytes[k]), b = static_cast<unsigned char>(bytes[k + 1]);
        return static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    if (bytes.size() >= 2) {
        const char16_t first = unitAt(0);
        // A byte order mark is dropped from the text. Read as 0xFFFE, it shows that the bytes are
        // in the other order, which overrides the caller's choice.
        if (first == 0xFEFF) {
            i = 2;
        } else if (first == 0xFFFE) {
            bigEndian = !bigEndian;
            i = 2;
        }
    }
    for (; i + 1 < bytes.size(); i += 2) {
        const char16_t u = unitAt(i);
        // A high surrogate counts only with a complete low one after it. D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = U+1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const char16_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                utf8::AppendUTF8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
                // Skips the low surrogate; the loop itself steps over the high one.
                i += 2;
                continue;
            }
        }
        // An unpaired surrogate uses up one unit only, so the unit after it is still decoded on
        // its own.
        utf8::AppendUTF8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : char32_t(u));
    }
    if (i < bytes.size()) utf8::AppendUTF8(out, kReplacement);   // odd trailing byte
    return out;
}

std::string DecodeUTF32BE(const std::string& bytes)
{
    std::string out;
    size_t i = 0;
    for (; i + 3 < bytes.size(); i += 4) {
        char32_t c = 0;
        for (size_t k = 0; k < 4; ++k) c = c << 8 | static_cast<unsigned char>(bytes[i + k]);
        // Only a mark at the very start is dropped; later ones stay in the text as characters.
        if (i == 0 && c == 0xFEFF) continue;
        // Surrogates and values above 0x10FFFF are not valid code points.
        utf8::AppendUTF8(out, (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) ? kReplacement : c);
    }
    // One to three bytes left at the end give a single replacement character.
    if (i < bytes.size()) utf8::AppendUTF8(out, kReplacement);
    return out;
}

}   // namespace

std::string TextEncoding::InternetName() const
{
    switch (KindOf(*this)) {
    case Kind::UTF8:
        return "UTF-8";
    case Kind::UTF16BE:
        // Both encodings share one kind, so the encoding itself must be compared to tell the names
        // apart.
        return *this == Encodings::UTF16 ? "UTF-16" : "UTF-16BE";
    case Kind::UTF16LE:
        return "UTF-16LE";
    case Kind::UTF32BE:
        return "UTF-32";
    case Kind::ASCII:
        return "US-ASCII";
    case Kind::Latin1:
        return "ISO-8859-1";
    case Kind::WindowsLatin1:
        return "windows-1252";
    case Kind::MacRoman:
        return "macintosh";
    case Kind::Unsupported:
        break;
    }
    return {};
}

TextEncoding Encodings::GetFromCode(int32_t code)
{
    const TextEncoding e(code);
    // An unsupported code gives a default TextEncoding instead of one that the conversions would
    // pass through unchanged.
    return KindOf(e) == Kind::Unsupported ? TextEncoding() : e;
}

TextEncoding GetTextEncoding(int32_t base, int32_t variant, int32_t format)
{
    // The checks keep each part within its own bits: base in 0 to 15, variant from 16, format from
    // 26. Base 1, variant 2 and format 3 pack to 0x0C020001.
    if (base < 0 || base > 0xFFFF || variant < 0 || variant > 0x3FF || format < 0 || format > 0x3F) return {};
    return Encodings::GetFromCode(base | variant << 16 | format << 26);
}

TextEncoding GetInternetTextEncoding(const std::string& name)
{
    std::string n;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char c : name) n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    struct Alias {
        const char* name;
        TextEncoding encoding;
    };
    static const Alias kAliases[] = {
        {"utf-8", Encodings::UTF8},           {"utf8", Encodings::UTF8},
        {"utf-16", Encodings::UTF16},         {"utf-16be", Encodings::UTF16BE},
        {"utf-16le", Encodings::UTF16LE},     {"utf-32", Encodings::UTF32},
        {"us-ascii", Encodings::ASCII},       {"ascii", Encodings::ASCII},
        {"iso-8859-1", Encodings::ISOLatin1}, {"iso_8859-1", Encodings::ISOLatin1},
        {"latin1", Encodings::ISOLatin1},     {"windows-1252", Encodings::WindowsLatin1},
        {"cp1252", Encodings::WindowsLatin1}, {"macintosh", Encodings::MacRoman},
        {"x-mac-roman", Encodings::MacRoman}, {"macroman", Encodings::MacRoman},
    };
    // The whole lower-case name must match, so surrounding spaces or an unlisted alias give a
    // default TextEncoding.
    for (const Alias& a : kAliases)
        if (n == a.name) return a.encoding;
    return {};
}

std::string ConvertEncoding(const std::string& text, const TextEncoding& encoding)
{
    const Kind kind = KindOf(encoding);
    // The text is returned byte for byte, with malformed UTF-8 neither replaced nor reported.
    if (kind == Kind::UTF8 || kind == Kind::Unsupported) return text;
    std::string out;
    // ASCII text grows the most: one byte becomes two in UTF-16 and four in UTF-32.
    out.reserve(kind == Kind::UTF32BE ? text.size() * 4 : text.size() * 2);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        char32_t c;
        p += utf8::DecodeAt(p, end, c);
        // Must come before the switch, so that the encoders get a real character. In a single-byte
        // encoding it then ends up as a question mark.
        if (utf8::IsStray(c)) c = kReplacement;
        switch (kind) {
        case Kind::UTF16BE:
        case Kind::UTF16LE: {
            const bool be = kind == Kind::UTF16BE;
            // Code points above 0xFFFF need two units: for U+1F600, 0xF600 >> 10 = 0x3D gives D83D
            // and 0xF600 & 0x3FF = 0x200 gives DE00. No byte order mark is written.
            if (c >= 0x10000) {
                PutUTF16(out, static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)), be);
                PutUTF16(out, static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)), be);
            } else {
                PutUTF16(out, static_cast<char16_t>(c), be);
            }
            break;
        }
        case Kind::UTF32BE:
            // Most significant byte first, as DecodeUTF32BE expects.
            for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((c >> shift) & 0xFF));
            break;
        default: {
            const int b = SingleByte(kind, c);
            out.push_back(b < 0 ? '?' : static_cast<char>(b));
            break;
        }
        }
    }
    return out;
}

std::string DefineEncoding(const std::string& bytes, const TextEncoding& encoding)
{
    const Kind kind = KindOf(encoding);
    switch (kind) {
    case Kind::UTF8:
    case Kind::Unsupported:
        return bytes;
    case Kind::UTF16BE:
        return DecodeUTF16(bytes, true);
    case Kind::UTF16LE:
        return DecodeUTF16(bytes, false);
    case Kind::UTF32BE:
        return DecodeUTF32BE(bytes);
    // The single-byte kinds go on to the loop below.
    default:
        break;
    }
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        char32_t c;
        // From the second branch on b is at least 0x80, which keeps the table indexes in range.
        // Byte 0x80 becomes U+0080 in Latin-1, the euro sign in Windows-1252 and U+00C4 in Mac
        // Roman.
        if (b < 0x80) c = b;
        else if (kind == Kind::ASCII) c = kReplacement;
        else if (kind == Kind::Latin1) c = b;
        else if (kind == Kind::WindowsLatin1) c = b >= 0xA0 ? char32_t(b) : char32_t(kWindowsLatin1C1[b - 0x80]);
        else c = kMacRomanHigh[b - 0x80];
        utf8::AppendUTF8(out, c);
    }
    return out;
}

Ref<TextConverter> GetTextConverter(TextEncoding from, TextEncoding to)
{
    // Null when either side is unsupported, so callers must check the result.
    if (KindOf(from) == Kind::Unsupported || KindOf(to) == Kind::Unsupported) return nullptr;
    return New<TextConverter>(from, to);
}

TextEncoding GuessJapaneseEncoding(const std::string& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        char32_t c;
        p += utf8::DecodeAt(p, end, c);
        // One sequence that is not UTF-8 settles it and gives a default TextEncoding. Empty and
        // pure ASCII input run through to the end and count as UTF-8.
        if (utf8::IsStray(c)) return {};
    }
    return Encodings::UTF8;
}

}   // namespace fw
