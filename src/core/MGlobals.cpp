/*
 * Converts between values, text and Carbon structures and offers a few small window and dialog
 * helpers, without reading or changing the shared settings of its namespace. Rectangles are 8-byte
 * memory blocks that MakeRect fills and PointInRect reads through the same field offsets.
 */
#include "core/MGlobals.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/values/Text.h"
#include "platform/fw/gui/Window.h"
#include "strings/Localization.h"

namespace MGlobals {

namespace {
// Offsets of the Carbon rectangle's fields.
constexpr int64_t kTop = 0, kLeft = 2, kBottom = 4, kRight = 6;
}   // namespace

fw::Ref<fw::MemoryBlock> MakeRect(int32_t left, int32_t top, int32_t width, int32_t height)
{
    auto rect = fw::NewMemoryBlock(8);
    // The fields are 16 bits wide; wider values wrap as the toolbox's did.
    rect->SetShort(kTop, static_cast<int16_t>(top));
    rect->SetShort(kLeft, static_cast<int16_t>(left));
    // The sum is formed in 64 bits so that it cannot overflow before it is cut to 16.
    rect->SetShort(kBottom, static_cast<int16_t>(int64_t(top) + height));
    rect->SetShort(kRight, static_cast<int16_t>(int64_t(left) + width));
    return rect;
}

bool PointInRect(int32_t x, int32_t y, const fw::Ref<fw::MemoryBlock>& rect)
{
    if (rect.IsNil()) return false;
    return rect->Short(kLeft) < x && x < rect->Short(kRight) && rect->Short(kTop) < y && y < rect->Short(kBottom);
}

std::string TruncString(const std::string& text, int32_t maxWidth, bool bold, const std::string& fontName,
                        int32_t fontSize)
{
    // The picture is never drawn on; its graphics object only measures text in the requested font.
    auto pic = fw::NewPicture(1, 1);
    auto g = pic->Graphics();
    g->TextFont = fontName;
    g->TextSize = fontSize;
    g->Bold = bold;

    if (g->StringWidth(text) <= maxWidth) return text;
    const int64_t n = fw::Len(text);
    if (n < 2) return "";
    // Tries the longest candidate first and drops one character from each end per round:
    // "abcdefghij" starts at h = 4 with "abcd...ghij", and h = 0 leaves just "...".
    for (int64_t h = (n - 2) / 2; h >= 0; --h) {
        std::string candidate = fw::Left(text, h) + "..." + fw::Right(text, h);
        if (g->StringWidth(candidate) < maxWidth) return candidate;
    }
    return "";
}

std::string Trunc(double value, int32_t places)
{
    // Shortest text that reads back as the same Double, always in fixed notation: a
    // byte count of 1e20 keeps its 21 digits instead of turning into "1e+20".
    char buf[1100];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    const std::string text = res.ec == std::errc() ? std::string(buf, res.ptr) : fw::Str(value);

    const size_t point = text.find('.');
    if (point == std::string::npos) return text;
    if (places <= 0) return text.substr(0, point);
    // substr stops at the end of the text, so missing digits are not filled with zeros: with
    // places = 2, 3.999 gives "3.99" and 2.5 stays "2.5".
    return text.substr(0, point + 1 + size_t(places));
}

uint32_t OSTypeToUInt(const std::string& code)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) {
        // The cast to an unsigned byte keeps a character above 127 from sign-extending over the
        // bytes already shifted in; "menu" gives 0x6D656E75.
        const uint8_t byte = i < code.size() ? static_cast<uint8_t>(code[i]) : 0;
        v = (v << 8) | byte;
    }
    return v;
}

int32_t BoolToInt(bool value) { return value ? 1 : 0; }

bool IntToBool(int32_t value) { return value > 0; }

std::string BoolToString(bool value) { return value ? "TRUE" : "FALSE"; }

void DisableMinimizeButton(fw::Window& window) { window.MinimizeButton = false; }

void CheckAESent(bool sent)
{
    if (!sent) fw::MsgBox(Localization::kAppleEventError());
}

}   // namespace MGlobals
