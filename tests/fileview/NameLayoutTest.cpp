#include <gtest/gtest.h>

#include <string>

#include "fileview/layout/NameLayout.h"

using NameLayout::Measure;

namespace {

// Every character 10 pixels wide, whatever its byte length.
double TenEach(const std::string& s) { return 10.0 * static_cast<double>(NameLayout::CharCount(s)); }

const std::string kE = "\xC3\xA9";   // two bytes, one character

}   // namespace

TEST(NameLayout, PrintableMarksBadBytesAndControlsAndKeepsMarkupAsTyped)
{
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {"<b>x</b>", "<b>x</b>"},
        {"a\nb",
         "a\xE2\x90\x8A"
         "b"},   // newline picture
        {"a\tb",
         "a\xE2\x90\x89"
         "b"},   // tab picture
        {"a\rb\x7F",
         "a\xE2\x90\x8D"
         "b\xE2\x90\xA1"},
        {"bad\xFF.txt", "bad\xEF\xBF\xBD.txt"},   // replacement mark
        {"x\xE2\x80\xA8y", "x\xE2\x90\xA4y"},     // line separator
        {"caf" + kE, "caf" + kE},
    };
    for (const auto& c : cases) EXPECT_EQ(NameLayout::Printable(c.in), c.out) << c.in;
}

TEST(NameLayout, ShortenMiddleKeepsEqualEndsUnderTheLimit)
{
    struct Case {
        std::string text;
        double limit;
        std::string out;
    } cases[] = {
        {"abcdefghij", 200, "abcdefghij"},   // never called for fitting text, but harmless
        {"abcdefghij", 95, "abc...hij"},     // 9 chars = 90 < 95
        {"abcdefghij", 90, "ab...ij"},       // strictly narrower: 90 is not < 90
        {"abcdefghij", 31, "..."},
        {"abcdefghij", 30, "abcdefghij"},   // not even "..." fits: the text whole
        {"ab", 40, "ab"},
        {"abcd", 35, "..."},
        {"a", 5, "a"},
        {kE + kE + kE + kE + kE + kE, 55, kE + "..." + kE},   // never splits a character
    };
    for (const auto& c : cases) EXPECT_EQ(NameLayout::ShortenMiddle(c.text, c.limit, TenEach), c.out) << c.text;
}

TEST(NameLayout, WrapTwoBreaksAtTheLastSpaceBeforeOverflow)
{
    // 162 px holds 16 characters at 10 px; the 17th makes the prefix too wide.
    struct Case {
        std::string text;
        std::string first;
        std::string second;
    } cases[] = {
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnop", "qrstuvwxyz"},
        {"holiday photos from the beach", "holiday photos", " from the beach"},
        {"aaaaaaaaaaaaaaaa bbbb", "aaaaaaaaaaaaaaaa", " bbbb"},   // the break falls on the space
        {"short", "short", ""},
        {std::string(20, 'x') + kE, std::string(16, 'x'), std::string(4, 'x') + kE},
    };
    for (const auto& c : cases) {
        const auto lines = NameLayout::WrapTwo(c.text, 162, TenEach);
        EXPECT_EQ(lines.first, c.first) << c.text;
        EXPECT_EQ(lines.second, c.second) << c.text;
        EXPECT_EQ(lines.first + lines.second, c.text);
    }
}

TEST(NameLayout, LongNamesCostLogarithmicallyManyMeasurements)
{
    // A 255-byte name of two-byte characters: the cut points are found by binary search.
    std::string name;
    for (int i = 0; i < 127; ++i) name += kE;
    name += "z";
    int calls = 0;
    Measure counting = [&calls](const std::string& s) {
        ++calls;
        return TenEach(s);
    };
    const auto lines = NameLayout::WrapTwo(name, 162, counting);
    EXPECT_EQ(NameLayout::CharCount(lines.first), 16);
    EXPECT_LE(calls, 12);
    calls = 0;
    const std::string shortened = NameLayout::ShortenMiddle(name, 300, counting);
    EXPECT_LT(TenEach(shortened), 300);
    EXPECT_GE(TenEach(shortened), 280);
    EXPECT_LE(calls, 10);
}

TEST(NameLayout, FitThumbnailCentresAndOnlyShrinks)
{
    struct Case {
        int32_t pw, ph, side;
        NameLayout::Placement out;
    } cases[] = {
        {32, 32, 64, {16, 16, 32, 32}},                                   // smaller: own size, centred
        {64, 64, 64, {0, 0, 64, 64}},   {128, 64, 64, {0, 16, 64, 32}},   // wide: by the width ratio
        {50, 200, 64, {24, 0, 16, 64}},                                   // tall: by the height ratio
        {100, 30, 64, {0, 22, 64, 19}},                                   // 30 / 1.5625 = 19.2, cut
        {1000, 1, 64, {0, 32, 64, 0}},  {10, 10, 0, {0, 0, 0, 0}},        // no icon square: nothing to fit into
        {0, 10, 64, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto p = NameLayout::FitThumbnail(c.pw, c.ph, c.side);
        EXPECT_EQ(p.left, c.out.left) << c.pw << "x" << c.ph << " in " << c.side;
        EXPECT_EQ(p.top, c.out.top) << c.pw << "x" << c.ph << " in " << c.side;
        EXPECT_EQ(p.width, c.out.width) << c.pw << "x" << c.ph << " in " << c.side;
        EXPECT_EQ(p.height, c.out.height) << c.pw << "x" << c.ph << " in " << c.side;
    }
}
