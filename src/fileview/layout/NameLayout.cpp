/*
 * Cleans a name's bytes into displayable text, then cuts text by characters and fits pictures by
 * plain arithmetic. The cutting functions share one table of byte offsets, so a multi-byte
 * character is never split, provided the text is valid UTF-8. The two width-limited ones call the
 * caller's measure inside binary searches, which holds only while a longer text measures no
 * narrower. Nothing is kept between calls.
 */
#include "fileview/layout/NameLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/fw/fsys/Paths.h"

namespace NameLayout {

namespace {

// Byte offset where each character starts, plus the end offset.
std::vector<size_t> Starts(const std::string& text)
{
    std::vector<size_t> starts;
    starts.reserve(text.size() + 1);
    // Bytes of the form 10xxxxxx continue a character and get no entry: 61 C3 A9 gives the offsets
    // 0, 1, 3. Empty text gives just 0, so the table always has an entry.
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

// Writes two or three bytes only, so c must lie in 0x80..0xFFFF: 0x2409 becomes E2 90 89.
void AppendCodePoint(std::string& out, char32_t c)
{
    if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}   // namespace

std::string Printable(const std::string& nameBytes)
{
    const std::string valid = fw::fsys::DisplayText(nameBytes);
    std::string out;
    out.reserve(valid.size());
    for (size_t i = 0; i < valid.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(valid[i]);
        if (c < 0x20) {
            AppendCodePoint(out, 0x2400 + c);   // the Control Pictures block
        } else if (c == 0x7F) {
            AppendCodePoint(out, 0x2421);
        } else if (c == 0xC2 && i + 1 < valid.size() && static_cast<unsigned char>(valid[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(valid[i + 1]) <= 0x9F) {
            AppendCodePoint(out, 0xFFFD);   // C1 controls have no pictures of their own
            // The second byte of the pair is consumed too; copied by itself it would be a stray
            // continuation byte.
            ++i;
        } else if (c == 0xE2 && i + 2 < valid.size() && static_cast<unsigned char>(valid[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(valid[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(valid[i + 2]) == 0xA9)) {
            AppendCodePoint(out, 0x2424);   // line and paragraph separators break rows too
            i += 2;
        } else {
            out += valid[i];
        }
    }
    return out;
}

int64_t CharCount(const std::string& text) { return static_cast<int64_t>(Starts(text).size()) - 1; }

std::string FirstChars(const std::string& text, int64_t n)
{
    const auto starts = Starts(text);
    // A negative n gives empty text, one past the end the whole text.
    n = std::clamp<int64_t>(n, 0, static_cast<int64_t>(starts.size()) - 1);
    return text.substr(0, starts[static_cast<size_t>(n)]);
}

std::string ShortenMiddle(const std::string& text, double limit, const Measure& width)
{
    const auto starts = Starts(text);
    const int64_t n = static_cast<int64_t>(starts.size()) - 1;
    if (n < 2 || width(text) < limit) return text;
    auto candidate = [&](int64_t k) {
        return text.substr(0, starts[static_cast<size_t>(k)]) + "..." + text.substr(starts[static_cast<size_t>(n - k)]);
    };
    if (!(width(candidate(0)) < limit)) return text;
    // Widths grow with k: find the largest k whose candidate is still narrower.
    int64_t lo = 0, hi = (n - 2) / 2;
    while (lo < hi) {
        // Rounded up so that lo = mid always advances: with lo 3 and hi 4, rounding down would try
        // 3 forever. candidate(lo) fits throughout, as k = 0 was checked above.
        const int64_t mid = lo + (hi - lo + 1) / 2;
        if (width(candidate(mid)) < limit) lo = mid;
        else hi = mid - 1;
    }
    return candidate(lo);
}

TwoLines WrapTwo(const std::string& text, double limit, const Measure& width)
{
    const auto starts = Starts(text);
    const int64_t n = static_cast<int64_t>(starts.size()) - 1;
    // Strictly wider: a text exactly at the limit stays on one line here, while ShortenMiddle
    // shortens it.
    auto prefixWider = [&](int64_t len) { return width(text.substr(0, starts[static_cast<size_t>(len)])) > limit; };
    // m: the first length (at least 2) whose prefix is wider than the limit, else n + 1.
    int64_t m = n + 1;
    // Testing the whole text first guarantees that hi is a wider prefix, so the search always has
    // an answer.
    if (n >= 2 && prefixWider(n)) {
        int64_t lo = 2, hi = n;
        while (lo < hi) {
            const int64_t mid = lo + (hi - lo) / 2;
            if (prefixWider(mid)) hi = mid;
            else lo = mid + 1;
        }
        m = lo;
    }
    if (m > n) return {text, {}};
    // 1-based position m is character index m - 1.
    auto charAt = [&](int64_t pos) {
        return text.substr(starts[static_cast<size_t>(pos - 1)],
                           starts[static_cast<size_t>(pos)] - starts[static_cast<size_t>(pos - 1)]);
    };
    // With one unit per character and limit 4, "ab cde" first overflows at m = 5; the scan back
    // finds the space at 3, giving "ab" and " cde". Without a space m stays, and "abcdef" splits
    // into "abcd" and "ef".
    if (charAt(m) != " ") {
        for (int64_t pos = m - 1; pos >= 1; --pos) {
            if (charAt(pos) == " ") {
                m = pos;
                break;
            }
        }
    }
    const size_t cut = starts[static_cast<size_t>(m - 1)];
    return {text.substr(0, cut), text.substr(cut)};
}

Placement FitThumbnail(int32_t pw, int32_t ph, int32_t side)
{
    Placement p;
    if (side <= 0 || pw <= 0 || ph <= 0) return p;
    const double rw = static_cast<double>(pw) / side;
    const double rh = static_cast<double>(ph) / side;
    double w = pw, h = ph;
    if (rw > 1 || rh > 1) {
        // Dividing both sides by the larger ratio keeps the proportions: 400 x 200 in a side of
        // 100 has r = 4 and becomes 100 x 50, with top 25.
        const double r = std::max(rw, rh);
        w = std::trunc(w / r);
        h = std::trunc(h / r);
    }
    p.width = static_cast<int32_t>(w);
    p.height = static_cast<int32_t>(h);
    p.left = static_cast<int32_t>(std::trunc((side - w) / 2));
    p.top = static_cast<int32_t>(std::trunc((side - h) / 2));
    return p;
}

}   // namespace NameLayout
