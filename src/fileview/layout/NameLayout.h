#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The pure text and picture geometry of a file view item: how a name is made printable,
// shortened in the middle, wrapped into two lines under an icon, and how a thumbnail is
// fitted into the icon square. Widths come from the caller, so the rules are tested as
// tables without a font.
namespace NameLayout {

// Width of a UTF-8 text in pixels (fractions allowed).
using Measure = std::function<double(const std::string&)>;

// Invalid bytes become replacement marks and control characters (newline, tab, ...)
// become their visible control pictures, so a name is always one printable line.
std::string Printable(const std::string& nameBytes);

// Number of characters (code points) of a valid UTF-8 text.
int64_t CharCount(const std::string& text);
// The first `n` characters.
std::string FirstChars(const std::string& text, int64_t n);

// The text with its middle replaced by "...", keeping as many characters as possible at
// both ends (equally many) while staying narrower than `limit`; the text itself when it is
// narrower already or when not even "..." is. The cut point is found by binary search.
std::string ShortenMiddle(const std::string& text, double limit, const Measure& width);

struct TwoLines {
    std::string first;
    std::string second;   // begins with the space when the break falls on one
};
// Breaks a name that is too wide for one line: line 1 takes the characters before the
// first prefix wider than `limit`, moved back to the last space before it when there is
// one; line 2 takes the rest.
TwoLines WrapTwo(const std::string& text, double limit, const Measure& width);

struct Placement {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};
// Where a picture of pw x ph goes inside a side x side square: scaled down by its larger
// side ratio when it is too big (never enlarged), centred, cut to whole pixels.
Placement FitThumbnail(int32_t pw, int32_t ph, int32_t side);

}   // namespace NameLayout
