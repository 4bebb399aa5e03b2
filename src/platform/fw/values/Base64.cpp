/*
 * Converts between bytes and Base64 text by regrouping bits: three bytes become four characters of
 * six bits each. Encoding builds the whole text unbroken first and then cuts it into lines.
 * Decoding feeds one character at a time into a bit accumulator and emits a byte whenever eight
 * bits are ready, so line breaks may fall anywhere.
 */
#include "platform/fw/values/Base64.h"

namespace fw {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kAlphabet; -1 marks a character outside it, which the decoder skips.
int SextetOf(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}   // namespace

std::string EncodeBase64(const std::string& bytes, int32_t lineWidth)
{
    std::string flat;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    flat.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = uint32_t(static_cast<unsigned char>(bytes[i])) << 16 |
                           uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                           uint32_t(static_cast<unsigned char>(bytes[i + 2]));
        flat.push_back(kAlphabet[v >> 18 & 63]);
        flat.push_back(kAlphabet[v >> 12 & 63]);
        flat.push_back(kAlphabet[v >> 6 & 63]);
        flat.push_back(kAlphabet[v & 63]);
    }
    // One or two bytes remain, and the missing ones count as zero bits. The single byte "M" (77)
    // gives sextets 19 and 16, hence "TQ==".
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const uint32_t v = uint32_t(static_cast<unsigned char>(bytes[i])) << 16 |
                           (two ? uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8 : 0);
        flat.push_back(kAlphabet[v >> 18 & 63]);
        flat.push_back(kAlphabet[v >> 12 & 63]);
        flat.push_back(two ? kAlphabet[v >> 6 & 63] : '=');
        flat.push_back('=');
    }
    if (lineWidth <= 0 || flat.size() <= static_cast<size_t>(lineWidth)) return flat;

    const auto width = static_cast<size_t>(lineWidth);
    std::string out;
    out.reserve(flat.size() + flat.size() / width * 2 + 2);
    for (size_t pos = 0; pos < flat.size(); pos += width) {
        if (pos > 0) out += "\r\n";
        // append stops at the end of flat, so the last line may be shorter than width.
        out.append(flat, pos, width);
    }
    return out;
}

std::string DecodeBase64(const std::string& text)
{
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    uint32_t acc = 0;
    int bits = 0;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '=') break;
        const int s = SextetOf(c);
        if (s < 0) continue;
        // At most 6 bits are left over from earlier characters, so 12 are in use here; the mask
        // merely drops bits already written out.
        acc = (acc << 6 | static_cast<uint32_t>(s)) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // For "TQ==", acc is 19 * 64 + 16 = 1232 with 12 bits held; shifting out the 4 spare
            // bits gives 77, "M". Spare bits at the end of the text are discarded.
            out.push_back(static_cast<char>(acc >> bits & 0xFF));
        }
    }
    return out;
}

}   // namespace fw
