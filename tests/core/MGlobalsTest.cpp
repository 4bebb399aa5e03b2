/*
 * Checks a set of small helpers: rectangles packed into memory blocks, numbers cut to a few
 * decimals, four-byte codes, boolean conversions, text shortened in the middle, and two that touch
 * the user interface. Most tests are tables of inputs and expected results that stand on their
 * own. The shortening tests measure text with the same font settings they pass to TruncString, so
 * their limits hold whatever font is installed. The tests on windows and dialogs leave state
 * behind in the process and clean it up before they end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/MGlobals.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Text.h"
#include "platform/fw/gui/Window.h"

#include <QCoreApplication>
#include <QWidget>

#include "strings/Localization.h"

TEST(MGlobals, MakeRectWritesTheCarbonLayout)
{
    // The arguments are x, y, width and height, but the block stores edges: right is 10 + 30 = 40
    // and bottom is 20 + 40 = 60, each a 16-bit value.
    auto r = MGlobals::MakeRect(10, 20, 30, 40);
    ASSERT_FALSE(r.IsNil());
    ASSERT_EQ(r->Size(), 8);
    EXPECT_EQ(r->Short(0), 20);   // top
    EXPECT_EQ(r->Short(2), 10);   // left
    EXPECT_EQ(r->Short(4), 60);   // bottom
    EXPECT_EQ(r->Short(6), 40);   // right
    // Negative origins need signed values: right is -5 + 3 = -2 and bottom is -7 + 2 = -5.
    auto negative = MGlobals::MakeRect(-5, -7, 3, 2);
    EXPECT_EQ(negative->Short(0), -7);
    EXPECT_EQ(negative->Short(2), -5);
    EXPECT_EQ(negative->Short(4), -5);
    EXPECT_EQ(negative->Short(6), -2);
    // Each call makes its own block, so changing one rectangle cannot alter another. Both
    // temporaries live until the statement ends, so the addresses cannot match through reuse.
    EXPECT_NE(MGlobals::MakeRect(1, 2, 3, 4).get(), MGlobals::MakeRect(1, 2, 3, 4).get());
}

TEST(MGlobals, PointInRectIsStrict)
{
    // All four edges count as outside: x 11 and 39 are in, 10 and 40 are not, and likewise for y
    // at 20 and 60.
    auto r = MGlobals::MakeRect(10, 20, 30, 40);   // x 10..40, y 20..60
    struct {
        int32_t x, y;
        bool inside;
    } cases[] = {
        {11, 21, true},  {39, 59, true}, {25, 40, true},  {10, 40, false}, {40, 40, false}, {25, 20, false},
        {25, 60, false}, {5, 40, false}, {45, 40, false}, {25, 10, false}, {25, 70, false},
    };
    for (auto c : cases) EXPECT_EQ(MGlobals::PointInRect(c.x, c.y, r), c.inside) << c.x << "," << c.y;
    EXPECT_FALSE(MGlobals::PointInRect(11, 21, nullptr));
    // With no width both edges lie at 10 and no x is strictly between them, although y 21 is in
    // range. The next line does the same for the height.
    EXPECT_FALSE(MGlobals::PointInRect(10, 21, MGlobals::MakeRect(10, 20, 0, 40)));
    EXPECT_FALSE(MGlobals::PointInRect(11, 20, MGlobals::MakeRect(10, 20, 30, 0)));
}

TEST(MGlobals, Trunc)
{
    // Digits are dropped toward zero, so -2.75 gives "-2.7", and 80025698304 / 1073741824, about
    // 74.5297, gives "74.52" where rounding would give "74.53". Very large and very small values
    // must be written out without an exponent.
    struct {
        double value;
        int32_t places;
        const char* expected;
    } cases[] = {
        {2.999, 2, "2.99"},   // cut, never rounded
        {2.999, 0, "2"},
        {0.999, 0, "0"},
        {5, 3, "5"},       // whole numbers have no point
        {1.5, 2, "1.5"},   // fewer digits than places
        {1.25, 1, "1.2"},
        {-2.75, 1, "-2.7"},
        {1023.5, 5, "1023.5"},
        {1536.0 / 1024, 0, "1"},
        {1.5 * 1048576 / 1048576, 2, "1.5"},
        {80025698304.0 / 1073741824, 2, "74.52"},
        {1e20, 2, "100000000000000000000"},
        {1.5e20 / 1073741824, 2, "139698386192.32"},
        {123456789012345678.0, 1, "123456789012345680"},
        {0.000123, 5, "0.00012"},
    };
    for (auto c : cases) EXPECT_EQ(MGlobals::Trunc(c.value, c.places), c.expected) << c.value << " " << c.places;
}

TEST(MGlobals, OSTypeToUInt)
{
    // The first character becomes the highest byte: "tbar" is 74 62 61 72.
    EXPECT_EQ(MGlobals::OSTypeToUInt("tbar"), 1952604530u);
    EXPECT_EQ(MGlobals::OSTypeToUInt("tbar"), 0x74626172u);
    EXPECT_EQ(MGlobals::OSTypeToUInt("APPL"), 0x4150504Cu);
    // The length is given because the code contains a zero byte. Bytes from 0x80 up must not be
    // sign-extended, or they would spill into the higher ones.
    EXPECT_EQ(MGlobals::OSTypeToUInt(std::string("\xff\x00\x01\x80", 4)), 0xFF000180u);
    // Codes that are not four bytes: zero-padded or cut, and earlier calls leave no trace.
    EXPECT_EQ(MGlobals::OSTypeToUInt("ab"), 0x61620000u);
    EXPECT_EQ(MGlobals::OSTypeToUInt(""), 0u);
    EXPECT_EQ(MGlobals::OSTypeToUInt("abcdef"), 0x61626364u);
}

TEST(MGlobals, BooleanConversions)
{
    EXPECT_EQ(MGlobals::BoolToInt(true), 1);
    EXPECT_EQ(MGlobals::BoolToInt(false), 0);
    // Only numbers above zero are true, so -1 is false here, unlike in C++.
    const std::pair<int32_t, bool> cases[] = {{-1, false}, {0, false}, {1, true}, {7, true}, {INT32_MIN, false}};
    for (auto [v, b] : cases) EXPECT_EQ(MGlobals::IntToBool(v), b) << v;
    EXPECT_EQ(MGlobals::BoolToString(true), "TRUE");
    EXPECT_EQ(MGlobals::BoolToString(false), "FALSE");
}

namespace {
// Widths measured the way TruncString measures them.
struct Measure {
    // One pixel is enough, as the picture is there just for its graphics object and is never drawn
    // on.
    fw::Ref<fw::Picture> pic = fw::NewPicture(1, 1);
    Measure(const std::string& font, int32_t size, bool bold)
    {
        auto g = pic->Graphics();
        g->TextFont = font;
        g->TextSize = size;
        g->Bold = bold;
    }
    int32_t operator()(const std::string& s) { return pic->Graphics()->StringWidth(s); }
};
}   // namespace

TEST(MGlobals, TruncStringShortensInTheMiddle)
{
    const std::string font = "System";
    for (bool bold : {false, true}) {
        Measure width(font, 12, bold);
        const std::string text = "Quarterly report final version.pdf";
        const int32_t full = width(text);
        // If the text were no wider than the ellipsis, the limits below would not test any
        // shortening.
        ASSERT_GT(full, width("..."));

        EXPECT_EQ(MGlobals::TruncString(text, full, bold, font, 12), text);   // exactly fits
        EXPECT_EQ(MGlobals::TruncString(text, full + 50, bold, font, 12), text);

        for (int32_t maxWidth : {full - 1, full / 2, full / 4, width("a...r") + 1}) {
            const std::string got = MGlobals::TruncString(text, maxWidth, bold, font, 12);
            SCOPED_TRACE(maxWidth);
            ASSERT_GE(got.size(), 3u);
            // The result is h characters, three dots and h characters, so its length is 2h + 3.
            const int64_t h = (static_cast<int64_t>(got.size()) - 3) / 2;
            EXPECT_EQ(got, fw::Left(text, h) + "..." + fw::Right(text, h));
            EXPECT_LT(width(got), maxWidth);
            EXPECT_LE(h, (static_cast<int64_t>(text.size()) - 2) / 2);    // at least two characters dropped
            // The text has 34 characters, so h can be at most (34 - 2) / 2 = 16. Below that limit,
            // one more character on each side must be too wide, otherwise the function gave up too
            // early.
            if (h + 1 <= (static_cast<int64_t>(text.size()) - 2) / 2) {   // the longest that fits was taken
                EXPECT_GE(width(fw::Left(text, h + 1) + "..." + fw::Right(text, h + 1)), maxWidth);
            }
        }

        EXPECT_EQ(MGlobals::TruncString(text, width("...") + 1, bold, font, 12), "...");
        EXPECT_EQ(MGlobals::TruncString(text, width("..."), bold, font, 12), "");   // strictly narrower only
        EXPECT_EQ(MGlobals::TruncString("W", 1, bold, font, 12), "");
        EXPECT_EQ(MGlobals::TruncString("", 0, bold, font, 12), "");
    }
}

TEST(MGlobals, TruncStringKeepsWholeCharacters)
{
    Measure width("System", 12, false);
    // The letters take two bytes each, so a cut made by counting bytes could split one and leave
    // invalid UTF-8.
    const std::string text =
        "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f\xc3\xa9\xc3\xa8\xc3\xaa\xc3\xab\xc3\xa0\xc3\xa2";   // 10 letters
    const std::string got = MGlobals::TruncString(text, width(text) - 1, false, "System", 12);
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(fw::IsValidUTF8(got));
    // Length is counted in characters here, not bytes, because the kept letters are not ASCII.
    const int64_t h = (fw::Len(got) - 3) / 2;
    EXPECT_EQ(got, fw::Left(text, h) + "..." + fw::Right(text, h));
}

namespace {
class PlainWindow : public fw::Window {
public:
    // Once this constructor body runs, the object is already a PlainWindow, so virtual calls made
    // by Construct reach the Layout below. From a base constructor they would not.
    PlainWindow() { Construct(); }

protected:
    void Layout() override { Visible = false; }
};
}   // namespace

TEST(MGlobals, DisableMinimizeButtonRemovesTheButton)
{
    auto w = fw::New<PlainWindow>();
    QWidget* top = w->content()->window();
    // The button has to be there first, or its absence afterwards would prove nothing.
    ASSERT_TRUE(top->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    MGlobals::DisableMinimizeButton(*w);
    EXPECT_FALSE(w->MinimizeButton());
    EXPECT_FALSE(top->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    // Removing one window flag must leave the other title bar buttons alone.
    EXPECT_TRUE(top->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    w->Close();
    // Let the window's deferred release run now rather than during application teardown.
    QCoreApplication::sendPostedEvents();
}

TEST(MGlobals, CheckAESentReportsOnlyAFailedSend)
{
    std::vector<std::string> shown;
    // The handler refers to the local list, so the previous one has to be put back before this
    // test returns.
    auto previous = fw::SetDialogAnswererForTesting([&](const fw::DialogRequest& r) {
        shown.push_back(r.text);
        return fw::DialogAnswer{};
    });
    MGlobals::CheckAESent(true);
    EXPECT_TRUE(shown.empty());
    MGlobals::CheckAESent(false);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], Localization::kAppleEventError());
    fw::SetDialogAnswererForTesting(previous);
}
