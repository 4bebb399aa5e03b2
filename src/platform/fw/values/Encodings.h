#pragma once

// Text encodings. The program's text is UTF-8 in std::string; an encoding matters only
// at the edges: ConvertEncoding writes UTF-8 text as bytes in another encoding, and
// DefineEncoding reads bytes known to be in an encoding back as UTF-8 text.
// Encoding codes are the classic text-encoding numbers: base | variant << 16 | format << 26.

#include <cstdint>
#include <string>

#include "platform/fw/values/Ref.h"

namespace fw {

class TextEncoding {
public:
    // The nil encoding: "no encoding". Converting to or defining it leaves bytes as they are.
    constexpr TextEncoding() = default;
    constexpr explicit TextEncoding(int32_t code) : code_(code) {}

    constexpr bool IsNil() const { return code_ < 0; }
    constexpr explicit operator bool() const { return !IsNil(); }

    // The numeric code, -1 for the nil encoding.
    constexpr int32_t code() const { return code_; }
    constexpr int32_t Base() const { return IsNil() ? -1 : (code_ & 0xFFFF); }
    constexpr int32_t Variant() const { return IsNil() ? -1 : ((code_ >> 16) & 0x3FF); }
    constexpr int32_t Format() const { return IsNil() ? -1 : ((code_ >> 26) & 0x3F); }
    // The IANA name ("UTF-8", "macintosh", ...); "" for the nil encoding or an unknown code.
    std::string InternetName() const;

    friend constexpr bool operator==(TextEncoding a, TextEncoding b) { return a.code_ == b.code_; }

private:
    int32_t code_ = -1;
};

namespace Encodings {
inline constexpr TextEncoding UTF8{0x08000100};
// Big-endian UTF-16; a byte-order mark on input is honoured and removed.
inline constexpr TextEncoding UTF16{0x00000100};
inline constexpr TextEncoding UTF16BE{0x10000100};
inline constexpr TextEncoding UTF16LE{0x14000100};
inline constexpr TextEncoding UTF32{0x0C000100};
inline constexpr TextEncoding ASCII{0x00000600};
inline constexpr TextEncoding MacRoman{0x00000000};
inline constexpr TextEncoding WindowsLatin1{0x00000500};
inline constexpr TextEncoding ISOLatin1{0x00000201};
// The system's default encoding on this platform.
inline constexpr TextEncoding SystemDefault = UTF8;

// The encoding with that code, nil when the code is not one this program can convert.
TextEncoding GetFromCode(int32_t code);
}   // namespace Encodings

// Encoding from base, variant and format (as the code's three parts); nil when unsupported.
TextEncoding GetTextEncoding(int32_t base, int32_t variant = 0, int32_t format = 0);
// Encoding from an IANA name, case ignored ("utf-8", "x-mac-roman", ...); nil when unknown.
TextEncoding GetInternetTextEncoding(const std::string& name);

// UTF-8 text to bytes in `encoding`. Characters the encoding cannot hold become "?";
// bytes of the text that are not valid UTF-8 become U+FFFD (or "?"), the rest of the
// text is kept. UTF-8 and the nil encoding return the text unchanged.
std::string ConvertEncoding(const std::string& text, const TextEncoding& encoding);

// Bytes known to be in `encoding` as UTF-8 text. UTF-8 and the nil encoding return the
// bytes unchanged (even when not valid UTF-8, so raw names survive); malformed input in
// other encodings becomes U+FFFD and decoding continues.
std::string DefineEncoding(const std::string& bytes, const TextEncoding& encoding);
// The same conversion, named for callers that simply want UTF-8 from encoded bytes.
inline std::string ToUTF8(const std::string& bytes, const TextEncoding& encoding)
{
    return DefineEncoding(bytes, encoding);
}

// Converts between two encodings (bytes in `from` to bytes in `to`).
class TextConverter {
public:
    TextConverter(TextEncoding from, TextEncoding to) : from_(from), to_(to) {}
    std::string Convert(const std::string& bytes) const { return ConvertEncoding(DefineEncoding(bytes, from_), to_); }
    TextEncoding Source() const { return from_; }
    TextEncoding Destination() const { return to_; }

private:
    TextEncoding from_, to_;
};

// A converter between two encodings this program can convert; nil otherwise.
Ref<TextConverter> GetTextConverter(TextEncoding from, TextEncoding to);

// The encoding that bytes of unknown origin (such as a file name) appear to be in: UTF-8
// when they are valid UTF-8; nil when no encoding can be told, so callers keep the bytes.
TextEncoding GuessJapaneseEncoding(const std::string& bytes);

}   // namespace fw
