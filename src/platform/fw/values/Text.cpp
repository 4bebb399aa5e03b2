/*
 * Implements text functions on UTF-8 strings that count in characters, with B versions that work
 * on bytes. Character functions walk the text with Cursor, which reads an undecodable byte as a
 * stray value past the Unicode range. Public positions start at 1, while the helpers count from 0.
 * Splitting and replacing first collect Match byte ranges, ignoring case or comparing bytes, and
 * then cut the original text at them. Numbers are read and written with from_chars and to_chars,
 * which ignore the locale, and Format lays rounded digits into a pattern.
 */
#include "platform/fw/values/Text.h"

#include <QChar>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "platform/fw/values/Numbers.h"
#include "platform/fw/values/Utf8.h"

namespace fw {

namespace {

using utf8::AppendUTF8;
using utf8::DecodeAt;
using utf8::IsStray;
using utf8::kStrayByte;

// Forward iteration over the characters of a text.
struct Cursor {
    // Points into the buffer of s, so the string must outlive the cursor and stay unchanged while
    // it is in use.
    explicit Cursor(const std::string& s)
        : begin(reinterpret_cast<const unsigned char*>(s.data())), p(begin), end(begin + s.size())
    {}
    bool AtEnd() const { return p >= end; }
    // Reads the next character and advances.
    char32_t Next()
    {
        char32_t c;
        p += DecodeAt(p, end, c);
        return c;
    }
    size_t Offset() const { return static_cast<size_t>(p - begin); }
    const unsigned char* begin;
    const unsigned char* p;
    const unsigned char* end;
};

// Folds one code point to one code point, so a folded text has as many characters as its source
// and indexes carry over. Sharp s therefore does not match "ss".
inline char32_t Fold(char32_t c)
{
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    // Stray values are not Unicode characters, so they must not reach QChar; each one matches only
    // itself.
    if (IsStray(c)) return c;
    return QChar::toCaseFolded(c);
}

// When this holds, byte offsets and character indexes are the same, which is what the fast paths
// rely on.
bool IsAscii(const std::string& s)
{
    for (unsigned char b : s)
        if (b >= 0x80) return false;
    return true;
}

// Byte offset where character `index` (0-based) starts; s.size() when past the end.
size_t ByteOffsetOfChar(const std::string& s, int64_t index)
{
    if (index <= 0) return 0;
    Cursor c(s);
    for (int64_t i = 0; i < index && !c.AtEnd(); ++i) c.Next();
    return c.Offset();
}

// The characters of a text, case-folded, with the byte offset of each (plus one entry for
// the end, so offsets[i + 1] is where character i ends).
struct FoldedText {
    std::vector<char32_t> chars;
    std::vector<size_t> offsets;
};

FoldedText FoldText(const std::string& s)
{
    FoldedText f;
    // A character takes at least one byte, so the byte count is an upper limit for both vectors.
    f.chars.reserve(s.size());
    f.offsets.reserve(s.size() + 1);
    Cursor c(s);
    while (!c.AtEnd()) {
        f.offsets.push_back(c.Offset());
        f.chars.push_back(Fold(c.Next()));
    }
    f.offsets.push_back(s.size());
    return f;
}

// First case-insensitive match of `find` in `text` at or after character `fromChar`;
// the character index, or -1.
int64_t FindFolded(const FoldedText& text, const FoldedText& find, int64_t fromChar)
{
    const int64_t n = static_cast<int64_t>(text.chars.size());
    const int64_t m = static_cast<int64_t>(find.chars.size());
    // An empty search text finds nothing, and find.chars[0] below needs at least one character.
    if (m == 0) return -1;
    for (int64_t i = std::max<int64_t>(fromChar, 0); i + m <= n; ++i) {
        if (text.chars[static_cast<size_t>(i)] != find.chars[0]) continue;
        if (std::equal(find.chars.begin(), find.chars.end(), text.chars.begin() + i)) return i;
    }
    return -1;
}

// A case-insensitive match in bytes: [start, end) in the searched text.
struct Match {
    size_t start;
    size_t end;
};

// Finds every case-insensitive occurrence of `find` in `s`, left to right, not
// overlapping; stops after `limit` matches (limit < 0: all).
std::vector<Match> FindAllCI(const std::string& s, const std::string& find, int64_t limit)
{
    std::vector<Match> out;
    if (find.empty() || s.empty()) return out;
    // With ASCII on both sides the match can be made on bytes, without building the folded
    // vectors. If only one side is ASCII this is not enough, since a Kelvin sign in the text has
    // to match "k".
    if (IsAscii(s) && IsAscii(find)) {
        const size_t m = find.size();
        std::string lf = find;
        for (auto& ch : lf) ch = static_cast<char>(Fold(static_cast<unsigned char>(ch)));
        size_t i = 0;
        while (i + m <= s.size() && (limit < 0 || static_cast<int64_t>(out.size()) < limit)) {
            bool hit = true;
            for (size_t k = 0; k < m; ++k) {
                if (static_cast<char>(Fold(static_cast<unsigned char>(s[i + k]))) != lf[k]) {
                    hit = false;
                    break;
                }
            }
            if (hit) {
                out.push_back({i, i + m});
                // Continuing after the match keeps matches from overlapping: "aa" in "aaa" gives
                // only {0, 2}.
                i += m;
            } else {
                ++i;
            }
        }
        return out;
    }
    const FoldedText t = FoldText(s);
    const FoldedText f = FoldText(find);
    int64_t from = 0;
    while (limit < 0 || static_cast<int64_t>(out.size()) < limit) {
        const int64_t at = FindFolded(t, f, from);
        if (at < 0) break;
        const size_t endChar = static_cast<size_t>(at) + f.chars.size();
        // The offsets lead back to the bytes of the unfolded text, as a match may differ in length
        // from `find`. With "k" sought in "a", Kelvin sign, "b", the match is character 1 and the
        // byte range is {1, 4}.
        out.push_back({t.offsets[static_cast<size_t>(at)], t.offsets[endChar]});
        from = static_cast<int64_t>(endChar);
    }
    return out;
}

std::vector<Match> FindAllB(const std::string& s, const std::string& find, int64_t limit)
{
    std::vector<Match> out;
    // An empty `find` would match at every position without moving `from` forward, so it counts as
    // no match.
    if (find.empty()) return out;
    size_t from = 0;
    while (limit < 0 || static_cast<int64_t>(out.size()) < limit) {
        const size_t at = s.find(find, from);
        if (at == std::string::npos) break;
        out.push_back({at, at + find.size()});
        from = at + find.size();
    }
    return out;
}

std::string ReplaceMatches(const std::string& s, const std::vector<Match>& matches, const std::string& replacement)
{
    // The matches must be in ascending order and must not overlap, or the unsigned m.start - pos
    // would wrap. Both finders deliver them that way.
    if (matches.empty()) return s;
    std::string out;
    out.reserve(s.size() + matches.size() * replacement.size());
    size_t pos = 0;
    for (const Match& m : matches) {
        out.append(s, pos, m.start - pos);
        out += replacement;
        pos = m.end;
    }
    out.append(s, pos, std::string::npos);
    return out;
}

// The fields between the matches; "" has none.
Array<std::string> FieldsBetween(const std::string& s, const std::vector<Match>& matches)
{
    Array<std::string> out;
    // For other texts n matches give n + 1 fields, empty ones included: "a,,b" gives "a", "", "b",
    // and "a," gives "a" and "".
    if (s.empty()) return out;
    size_t pos = 0;
    for (const Match& m : matches) {
        out.Append(s.substr(pos, m.start - pos));
        pos = m.end;
    }
    out.Append(s.substr(pos));
    return out;
}

// string::compare promises only the sign of its result, so this brings it to -1, 0 or 1.
int32_t Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

bool IsWhite(char32_t c)
{
    if (c < 0x80) return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    if (IsStray(c)) return false;
    // Also true for Unicode spaces such as the no-break space, so the trim functions remove those
    // too.
    return QChar::isSpace(c);
}

template <class Map>
std::string MapChars(const std::string& s, Map map)
{
    // Calls `map` once per character from left to right, an order Titlecase depends on. The result
    // can be longer or shorter in bytes than s.
    std::string out;
    out.reserve(s.size());
    Cursor c(s);
    while (!c.AtEnd()) AppendUTF8(out, map(c.Next()));
    return out;
}

}   // namespace

// ---- Lengths and pieces ----------------------------------------------------------

int64_t Len(const std::string& s)
{
    int64_t n = 0;
    Cursor c(s);
    while (!c.AtEnd()) {
        // An ASCII byte is a whole character, so it can be stepped over without decoding.
        if (*c.p < 0x80) {
            ++c.p;
        } else {
            c.Next();
        }
        ++n;
    }
    return n;
}

std::string Mid(const std::string& s, int64_t start)
{
    // A start below 1 counts as 1. Past the end the offset is s.size(), for which substr gives ""
    // and does not throw.
    const size_t from = ByteOffsetOfChar(s, std::max<int64_t>(start, 1) - 1);
    return s.substr(from);
}

std::string Mid(const std::string& s, int64_t start, int64_t length)
{
    if (length <= 0) return {};
    const size_t from = ByteOffsetOfChar(s, std::max<int64_t>(start, 1) - 1);
    if (from >= s.size()) return {};
    Cursor c(s);
    // Moves only p and leaves `begin`, so Offset still counts from the start of s. Mid("héllo", 2,
    // 2) starts at byte 1, reads two characters up to byte 4 and returns the three bytes of "él".
    c.p += from;
    for (int64_t i = 0; i < length && !c.AtEnd(); ++i) c.Next();
    return s.substr(from, c.Offset() - from);
}

std::string MidB(const std::string& s, int64_t start)
{
    const int64_t from = std::max<int64_t>(start, 1) - 1;
    // substr throws when the position is past the end, so such starts are answered here.
    if (from >= LenB(s)) return {};
    return s.substr(static_cast<size_t>(from));
}

std::string MidB(const std::string& s, int64_t start, int64_t length)
{
    if (length <= 0) return {};
    const int64_t from = std::max<int64_t>(start, 1) - 1;
    if (from >= LenB(s)) return {};
    // Limiting the length to what is left avoids adding from and length, which could overflow for
    // a huge length.
    return s.substr(static_cast<size_t>(from), static_cast<size_t>(std::min<int64_t>(length, LenB(s) - from)));
}

std::string Left(const std::string& s, int64_t count)
{
    if (count <= 0) return {};
    // A count beyond the text gives all of it, because the offset stops at s.size().
    return s.substr(0, ByteOffsetOfChar(s, count));
}

std::string Right(const std::string& s, int64_t count)
{
    if (count <= 0) return {};
    // Characters vary in width, so the text is walked twice: once to count, once to skip. For
    // Right("héllo", 2) the count is 5, and skipping 3 characters lands on byte 4, leaving "lo".
    const int64_t len = Len(s);
    if (count >= len) return s;
    return s.substr(ByteOffsetOfChar(s, len - count));
}

std::string LeftB(const std::string& s, int64_t count)
{
    if (count <= 0) return {};
    return s.substr(0, static_cast<size_t>(std::min<int64_t>(count, LenB(s))));
}

std::string RightB(const std::string& s, int64_t count)
{
    if (count <= 0) return {};
    if (count >= LenB(s)) return s;
    return s.substr(s.size() - static_cast<size_t>(count));
}

// ---- Searching and comparing -------------------------------------------------------

int64_t InStr(const std::string& s, const std::string& find) { return InStr(1, s, find); }

int64_t InStr(int64_t start, const std::string& s, const std::string& find)
{
    // 0 means not found, as real positions start at 1; an empty search text is also not found.
    if (find.empty() || s.empty()) return 0;
    const int64_t from = std::max<int64_t>(start, 1) - 1;
    if (IsAscii(s) && IsAscii(find)) {
        if (from >= LenB(s)) return 0;
        const std::string tail = s.substr(static_cast<size_t>(from));
        const auto hits = FindAllCI(tail, find, 1);
        // hits[0].start counts from the start of the tail, so the skipped part is added back, plus
        // 1 for the 1-based result. InStr(3, "abcABC", "b") searches "cABC", hits at 2 and returns
        // 2 + 2 + 1 = 5.
        return hits.empty() ? 0 : static_cast<int64_t>(hits[0].start) + from + 1;
    }
    const FoldedText t = FoldText(s);
    const FoldedText f = FoldText(find);
    const int64_t at = FindFolded(t, f, from);
    return at < 0 ? 0 : at + 1;
}

int64_t InStrB(const std::string& s, const std::string& find) { return InStrB(1, s, find); }

int64_t InStrB(int64_t start, const std::string& s, const std::string& find)
{
    // Compares exact bytes, so case matters here, unlike in InStr.
    if (find.empty()) return 0;
    const int64_t from = std::max<int64_t>(start, 1) - 1;
    if (from >= LenB(s)) return 0;
    const size_t at = s.find(find, static_cast<size_t>(from));
    return at == std::string::npos ? 0 : static_cast<int64_t>(at) + 1;
}

int32_t CompareCI(const std::string& a, const std::string& b)
{
    // Orders by folded code point, not by the rules of a language. FoldedKey must fold in the same
    // way, or SortNames would order names differently from this comparison.
    Cursor ca(a), cb(b);
    while (!ca.AtEnd() && !cb.AtEnd()) {
        if (*ca.p < 0x80 && *cb.p < 0x80) {
            // ASCII on both sides: the common case in file names.
            unsigned char x = *ca.p++, y = *cb.p++;
            if (x >= 'A' && x <= 'Z') x += 32;
            if (y >= 'A' && y <= 'Z') y += 32;
            if (x != y) return x < y ? -1 : 1;
            continue;
        }
        const char32_t x = Fold(ca.Next());
        const char32_t y = Fold(cb.Next());
        if (x != y) return x < y ? -1 : 1;
    }
    if (ca.AtEnd() && cb.AtEnd()) return 0;
    // One text is the beginning of the other, and the shorter one comes first.
    return ca.AtEnd() ? -1 : 1;
}

bool EqualsCI(const std::string& a, const std::string& b) { return CompareCI(a, b) == 0; }

// Writes each folded character in the UTF-8 byte pattern, stray bytes included (as the
// four-byte pattern of their code points past 0x10FFFF): that pattern keeps the order
// of the code points, which is the order CompareCI uses.
std::string FoldedKey(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    Cursor c(s);
    while (!c.AtEnd()) {
        if (*c.p < 0x80) {
            const unsigned char x = *c.p++;
            out.push_back(static_cast<char>((x >= 'A' && x <= 'Z') ? x + 32 : x));
            continue;
        }
        const char32_t f = Fold(c.Next());
        if (f < 0x80) {   // the Kelvin sign folds to k
            out.push_back(static_cast<char>(f));
            continue;
        }
        if (f < 0x800) {
            // Example: É folds to é, U+00E9, whose lead byte is 0xC0 | 3 = 0xC3 and whose last
            // byte is 0x80 | 0x29 = 0xA9.
            out.push_back(static_cast<char>(0xC0 | (f >> 6)));
        } else {
            if (f < 0x10000) {
                out.push_back(static_cast<char>(0xE0 | (f >> 12)));
            } else {
                out.push_back(static_cast<char>(0xF0 | (f >> 18)));
                out.push_back(static_cast<char>(0x80 | ((f >> 12) & 0x3F)));
            }
            // Shared by the three-byte and four-byte patterns, which differ only in what was
            // written before it.
            out.push_back(static_cast<char>(0x80 | ((f >> 6) & 0x3F)));
        }
        out.push_back(static_cast<char>(0x80 | (f & 0x3F)));
    }
    return out;
}

void SortNames(std::vector<std::string>& names)
{
    // Each name is folded once up front instead of at every comparison. The index leads from a key
    // back to its name after sorting.
    std::vector<std::pair<std::string, size_t>> keys(names.size());
    for (size_t i = 0; i < names.size(); ++i) keys[i] = {FoldedKey(names[i]), i};
    std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        // Names equal but for case are ordered by their bytes, so the result does not depend on
        // the input order: "b", "A", "a" becomes "A", "a", "b".
        return a.first != b.first ? a.first < b.first : names[a.second] < names[b.second];
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    // Names may be moved out only now, since the comparison above still reads them during the
    // sort.
    for (const auto& k : keys) sorted.push_back(std::move(names[k.second]));
    names = std::move(sorted);
}

int32_t StrComp(const std::string& a, const std::string& b, int32_t mode)
{
    // Mode 0 compares bytes, so case counts; any other mode ignores case.
    if (mode == 0) return Sign(a.compare(b));
    return CompareCI(a, b);
}

// ---- Case and white space ----------------------------------------------------------

std::string Uppercase(const std::string& s)
{
    // Maps one character to one character, so a letter whose uppercase form is two letters, such
    // as sharp s, stays as it is.
    return MapChars(s, [](char32_t c) -> char32_t {
        if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
        return IsStray(c) ? c : QChar::toUpper(c);
    });
}

std::string Lowercase(const std::string& s)
{
    return MapChars(s, [](char32_t c) -> char32_t {
        if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
        return IsStray(c) ? c : QChar::toLower(c);
    });
}

std::string Titlecase(const std::string& s)
{
    // Carries over from one character to the next: true at the start and after a character that
    // cannot be part of a word.
    bool wordStart = true;
    return MapChars(s, [&wordStart](char32_t c) -> char32_t {
        if (IsStray(c)) {
            // A stray byte counts as the inside of a word, so a letter right after it is not
            // capitalised.
            wordStart = false;
            return c;
        }
        // Both apostrophes belong to the word, so "don't" becomes "Don't" and not "Don'T". Digits
        // do too, which keeps the "r" of "3rd" small.
        const bool partOfWord = QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == '\'' || c == 0x2019;
        const char32_t mapped = !partOfWord ? c : (wordStart ? QChar::toTitleCase(c) : QChar::toLower(c));
        wordStart = !partOfWord;
        return mapped;
    });
}

std::string LTrim(const std::string& s)
{
    Cursor c(s);
    size_t keep = 0;
    while (!c.AtEnd()) {
        // Taken before the read, so it is the start of the character being tested. A text of white
        // space alone runs out of the loop and gives "".
        keep = c.Offset();
        if (!IsWhite(c.Next())) return s.substr(keep);
    }
    return {};
}

std::string RTrim(const std::string& s)
{
    Cursor c(s);
    size_t end = 0;
    while (!c.AtEnd()) {
        const char32_t ch = c.Next();
        // Characters can only be read forwards, so the whole text is scanned and `end` is left
        // just after the last character that is not white space. Inner spaces are kept.
        if (!IsWhite(ch)) end = c.Offset();
    }
    return s.substr(0, end);
}

std::string Trim(const std::string& s) { return LTrim(RTrim(s)); }

// ---- Fields, replacing, splitting ----------------------------------------------------

int64_t CountFields(const std::string& s, const std::string& sep)
{
    if (s.empty()) return 0;
    if (sep.empty()) return 1;
    // One more than the separators, so "a,b," has 3 fields, the last of them empty. Split gives
    // the same number for a separator that is not empty.
    return static_cast<int64_t>(FindAllCI(s, sep, -1).size()) + 1;
}

std::string NthField(const std::string& s, const std::string& sep, int64_t n)
{
    if (n < 1 || s.empty()) return {};
    if (sep.empty()) return n == 1 ? s : std::string();
    // Field n ends at separator n, so the search can stop there.
    const auto matches = FindAllCI(s, sep, n);
    // Field n exists only if at least n - 1 separators come before it.
    if (static_cast<int64_t>(matches.size()) < n - 1) return {};
    const size_t from = n == 1 ? 0 : matches[static_cast<size_t>(n - 2)].end;
    // In "a,b,c" the matches are {1, 2} and {3, 4}. Field 2 runs from 2 to 3 and gives "b"; field
    // 3 has no closing match, so it runs from 4 to the end and gives "c".
    const size_t to = static_cast<int64_t>(matches.size()) >= n ? matches[static_cast<size_t>(n - 1)].start : s.size();
    return s.substr(from, to - from);
}

int64_t CountFieldsB(const std::string& s, const std::string& sep)
{
    if (s.empty()) return 0;
    if (sep.empty()) return 1;
    return static_cast<int64_t>(FindAllB(s, sep, -1).size()) + 1;
}

std::string NthFieldB(const std::string& s, const std::string& sep, int64_t n)
{
    if (n < 1 || s.empty()) return {};
    if (sep.empty()) return n == 1 ? s : std::string();
    const auto matches = FindAllB(s, sep, n);
    if (static_cast<int64_t>(matches.size()) < n - 1) return {};
    // Works like NthField from here on, but the separators were matched byte for byte, so "x" does
    // not split at "X".
    const size_t from = n == 1 ? 0 : matches[static_cast<size_t>(n - 2)].end;
    const size_t to = static_cast<int64_t>(matches.size()) >= n ? matches[static_cast<size_t>(n - 1)].start : s.size();
    return s.substr(from, to - from);
}

std::string Replace(const std::string& s, const std::string& find, const std::string& replacement)
{
    // An empty `find` yields no matches, so the text comes back unchanged; this holds for all four
    // replace functions.
    return ReplaceMatches(s, FindAllCI(s, find, 1), replacement);
}

std::string ReplaceAll(const std::string& s, const std::string& find, const std::string& replacement)
{
    // The matches are found before anything is replaced, so a replacement that contains `find` is
    // not searched again.
    return ReplaceMatches(s, FindAllCI(s, find, -1), replacement);
}

std::string ReplaceB(const std::string& s, const std::string& find, const std::string& replacement)
{
    return ReplaceMatches(s, FindAllB(s, find, 1), replacement);
}

std::string ReplaceAllB(const std::string& s, const std::string& find, const std::string& replacement)
{
    return ReplaceMatches(s, FindAllB(s, find, -1), replacement);
}

std::string ReplaceLineEndings(const std::string& s, const std::string& eol)
{
    std::string out;
    out.reserve(s.size());
    // Going by bytes is enough, since CR and LF never occur inside a multi-byte UTF-8 character.
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\r') {
            out += eol;
            // Skips the LF of a CR LF pair, which would otherwise produce two line endings.
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += eol;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

Array<std::string> Split(const std::string& s, const std::string& sep)
{
    // An empty separator splits into single characters, whereas CountFields and NthField treat the
    // text as one field.
    if (sep.empty()) {
        Array<std::string> out;
        Cursor c(s);
        while (!c.AtEnd()) {
            const size_t from = c.Offset();
            c.Next();
            out.Append(s.substr(from, c.Offset() - from));
        }
        return out;
    }
    return FieldsBetween(s, FindAllCI(s, sep, -1));
}

Array<std::string> SplitB(const std::string& s, const std::string& sep)
{
    if (sep.empty()) {
        Array<std::string> out;
        // Cuts a multi-byte character into its separate bytes, so a piece need not be valid UTF-8
        // by itself.
        for (char c : s) out.Append(std::string(1, c));
        return out;
    }
    return FieldsBetween(s, FindAllB(s, sep, -1));
}

std::string Join(const Array<std::string>& parts, const std::string& sep)
{
    std::string out;
    // A flag is needed because `out` can still be empty after the first part: "" and "a" joined
    // with "," must give ",a".
    bool first = true;
    for (const auto& p : parts) {
        if (!first) out += sep;
        out += p;
        first = false;
    }
    return out;
}

// ---- Characters ------------------------------------------------------------------

int32_t Asc(const std::string& s)
{
    if (s.empty()) return 0;
    Cursor c(s);
    const char32_t ch = c.Next();
    // A stray byte is reported as its plain byte value, without the offset that marks it as stray.
    return static_cast<int32_t>(IsStray(ch) ? ch - kStrayByte : ch);
}

// The cast to unsigned char keeps bytes from 0x80 up in 128..255 instead of turning negative.
int32_t AscB(const std::string& s) { return s.empty() ? 0 : static_cast<unsigned char>(s[0]); }

std::string Chr(int64_t codePoint)
{
    // Surrogates and values outside 0..0x10FFFF are not characters and have no valid UTF-8 form,
    // so they give "".
    if (codePoint < 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return {};
    std::string out;
    AppendUTF8(out, static_cast<char32_t>(codePoint));
    return out;
}

// Only the low 8 bits count, so 256 gives byte 0 and -1 gives byte 255.
std::string ChrB(int32_t byte) { return std::string(1, static_cast<char>(byte & 0xFF)); }

bool IsValidUTF8(const std::string& s)
{
    Cursor c(s);
    while (!c.AtEnd())
        if (IsStray(c.Next())) return false;
    return true;
}

size_t CharBytesAt(const std::string& s, size_t pos)
{
    // `pos` is a 0-based byte offset that must lie inside s, at the start of a character if the
    // result is to be that character's length.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    char32_t cp = 0;
    return utf8::DecodeAt(p + pos, p + s.size(), cp);
}

// ---- Numbers as text -------------------------------------------------------------

namespace detail {

std::string RadixDigits(uint64_t v, unsigned bitsPerDigit)
{
    static const char kDigits[] = "0123456789ABCDEF";
    // bitsPerDigit may be 1 to 4, as kDigits has 16 entries: 1 for binary, 3 for octal, 4 for
    // hexadecimal. The 64 places of `buf` hold the longest case, 64 binary digits.
    const uint64_t mask = (uint64_t{1} << bitsPerDigit) - 1;
    char buf[64];
    int n = 0;
    // Runs at least once, so 0 gives "0". Digits come out lowest first: 0x2F yields F, then 2, and
    // the reversal makes it "2F".
    do {
        buf[n++] = kDigits[v & mask];
        v >>= bitsPerDigit;
    } while (v != 0);
    std::reverse(buf, buf + n);
    return std::string(buf, static_cast<size_t>(n));
}

std::string IntegerText(int64_t v)
{
    // The longest value, the minimum of int64_t, takes 20 characters with its sign, so to_chars
    // cannot run out of room. It writes no terminating zero, hence the string is built up to
    // r.ptr.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string UnsignedText(uint64_t v)
{
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}   // namespace detail

// Drops the fraction first, so 255.9 is written like 255.
std::string Hex(double v) { return Hex(ToInt64(v)); }

std::string Str(double v)
{
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
    // Whole numbers below 1e15 are written out in full, and the size check also makes the cast
    // safe from overflow. Everything else gets 7 significant digits: 3.14159265 gives "3.141593"
    // and 1e15 gives "1e+15".
    if (v == std::trunc(v) && std::fabs(v) < 1e15) return detail::IntegerText(static_cast<int64_t>(v));
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
    std::string text(buf, r.ptr);
    // Exponents without leading zeros: "1e-05" becomes "1e-5".
    const size_t e = text.find('e');
    // to_chars puts a sign after the "e", so the digits start at e + 2. The loop leaves at least
    // one of them.
    if (e != std::string::npos && e + 2 < text.size()) {
        size_t digits = e + 2;
        while (digits + 1 < text.size() && text[digits] == '0') text.erase(digits, 1);
    }
    return text;
}

std::string CStr(double v) { return Str(v); }

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

double ReadRadix(const std::string& s, size_t i, unsigned radix)
{
    // Unsigned, so &hFFFFFFFFFFFFFFFF is a large positive number and not -1. Reading ends at the
    // first character that is no digit of the radix; with no digits the result is 0.
    uint64_t v = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        unsigned d;
        if (IsDigit(c)) d = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else break;
        if (d >= radix) break;
        v = v * radix + d;
    }
    return static_cast<double>(v);
}

double ReadNumber(const std::string& s, bool allowGrouping)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i + 1 < s.size() && s[i] == '&') {
        // Setting bit 0x20 turns an uppercase ASCII letter into lowercase, so "&H" and "&h" both
        // work.
        const char k = static_cast<char>(s[i + 1] | 0x20);
        if (k == 'h') return ReadRadix(s, i + 2, 16);
        if (k == 'o') return ReadRadix(s, i + 2, 8);
        if (k == 'b') return ReadRadix(s, i + 2, 2);
        return 0;
    }
    // Collects a cleaned copy for from_chars, which accepts neither a leading "+" nor grouping
    // commas.
    std::string num;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') num.push_back('-');
        ++i;
    }
    bool anyDigit = false;
    // A comma is skipped only after the first digit. With grouping "1,234.5" reads as 1234.5;
    // without it reading stops at the comma and gives 1.
    while (i < s.size() && (IsDigit(s[i]) || (allowGrouping && s[i] == ',' && anyDigit))) {
        if (s[i] != ',') {
            num.push_back(s[i]);
            anyDigit = true;
        }
        ++i;
    }
    if (i < s.size() && s[i] == '.') {
        num.push_back('.');
        ++i;
        while (i < s.size() && IsDigit(s[i])) {
            num.push_back(s[i++]);
            anyDigit = true;
        }
    }
    // Covers "", "-", "." and words such as "inf", which from_chars would otherwise accept as a
    // number.
    if (!anyDigit) return 0;
    bool negativeExponent = false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            negativeExponent = s[j] == '-';
            exp.push_back(s[j++]);
        }
        // The exponent is taken over only if it has a digit, so "2em" still reads as 2.
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j])) exp.push_back(s[j++]);
            num += exp;
        }
    }
    double v = 0;
    const auto r = std::from_chars(num.data(), num.data() + num.size(), v);
    // from_chars uses this one code for too large and too small and leaves v untouched, so the
    // sign of the exponent picks the result: 1e400 gives infinity, 1e-400 gives 0.
    if (r.ec == std::errc::result_out_of_range) {
        const bool negative = num[0] == '-';
        if (negativeExponent) return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (r.ec != std::errc()) return 0;
    return v;
}

}   // namespace

double Val(const std::string& s) { return ReadNumber(s, false); }

double CDbl(const std::string& s) { return ReadNumber(s, true); }

// ---- Format ----------------------------------------------------------------------

namespace {

// Splits a pattern at ";" that is not escaped with "\".
std::vector<std::string> FormatSections(const std::string& pattern)
{
    // Starts with one empty section, so back() is valid at once and an empty pattern still has a
    // section 0.
    std::vector<std::string> out(1);
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\' && i + 1 < pattern.size()) {
            // The backslash is kept, because FormatSection reads the escapes again.
            out.back().push_back(c);
            out.back().push_back(pattern[++i]);
        } else if (c == ';') {
            out.emplace_back();
        } else {
            out.back().push_back(c);
        }
    }
    return out;
}

bool IsPlaceholder(char c) { return c == '#' || c == '0'; }

std::string FormatSection(double value, const std::string& pat, bool negative, bool autoMinus)
{
    // Where the integer part of the pattern ends: at the first unescaped ".".
    size_t point = std::string::npos;
    // This first pass only gathers what must be known before rounding: the number of decimals, the
    // least number of integer digits, and whether to scale or group.
    bool percent = false, grouping = false;
    int minInt = 0, fracDigits = 0;
    for (size_t i = 0; i < pat.size(); ++i) {
        const char c = pat[i];
        if (c == '\\') {
            // Steps over the escaped character, so "\%" prints a percent sign without multiplying
            // by 100.
            ++i;
            continue;
        }
        if (c == '.' && point == std::string::npos) point = i;
        else if (c == '%') percent = true;
        else if (c == ',' && point == std::string::npos) grouping = true;
        else if (IsPlaceholder(c)) {
            if (point == std::string::npos) minInt += c == '0' ? 1 : 0;
            else ++fracDigits;
        }
    }
    // Digits are made from the absolute value; the sign travels separately in `negative` so that
    // the pattern can place it.
    double v = std::fabs(value);
    if (percent) v *= 100;

    // The largest double has 309 integer digits, which leaves room for the point and 90 decimals.
    char buf[400];
    // Rounds once, before any digit is placed, so a carry reaches the integer part: 9.996 with
    // "0.00" becomes "10.00".
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, fracDigits);
    std::string digits = r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
    const size_t dot = digits.find('.');
    std::string intDigits = digits.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : digits.substr(dot + 1);
    // A lone zero is dropped and comes back only through "0" placeholders: 0.5 gives ".5" with
    // "#.0" and "0.5" with "0.0".
    if (intDigits == "0") intDigits.clear();
    while (static_cast<int>(intDigits.size()) < minInt) intDigits.insert(intDigits.begin(), '0');
    if (negative && intDigits.find_first_not_of('0') == std::string::npos &&
        frac.find_first_not_of('0') == std::string::npos)
        negative = false;   // rounded to zero: no sign

    // Integer part, right to left: each placeholder takes the next digit; the leftmost one
    // takes all digits that remain. Literals stay where they are.
    const std::string intPat = pat.substr(0, point);
    // Tokenise so escapes are read left to right, then emit right to left.
    struct Tok {
        char c;
        bool literal;
    };
    std::vector<Tok> toks;
    for (size_t i = 0; i < intPat.size(); ++i) {
        if (intPat[i] == '\\' && i + 1 < intPat.size()) toks.push_back({intPat[++i], true});
        else toks.push_back({intPat[i], false});
    }
    // Stays npos when the integer part has no placeholder; then the loop below places no digits
    // and they are added after it.
    size_t leftmostTok = std::string::npos;
    for (size_t k = 0; k < toks.size(); ++k) {
        if (!toks[k].literal && IsPlaceholder(toks[k].c)) {
            leftmostTok = k;
            break;
        }
    }
    bool signWritten = false;
    auto signText = [&](char c) -> std::string {
        // Set even if no sign appears, since the pattern has then decided about it and no
        // automatic minus may follow. With "+0" 5 gives "+5"; with "-0" it gives "5".
        signWritten = true;
        if (c == '+') return negative ? "-" : "+";
        return negative ? "-" : "";
    };

    std::string intOut;   // built reversed
    size_t used = 0;      // digits placed so far (for grouping)
    auto putDigit = [&](char d) {
        // The output is reversed, so the comma is pushed before the digit to its left. For 1234 it
        // grows as 4, 3, 2, comma, 1, which reads "1,234" once turned round.
        if (grouping && used > 0 && used % 3 == 0) intOut.push_back(',');
        intOut.push_back(d);
        ++used;
    };
    size_t remaining = intDigits.size();
    for (size_t k = toks.size(); k-- > 0;) {
        const Tok& t = toks[k];
        if (!t.literal && IsPlaceholder(t.c)) {
            // Lets a short pattern show a long number: 1234 with "#0" puts 4 at the "0" and the
            // other three digits at the "#".
            if (k == leftmostTok) {
                while (remaining > 0) putDigit(intDigits[--remaining]);
            } else if (remaining > 0) {
                putDigit(intDigits[--remaining]);
            }
        } else if (!t.literal && t.c == ',') {
            // grouping marker only
        } else if (!t.literal && (t.c == '-' || t.c == '+')) {
            const std::string sgn = signText(t.c);
            intOut.append(sgn.rbegin(), sgn.rend());
        } else {
            // Literals keep their place between the digits: 5551234 with "###\-####" gives
            // "555-1234".
            intOut.push_back(t.c);
        }
    }
    std::reverse(intOut.begin(), intOut.end());
    if (remaining > 0) {
        // A pattern without integer placeholders still shows the integer part, before the point.
        std::string lead;
        for (size_t i = 0; i < remaining; ++i) {
            // This part is built left to right, so a comma goes wherever a multiple of three
            // digits is still to come: 1234567 gets them before the 2 and the 5.
            if (grouping && i > 0 && (remaining - i) % 3 == 0) lead.push_back(',');
            lead.push_back(intDigits[i]);
        }
        intOut += lead;
    }

    std::string out = intOut;
    if (point != std::string::npos) {
        // Fraction part, left to right: "#" digits are dropped when they and all that
        // follow are zero.
        std::string fracOut;
        size_t fi = 0;
        const size_t lastNonZero = frac.find_last_not_of('0');
        bool anyFracDigit = false;
        // Holds literals until it is known whether another digit follows; they go out before that
        // digit or else at the very end.
        std::string tail;
        for (size_t i = point + 1; i < pat.size(); ++i) {
            const char c = pat[i];
            if (c == '\\' && i + 1 < pat.size()) {
                tail.push_back(pat[++i]);
                continue;
            }
            if (IsPlaceholder(c)) {
                // For 1.5 with "0.0##" the decimals are "500" and lastNonZero is 0, so the "0"
                // shows the 5 and both "#" show nothing. A zero before the last non-zero digit is
                // kept: 1.05 with "0.##" stays "1.05".
                const bool needed = c == '0' || (lastNonZero != std::string::npos && fi <= lastNonZero);
                if (needed && fi < frac.size()) {
                    fracOut += tail;
                    tail.clear();
                    fracOut.push_back(frac[fi]);
                    anyFracDigit = true;
                }
                ++fi;
            } else if (c == '-' || c == '+') {
                tail += signText(c);
            } else if (c == ',') {
                // no grouping after the point
            } else {
                tail.push_back(c);
            }
        }
        // The point is written only with a digit behind it, so 3 with "0.##" gives "3" and 0.5
        // with "0.##%" gives "50%".
        if (anyFracDigit) out += ".";
        out += fracOut;
        out += tail;
    }
    // The minus goes before everything, literals included: -5 with "$0" gives "-$5".
    if (negative && autoMinus && !signWritten) out.insert(out.begin(), '-');
    return out;
}

}   // namespace

std::string Format(double number, const std::string& pattern)
{
    // Handled first because neither has digits to lay into a pattern.
    if (std::isnan(number)) return "NAN";
    if (std::isinf(number)) return number < 0 ? "-INF" : "INF";
    const auto sections = FormatSections(pattern);
    // Sections stand for positive, negative and zero. Zero falls back to the first section when
    // there are fewer than three.
    if (number == 0 && sections.size() >= 3) return FormatSection(0, sections[2], false, false);
    // A section of its own for negatives gets no automatic minus, so -5 with "0;(0)" gives "(5)".
    if (number < 0 && sections.size() >= 2) return FormatSection(number, sections[1], true, false);
    return FormatSection(number, sections[0], number < 0, true);
}

}   // namespace fw
