/*
 * Checks the text encodings and Base64 against exact bytes. Text is UTF-8 in a std::string:
 * ConvertEncoding leads from it to another encoding's bytes, while DefineEncoding and ToUTF8 lead
 * back. The tables therefore run both ways wherever nothing is lost. Further cases feed broken
 * input, which must cost no more than the broken part, and look up encodings by code, parts and
 * name, where an unknown one gives nil.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fw/values/Base64.h"
#include "platform/fw/values/Encodings.h"
#include "platform/fw/values/Text.h"

using namespace fw;

namespace {

// Builds a string from byte values. Zero bytes are kept, where a string literal would end at the
// first one, and values above 127 can be written as plain integers.
std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// Spelled as UTF-8 bytes, so the tests do not depend on how the compiler reads the source.
const std::string kE = "\xC3\xA9";        // é
const std::string kNi = "\xE6\x97\xA5";   // 日
const std::string kSmile = "\xF0\x9F\x98\x80";
const std::string kEuro = "\xE2\x82\xAC";   // €

}   // namespace

TEST(TextEncodingCodes, CodesPartsAndNames)
{
    // The code packs the parts together: the base stands in the low bits and the format is shifted
    // up by 26. For UTF-16LE, 5 << 26 is 0x14000000, and with base 0x100 that makes 0x14000100.
    struct Case {
        TextEncoding e;
        int32_t code;
        int32_t base;
        int32_t format;
        std::string name;
    } cases[] = {
        {Encodings::UTF8, 0x08000100, 0x100, 2, "UTF-8"},
        {Encodings::UTF16, 0x100, 0x100, 0, "UTF-16"},
        {Encodings::UTF16LE, 0x14000100, 0x100, 5, "UTF-16LE"},
        {Encodings::ASCII, 0x600, 0x600, 0, "US-ASCII"},
        {Encodings::MacRoman, 0, 0, 0, "macintosh"},
        {Encodings::WindowsLatin1, 0x500, 0x500, 0, "windows-1252"},
        {Encodings::ISOLatin1, 0x201, 0x201, 0, "ISO-8859-1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.e.code(), c.code) << c.name;
        EXPECT_EQ(c.e.Base(), c.base) << c.name;
        EXPECT_EQ(c.e.Format(), c.format) << c.name;
        EXPECT_EQ(c.e.InternetName(), c.name);
        // Code, parts and Internet name must all lead back to the same encoding.
        EXPECT_EQ(Encodings::GetFromCode(c.code), c.e) << c.name;
        EXPECT_EQ(GetTextEncoding(c.e.Base(), c.e.Variant(), c.e.Format()), c.e) << c.name;
        EXPECT_EQ(GetInternetTextEncoding(c.name), c.e) << c.name;
        EXPECT_FALSE(c.e.IsNil());
    }
    EXPECT_EQ(GetTextEncoding(0, 0, 0), Encodings::MacRoman);
    EXPECT_EQ(GetTextEncoding(0x100, 0, 2), Encodings::UTF8);
    // An alias is understood on the way in, though InternetName gives "macintosh". The next line
    // shows that case does not matter.
    EXPECT_EQ(GetInternetTextEncoding("x-mac-roman"), Encodings::MacRoman);
    EXPECT_EQ(GetInternetTextEncoding("Utf-8"), Encodings::UTF8);

    // Nil: the default value, unknown codes and names.
    const TextEncoding nil;
    EXPECT_TRUE(nil.IsNil());
    EXPECT_FALSE(static_cast<bool>(nil));
    // Nil cannot use 0 for its code, since that is MacRoman.
    EXPECT_EQ(nil.code(), -1);
    EXPECT_EQ(nil.InternetName(), "");
    EXPECT_TRUE(Encodings::GetFromCode(-1).IsNil());
    EXPECT_TRUE(Encodings::GetFromCode(0x0A01).IsNil());
    EXPECT_TRUE(GetInternetTextEncoding("klingon").IsNil());
    EXPECT_TRUE(GetTextEncoding(0x100, 0, 99).IsNil());
    EXPECT_NE(nil, Encodings::MacRoman);   // MacRoman is code 0, which is no nil
}

TEST(TextEncodingConvert, TableOfConversions)
{
    // One character each of one, two and three UTF-8 bytes. Plain UTF-16 is written high byte
    // first with no byte-order mark, so its row equals the UTF-16BE one: the euro sign, U+20AC,
    // gives 20 AC.
    const std::string text = "A" + kE + kEuro;
    struct Case {
        TextEncoding e;
        std::string bytes;
    } cases[] = {
        {Encodings::UTF16, Bytes({0x00, 0x41, 0x00, 0xE9, 0x20, 0xAC})},
        {Encodings::UTF16BE, Bytes({0x00, 0x41, 0x00, 0xE9, 0x20, 0xAC})},
        {Encodings::UTF16LE, Bytes({0x41, 0x00, 0xE9, 0x00, 0xAC, 0x20})},
        {Encodings::UTF32, Bytes({0, 0, 0, 0x41, 0, 0, 0, 0xE9, 0, 0, 0x20, 0xAC})},
        {Encodings::MacRoman, Bytes({0x41, 0x8E, 0xDB})},
        {Encodings::WindowsLatin1, Bytes({0x41, 0xE9, 0x80})},
        {Encodings::ISOLatin1, Bytes({0x41, 0xE9, '?'})},   // no euro sign in Latin-1
        {Encodings::ASCII, Bytes({0x41, '?', '?'})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConvertEncoding(text, c.e), c.bytes) << c.e.InternetName();
        const std::string back = DefineEncoding(c.bytes, c.e);
        // A '?' stands for a character the encoding lacks. It cannot be turned back, so only the
        // rows without one are compared with the text.
        if (c.bytes.find('?') == std::string::npos) {
            EXPECT_EQ(back, text) << c.e.InternetName();
        }
        EXPECT_EQ(ToUTF8(c.bytes, c.e), back);
    }
    // UTF-8 and nil leave text and bytes as they are.
    EXPECT_EQ(ConvertEncoding(text, Encodings::UTF8), text);
    EXPECT_EQ(ConvertEncoding(text, TextEncoding()), text);
    EXPECT_EQ(DefineEncoding(text, TextEncoding()), text);
}

TEST(TextEncodingConvert, Utf16SurrogatesAndByteOrderMarks)
{
    const std::string text = "a" + kSmile + kNi;
    const std::string be = ConvertEncoding(text, Encodings::UTF16);
    // U+1F600 needs two units. Less 0x10000 it is 0xF600; the upper bits, 0x3D, give D83D and the
    // lower ten, 0x200, give DE00.
    EXPECT_EQ(be, Bytes({0x00, 0x61, 0xD8, 0x3D, 0xDE, 0x00, 0x65, 0xE5}));
    // LenB counts bytes: four units of two.
    EXPECT_EQ(LenB(be), 8);
    EXPECT_EQ(DefineEncoding(be, Encodings::UTF16), text);
    EXPECT_EQ(DefineEncoding(ConvertEncoding(text, Encodings::UTF16LE), Encodings::UTF16LE), text);

    // A byte-order mark says which order the units are in, and is not part of the text.
    EXPECT_EQ(DefineEncoding(Bytes({0xFE, 0xFF, 0x00, 0x61}), Encodings::UTF16), "a");
    // The mark wins over the default order, so these units are read low byte first.
    EXPECT_EQ(DefineEncoding(Bytes({0xFF, 0xFE, 0x61, 0x00}), Encodings::UTF16), "a");

    // Broken UTF-16: a lone surrogate or an odd byte becomes U+FFFD, the rest survives.
    const std::string fffd = "\xEF\xBF\xBD";
    // 0x0062 is no second half for D83D, so the half pair alone is replaced and the "b" is read as
    // usual.
    EXPECT_EQ(DefineEncoding(Bytes({0xD8, 0x3D, 0x00, 0x62}), Encodings::UTF16), fffd + "b");
    EXPECT_EQ(DefineEncoding(Bytes({0xDE, 0x00, 0x00, 0x62}), Encodings::UTF16), fffd + "b");
    // The last byte has no partner to form a unit.
    EXPECT_EQ(DefineEncoding(Bytes({0x00, 0x61, 0x00}), Encodings::UTF16), "a" + fffd);
    EXPECT_EQ(DefineEncoding("", Encodings::UTF16), "");
}

TEST(TextEncodingConvert, SingleByteTablesRoundTripEveryByte)
{
    for (TextEncoding e : {Encodings::MacRoman, Encodings::WindowsLatin1, Encodings::ISOLatin1}) {
        std::string all;
        for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
        const std::string text = DefineEncoding(all, e);
        EXPECT_TRUE(IsValidUTF8(text)) << e.InternetName();
        // Len counts characters, so no byte may be dropped or joined. That includes bytes
        // windows-1252 leaves unassigned, such as 0x81; they need a character of their own to come
        // back in the line below.
        EXPECT_EQ(Len(text), 256) << e.InternetName();
        EXPECT_EQ(ConvertEncoding(text, e), all) << e.InternetName();
    }
    // A few well-known characters.
    EXPECT_EQ(DefineEncoding(Bytes({0xA5}), Encodings::MacRoman), "\xE2\x80\xA2");   // bullet
    EXPECT_EQ(DefineEncoding(Bytes({0xF0}), Encodings::MacRoman),
              "\xEF\xA3\xBF");   // the Apple logo's private-use point
    EXPECT_EQ(DefineEncoding(Bytes({0x99}), Encodings::WindowsLatin1), "\xE2\x84\xA2");   // trade mark
    // The same byte as in the line above, but in Latin-1 it is the control character U+0099.
    EXPECT_EQ(DefineEncoding(Bytes({0x99}), Encodings::ISOLatin1), "\xC2\x99");
    // ASCII ends at 0x7F, so 0xC8 has no meaning in it.
    EXPECT_EQ(DefineEncoding(Bytes({0x41, 0xC8}), Encodings::ASCII), "A\xEF\xBF\xBD");
}

TEST(TextEncodingConvert, InvalidUtf8IsReplacedAndTheRestKept)
{
    // The literal is split because b and c are hex digits and would otherwise be read as part of
    // the escapes before them.
    const std::string broken =
        "a\xFF"
        "b\xE6\x97"
        "c";
    // Replacement goes by byte: FF gives one '?', and the cut-off sequence E6 97 gives two.
    EXPECT_EQ(ConvertEncoding(broken, Encodings::MacRoman), "a?b??c");
    EXPECT_EQ(DefineEncoding(ConvertEncoding(broken, Encodings::UTF16), Encodings::UTF16),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\xEF\xBF\xBD"
              "c");
    // A raw file name that is not valid UTF-8 passes through UTF-8 unchanged.
    EXPECT_EQ(DefineEncoding(broken, Encodings::UTF8), broken);
    EXPECT_EQ(ConvertEncoding(broken, Encodings::UTF8), broken);
}

TEST(TextEncodingConvert, ConverterBetweenTwoEncodings)
{
    const TextConverter toRoman(Encodings::UTF16, Encodings::MacRoman);
    // The input must already be in the source encoding, so the test converts it to UTF-16 first.
    EXPECT_EQ(toRoman.Convert(ConvertEncoding("caf" + kE, Encodings::UTF16)), "caf\x8E");
    EXPECT_EQ(toRoman.Source(), Encodings::UTF16);
    EXPECT_EQ(toRoman.Destination(), Encodings::MacRoman);
    const TextConverter toUtf8(Encodings::WindowsLatin1, Encodings::UTF8);
    EXPECT_EQ(toUtf8.Convert("\x80"), kEuro);

    const Ref<TextConverter> got = GetTextConverter(Encodings::UTF8, Encodings::MacRoman);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Convert("caf" + kE), "caf\x8E");
    // A nil or unknown encoding on either side gives no converter, so callers must check the
    // result.
    EXPECT_FALSE(GetTextConverter(TextEncoding(), Encodings::MacRoman));
    EXPECT_FALSE(GetTextConverter(Encodings::UTF8, TextEncoding(0x0A01)));

    // A name that is not valid UTF-8 has no encoding to convert from, so it is kept as it is.
    EXPECT_EQ(GuessJapaneseEncoding("plain"), Encodings::UTF8);
    EXPECT_EQ(GuessJapaneseEncoding(kNi + kE), Encodings::UTF8);
    // 0x93 cannot begin a UTF-8 character, so the bytes are not taken for UTF-8.
    EXPECT_TRUE(GuessJapaneseEncoding("\x93\xFA\x96\x7B").IsNil());
}

TEST(Base64, KnownVectors)
{
    // The lengths cover two, one and no padding characters. The last two rows reach the digits '+'
    // and '/': FB FF splits into 62, 63 and 60, which gives "+/8=".
    struct Case {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {Bytes({0xFF, 0xFE, 0x00}), "//4A"},
        {Bytes({0xFB, 0xFF}), "+/8="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeBase64(c.bytes), c.text);
        EXPECT_EQ(DecodeBase64(c.text), c.bytes) << c.text;
    }
}

TEST(Base64, LinesOf76AndRoundTrips)
{
    // A repeatable pattern that starts 11, 48, 85. As 37 is odd, 256 bytes in a row are all
    // different, so the 300-byte inputs contain every value.
    auto bytesOf = [](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
        return s;
    };
    // 20 bytes: one line of 28 characters.
    const std::string twenty = bytesOf(20);
    const std::string e20 = EncodeBase64(twenty, 76);
    EXPECT_EQ(e20.size(), 28u);
    EXPECT_EQ(e20.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(DecodeBase64(e20), twenty);

    // 100 bytes: a line of 76 and a line of 60.
    const std::string hundred = bytesOf(100);
    // 100 bytes make 34 groups, the last one padded, so 34 * 4 = 136 characters: 76 + 60.
    const std::string e100 = EncodeBase64(hundred, 76);
    // Line ends are made uniform first, so the check does not depend on which kind the encoder
    // writes.
    const auto lines = Split(ReplaceLineEndings(e100, "\n"), "\n");
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines[0].size(), 76u);
    EXPECT_EQ(lines[1].size(), 60u);
    EXPECT_EQ(DecodeBase64(e100), hundred);
    EXPECT_EQ(e100.back(), '=');   // no separator after the last line

    // Exactly one full line has no separator; other widths and no width at all.
    EXPECT_EQ(EncodeBase64(bytesOf(57)).size(), 76u);
    // A width of 0 means no line breaks, whatever the length.
    EXPECT_EQ(EncodeBase64(bytesOf(300), 0).find('\n'), std::string::npos);
    // 10 is no multiple of 4, so a break may fall inside a group, and the decoder has to join the
    // group across it.
    for (int width : {4, 10, 76}) {
        const std::string e = EncodeBase64(bytesOf(300), width);
        for (const auto& line : Split(ReplaceLineEndings(e, "\n"), "\n"))
            EXPECT_LE(static_cast<int>(line.size()), width);
        EXPECT_EQ(DecodeBase64(e), bytesOf(300)) << width;
    }
}

TEST(Base64, DecodeToleratesLineBreaksAndJunk)
{
    const std::string bytes = "The quick brown fox";
    const std::string flat = EncodeBase64(bytes, 0);
    std::string messy;
    for (size_t i = 0; i < flat.size(); ++i) {
        messy += flat[i];
        // A break after every fifth character drifts through the groups of four. The two kinds
        // alternate: at i = 4 it is blank, tab and newline, at i = 9 a CR LF.
        if (i % 5 == 4) messy += (i % 2 ? "\r\n" : " \t\n");
    }
    EXPECT_EQ(DecodeBase64(messy), bytes);
    EXPECT_EQ(DecodeBase64("  Zm9v\rYmFy  "), "foobar");
    EXPECT_EQ(DecodeBase64("Zm9v!YmFy"), "foobar");
    EXPECT_EQ(DecodeBase64("Zg==Zm9v"), "f");   // stops at padding
    // The single Y holds six bits, too few for a byte.
    EXPECT_EQ(DecodeBase64("Zm9vY"), "foo");    // a dangling character yields no byte
    // Only the spaces and the '!' differ, so the two are equal if characters outside the alphabet
    // are skipped.
    EXPECT_EQ(DecodeBase64("not base64 at all!"), DecodeBase64("notbase64atall"));
    EXPECT_EQ(DecodeBase64(""), "");
}
