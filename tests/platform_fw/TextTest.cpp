/*
 * Pins down the text functions with tables of inputs and expected results. Strings are UTF-8
 * bytes; the plain functions count characters and, where they search, ignore case, while the forms
 * ending in B work on bytes and match exactly. Positions and field numbers start at 1, and 0 or an
 * empty string stands for "not there". Bytes that are not valid UTF-8 count as one character each
 * and have to come through unchanged, which the last test checks across many of the functions
 * together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/fw/values/Text.h"

using namespace fw;

namespace {

// "é" is two bytes, "日" and "本" three, the emoji four.
const std::string kE = "\xC3\xA9";
const std::string kEUpper = "\xC3\x89";
const std::string kNi = "\xE6\x97\xA5";
const std::string kHon = "\xE6\x9C\xAC";
const std::string kSmile = "\xF0\x9F\x98\x80";

}   // namespace

// A character is a whole code point, not a UTF-16 unit: "a", the emoji and "b" are 3 characters in
// 1 + 4 + 1 = 6 bytes. Bytes that form no valid sequence count singly, so for them both lengths
// agree.
TEST(TextLength, CountsCharactersNotBytes)
{
    struct Case {
        std::string s;
        int64_t chars;
        int64_t bytes;
    } cases[] = {
        {"", 0, 0},
        {"abc", 3, 3},
        {"caf" + kE, 4, 5},
        {kNi + kHon, 2, 6},
        {"a" + kSmile + "b", 3, 6},
        {"a\xFF"
         "b",
         3, 3},                   // a stray byte is one character
        {"\xE6\x97", 2, 2},       // a cut-off sequence: each byte on its own
        {"\xC0\xAF", 2, 2},       // overlong form of "/"
        {"\xED\xA0\x80", 3, 3},   // an encoded surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Len(c.s), c.chars) << c.s;
        EXPECT_EQ(LenB(c.s), c.bytes) << c.s;
    }
}

TEST(TextPieces, MidLeftRightAreOneBasedAndClamp)
{
    // The byte positions used further down: "a" is byte 1, "é" bytes 2 to 3, "日" 4 to 6, the emoji
    // 7 to 10 and "z" 11.
    const std::string s = "a" + kE + kNi + kSmile + "z";   // 5 characters
    struct Case {
        int64_t start;
        int64_t length;
        std::string expected;
    } mids[] = {
        {1, 1, "a"},      {2, 2, kE + kNi}, {4, 1, kSmile}, {4, 100, kSmile + "z"},
        {0, 2, "a" + kE},                                 // a start below 1 counts as 1
        {-5, 1, "a"},     {5, 1, "z"},      {6, 1, ""},   // start past the end
        {100, 3, ""},     {2, 0, ""},       {2, -1, ""},
    };
    // A start below 1 moves to 1 without shortening the length: start 0 with length 2 still gives
    // two characters. A length of zero or less gives an empty string, and one that is too long
    // stops at the end.
    for (const auto& c : mids) EXPECT_EQ(Mid(s, c.start, c.length), c.expected) << c.start << "," << c.length;
    // Without a length, the rest of the string is returned.
    EXPECT_EQ(Mid(s, 3), kNi + kSmile + "z");
    EXPECT_EQ(Mid(s, 6), "");
    EXPECT_EQ(Mid("", 1), "");

    EXPECT_EQ(Left(s, 2), "a" + kE);
    EXPECT_EQ(Left(s, 0), "");
    EXPECT_EQ(Left(s, -1), "");
    EXPECT_EQ(Left(s, 99), s);
    EXPECT_EQ(Right(s, 2), kSmile + "z");
    EXPECT_EQ(Right(s, 5), s);
    EXPECT_EQ(Right(s, 99), s);
    EXPECT_EQ(Right(s, 0), "");

    // The byte forms cut inside characters when asked to.
    EXPECT_EQ(MidB(s, 2, 2), kE);
    // Byte 3 is the second byte of "é", so the result alone is not valid UTF-8.
    EXPECT_EQ(MidB(s, 3, 1), "\xA9");
    EXPECT_EQ(MidB(s, 99), "");
    EXPECT_EQ(MidB(s, 0, 1), "a");
    // Three bytes hold only two characters here, "a" and the two bytes of "é".
    EXPECT_EQ(LeftB(s, 3), "a" + kE);
    EXPECT_EQ(RightB(s, 5), kSmile + "z");
    EXPECT_EQ(RightB(s, 99), s);
    EXPECT_EQ(LeftB(s, -2), "");
}

TEST(TextSearch, InStrIgnoresCaseAndCountsCharacters)
{
    // The start is itself searched, and the result counts from the beginning of the string, not
    // from the start: the second "o" of "Hello World" is at 8 whether the search begins at 6 or 8,
    // and 9 finds nothing. An empty search text is never found.
    struct Case {
        int64_t start;
        std::string s;
        std::string find;
        int64_t expected;
    } cases[] = {
        {1, "Hello World", "world", 7},
        {1, "Hello World", "O", 5},
        {6, "Hello World", "o", 8},
        {8, "Hello World", "o", 8},
        {9, "Hello World", "o", 0},
        {99, "Hello World", "o", 0},
        {0, "Hello", "h", 1},   // start below 1 counts as 1
        {1, "Hello", "", 0},
        {1, "", "a", 0},
        {1, "abc", "abcd", 0},
        {1, kNi + "x" + kE + "t" + kE, kEUpper + "T", 3},   // position in characters, case ignored beyond ASCII
        {4, kNi + "x" + kE + "t" + kE, kE, 5},
        {1, kSmile + "ab", "B", 3},
        {1,
         "\xFF"
         "abc",
         "C", 4},   // stray bytes count as characters
        {1,
         "STRA"
         "\xC3\x9F"
         "E",
         "stra"
         "\xC3\x9F",
         1},
    };
    for (const auto& c : cases) EXPECT_EQ(InStr(c.start, c.s, c.find), c.expected) << c.s << " / " << c.find;
    EXPECT_EQ(InStr("abcabc", "C"), 3);
}

TEST(TextSearch, InStrBIsBytewiseAndCaseSensitive)
{
    // The result is a byte position that also counts from the beginning: in "xét" the "t" is
    // character 3 but byte 4. In "abcabc" the "a" bytes are at 1 and 4, so a search from 5 gives
    // 0.
    struct Case {
        int64_t start;
        std::string s;
        std::string find;
        int64_t expected;
    } cases[] = {
        {1, "bin sbin", "sbin", 5}, {1, "Hello", "h", 0},  {1, "x" + kE + "t", "t", 4},   // a byte position: "é" is two bytes
        {5, "abcabc", "a", 0},      {4, "abcabc", "a", 4}, {1, "abc", "", 0},           {0, "abc", "a", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(InStrB(c.start, c.s, c.find), c.expected) << c.s << " / " << c.find;
}

// Mode 0 compares bytes and mode 1 ignores case. The results are exactly -1, 0 or 1, not just a
// sign.
TEST(TextCompare, StrCompModesAndCaseInsensitiveOrder)
{
    struct Case {
        std::string a;
        std::string b;
        int32_t binary;
        int32_t text;
    } cases[] = {
        {"abc", "abc", 0, 0},   {"abc", "ABC", 1, 0},   // "a" (97) is after "A" (65) in bytes
        {"abc", "abd", -1, -1}, {"abc", "ab", 1, 1},    {"", "a", -1, -1},
        {"", "", 0, 0},         {"fold", "FOLD", 1, 0}, {kE, kEUpper, 1, 0},
        {"a", kE, -1, -1},      {"\xFF", "\xFF", 0, 0}, {"x\xFF", "X\xFF", 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrComp(c.a, c.b, 0), c.binary) << c.a << " vs " << c.b;
        EXPECT_EQ(StrComp(c.a, c.b, 1), c.text) << c.a << " vs " << c.b;
        // Swapping the arguments has to flip the sign; an order without this property would break
        // sorting.
        EXPECT_EQ(StrComp(c.b, c.a, 1), -c.text) << c.b << " vs " << c.a;
        EXPECT_EQ(CompareCI(c.a, c.b), c.text);
        EXPECT_EQ(EqualsCI(c.a, c.b), c.text == 0);
    }

    // Sorting with the case-insensitive order keeps equal-but-for-case names together.
    std::vector<std::string> names = {"beta", "Alpha", "alpha2", "ALPHA", "Beta1"};
    // LessCI sees "Alpha" and "ALPHA" as equal, so it is the stable sort that keeps them in the
    // order given. "alpha2" follows them because the shorter text is a prefix of it.
    std::stable_sort(names.begin(), names.end(), LessCI());
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "ALPHA", "alpha2", "beta", "Beta1"}));
    // With this order a map treats names that differ only in case as one key, so "README" finds
    // the entry made for "Readme".
    std::map<std::string, int, LessCI> m;
    m["Readme"] = 1;
    EXPECT_EQ(m.count("README"), 1u);
}

// A folded key compared by bytes must order every pair as CompareCI does, including
// characters folding to ASCII, characters of every UTF-8 length and stray bytes.
TEST(TextCompare, FoldedKeysOrderAsCompareCI)
{
    const std::string kelvin = "\xE2\x84\xAA";   // folds to k
    // Each text meets each other one in both orders, and itself. The Kelvin sign followed by
    // "ELVIN" has to equal "kelvin", though the two differ in length as bytes. The last text of
    // the second row lies beyond the highest code point, so its bytes are stray ones.
    const std::vector<std::string> texts = {
        "",      "a",      "A",    "k",    "K",        kelvin,         "kelvin", kelvin + "ELVIN", kE,
        kEUpper, kNi,      kSmile, "\xFF", "\xC3",     "x\xFF",        "X\xFF",  "x" + kSmile,     "\xF4\x90\x80\x80",
        "ab",    "aB\x80", "~",    "\x7F", "\xC2\x80", "\xEF\xBF\xBF",
    };
    for (const auto& a : texts) {
        for (const auto& b : texts) {
            const int c = FoldedKey(a).compare(FoldedKey(b));
            // std::string::compare promises only a sign, so it is reduced to -1, 0 or 1 before it
            // is compared with CompareCI.
            EXPECT_EQ((c > 0) - (c < 0), CompareCI(a, b)) << a << " vs " << b;
        }
    }
    EXPECT_EQ(FoldedKey("MiXeD.TXT"), "mixed.txt");
}

// Names sort without regard to case; names equal but for case keep one order by their bytes.
TEST(TextCompare, SortNamesIsCaseBlindThenByBytes)
{
    std::vector<std::string> names = {"beta", "Zeta", "alpha", "BETA", "\xFF", "Alpha", "a"};
    SortNames(names);
    // "alpha" stands before "Alpha" in the input and comes out after it: "A" (65) is below "a"
    // (97), so the bytes settle the tie and not the earlier order. The stray byte sorts behind the
    // letters.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "Alpha", "alpha", "BETA", "beta", "Zeta", "\xFF"}));
}

// Title case raises the first letter of a word and lowers the rest, so "STOP" becomes "Stop". A
// blank, a hyphen or a full stop begins a new word; an apostrophe, a stray byte or a preceding "日"
// does not, which is why "don't" gives "Don't" and the "a" after "日" stays small.
TEST(TextCase, UpperLowerTitleIncludingNonAscii)
{
    struct Case {
        std::string in;
        std::string upper;
        std::string lower;
        std::string title;
    } cases[] = {
        {"", "", "", ""},
        {"hello World", "HELLO WORLD", "hello world", "Hello World"},
        {"caf" + kE, "CAF" + kEUpper, "caf" + kE, "Caf" + kE},
        {kEUpper + "T" + kEUpper, kEUpper + "T" + kEUpper, kE + "t" + kE, kEUpper + "t" + kE},
        {kNi + "a", kNi + "A", kNi + "a", kNi + "a"},
        {"don't STOP", "DON'T STOP", "don't stop", "Don't Stop"},
        {"a-b c.d", "A-B C.D", "a-b c.d", "A-B C.D"},
        {"x\xFFy", "X\xFFY", "x\xFFy", "X\xFFy"},   // stray bytes survive unchanged
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Uppercase(c.in), c.upper) << c.in;
        EXPECT_EQ(Lowercase(c.in), c.lower) << c.in;
        EXPECT_EQ(Titlecase(c.in), c.title) << c.in;
    }
}

TEST(TextTrim, RemovesWhiteSpaceAtTheEndsOnly)
{
    // The no-break space counts as white space although it is two bytes long, so trimming has to
    // remove whole characters and not single bytes.
    const std::string nbsp = "\xC2\xA0";
    struct Case {
        std::string in;
        std::string both;
        std::string left;
        std::string right;
    } cases[] = {
        {"", "", "", ""},
        {"   ", "", "", ""},
        {"  a b  ", "a b", "a b  ", "  a b"},
        {"\t\r\n x \r\n\t", "x", "x \r\n\t", "\t\r\n x"},
        {nbsp + kE + nbsp, kE, kE + nbsp, nbsp + kE},
        {"\xFF ", "\xFF", "\xFF ", "\xFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Trim(c.in), c.both);
        EXPECT_EQ(LTrim(c.in), c.left);
        EXPECT_EQ(RTrim(c.in), c.right);
    }
}

// Separators divide, so n of them make n + 1 fields, some perhaps empty: "a,,b," has three commas
// and four fields. An empty text is the exception with no fields, and an empty separator leaves
// the text as one field.
TEST(TextFields, NthFieldAndCountFields)
{
    struct Case {
        std::string s;
        std::string sep;
        int64_t count;
        std::vector<std::string> fields;
    } cases[] = {
        {"255,128,0", ",", 3, {"255", "128", "0"}},
        {"a,,b,", ",", 4, {"a", "", "b", ""}},
        {"noseparator", ",", 1, {"noseparator"}},
        {"", ",", 0, {}},
        {"aXbxc", "x", 3, {"a", "b", "c"}},   // separator matched without case
        {"a--b--", "--", 3, {"a", "b", ""}},
        {kNi + kE + kHon + kEUpper + "z", kE, 3, {kNi, kHon, "z"}},
        {"abc", "", 1, {"abc"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountFields(c.s, c.sep), c.count) << c.s;
        for (size_t i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(NthField(c.s, c.sep, static_cast<int64_t>(i) + 1), c.fields[i]) << c.s << " #" << i + 1;
        // A number outside 1 to the count gives an empty string, the same as an empty field does;
        // only CountFields tells the two apart.
        EXPECT_EQ(NthField(c.s, c.sep, c.count + 1), "") << c.s;
        EXPECT_EQ(NthField(c.s, c.sep, 0), "") << c.s;
        EXPECT_EQ(NthField(c.s, c.sep, -1), "") << c.s;
    }
    // The byte forms match case exactly.
    EXPECT_EQ(CountFieldsB("aXbxc", "x"), 2);
    EXPECT_EQ(NthFieldB("aXbxc", "x", 1), "aXb");
    EXPECT_EQ(NthFieldB("aXbxc", "x", 2), "c");
}

// The search goes on behind each replacement: "aaa" with "aa" replaced by "a" gives "a" and the
// untouched third letter, "aa", where a second look would shrink it to "a". Likewise "x" replaced
// by "xx" doubles the text and ends. An empty search text changes nothing.
TEST(TextReplace, FirstOrAllCaseInsensitiveOrBytes)
{
    struct Case {
        std::string s, find, repl, first, all, firstB, allB;
    } cases[] = {
        {"Hello ^0 and ^0", "^0", "X", "Hello X and ^0", "Hello X and X", "Hello X and ^0", "Hello X and X"},
        {"aAaA", "a", "b", "bAaA", "bbbb", "bAaA", "bAbA"},
        {"abc", "", "x", "abc", "abc", "abc", "abc"},
        {"abc", "z", "x", "abc", "abc", "abc", "abc"},
        {"", "a", "x", "", "", "", ""},
        {"aaa", "aa", "a", "aa", "aa", "aa", "aa"},   // no rescanning of replaced text
        {"xx", "x", "xx", "xxx", "xxxx", "xxx", "xxxx"},
        {"caf" + kEUpper + " caf" + kE, "CAF" + kE, "tea", "tea caf" + kE, "tea tea", "caf" + kEUpper + " caf" + kE,
         "caf" + kEUpper + " caf" + kE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Replace(c.s, c.find, c.repl), c.first) << c.s;
        EXPECT_EQ(ReplaceAll(c.s, c.find, c.repl), c.all) << c.s;
        // In the last row the byte forms find nothing, because the capital "CAF" occurs nowhere in
        // the text.
        EXPECT_EQ(ReplaceB(c.s, c.find, c.repl), c.firstB) << c.s;
        EXPECT_EQ(ReplaceAllB(c.s, c.find, c.repl), c.allB) << c.s;
    }
    // A hidden-names list: removing a name that is there makes the text shorter.
    const std::string hidden = "bin\nsbin\nusr\n";
    // With an empty replacement, the length alone tells whether the name was found: "SBIN" takes 4
    // of the 13 bytes away, while "etc" takes none.
    EXPECT_LT(Replace(hidden, "SBIN", "").size(), hidden.size());
    EXPECT_EQ(Replace(hidden, "etc", "").size(), hidden.size());
}

TEST(TextReplace, LineEndings)
{
    // A \r\n pair is one line end, and \r and \n by themselves are one each. So "\r\r\n\n" reads
    // as \r, \r\n and \n and yields three marks, not four.
    struct Case {
        std::string in;
        std::string eol;
        std::string out;
    } cases[] = {
        {"a\r\nb\nc\rd", "\r", "a\rb\rc\rd"},
        {"a\r\nb\nc\rd", "\n", "a\nb\nc\nd"},
        {"\r\r\n\n", "|", "|||"},
        {"", "\n", ""},
        {"none", "\r\n", "none"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplaceLineEndings(c.in, c.eol), c.out);
    // The default line end is a lone carriage return; code that needs a line feed has to ask for
    // EndOfLineUnix.
    EXPECT_EQ(EndOfLine(), "\r");
    EXPECT_EQ(EndOfLine()[0], 13);
    EXPECT_EQ(EndOfLineUnix(), "\n");
}

// As with fields, an empty text gives no parts and a lone separator gives two empty ones. An empty
// separator differs from NthField: it splits the text into its characters, with "é" and "日" kept
// whole.
TEST(TextSplit, SplitAndJoinRoundTrip)
{
    struct Case {
        std::string s;
        std::string sep;
        std::vector<std::string> parts;
    } cases[] = {
        {"1,2,3", ",", {"1", "2", "3"}},
        {"a.b.c.d", ".", {"a", "b", "c", "d"}},
        {"photo.JPG", ".", {"photo", "JPG"}},
        {",", ",", {"", ""}},
        {"abc", ",", {"abc"}},
        {"", ",", {}},
        {"oneANDtwoandthree", "and", {"one", "two", "three"}},
        {"a" + kE + kNi, "", {"a", kE, kNi}},
    };
    for (const auto& c : cases) {
        const Array<std::string> got = Split(c.s, c.sep);
        EXPECT_EQ(got.vec(), c.parts) << c.s;
        if (!c.sep.empty()) {
            // The separator is matched without case but not remembered, so Join puts back the
            // "and" it is given and the capitals of "AND" are lost.
            EXPECT_EQ(Join(got, c.sep), c.s == "oneANDtwoandthree" ? "oneandtwoandthree" : c.s);
        }
    }
    // Ubound is the last index, not the count, so 1 means two parts.
    EXPECT_EQ(Split("a b").Ubound(), 1);   // the default separator is a blank
    EXPECT_EQ(SplitB("aXbxc", "x").vec(), (std::vector<std::string>{"aXb", "c"}));
    EXPECT_EQ(Join(Array<std::string>{}, ","), "");
    EXPECT_EQ(Join(Array<std::string>{"x"}, ","), "x");
    EXPECT_EQ(Join(Array<std::string>{"a", "b"}), "a b");
}

TEST(TextCharacters, AscAndChrRoundTrip)
{
    // The rows from 0x7F on sit at the edges of the UTF-8 lengths: 0x7F is the last code of one
    // byte, 0x80 the first of two, 0x800 the first of three, 0x10000 the first of four and
    // 0x10FFFF the highest there is.
    struct Case {
        int64_t code;
        std::string text;
    } cases[] = {
        {65, "A"},
        {13, "\r"},
        {233, kE},
        {0x65E5, kNi},
        {0x1F600, kSmile},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x800, "\xE0\xA0\x80"},
        {0x10000, "\xF0\x90\x80\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Chr(c.code), c.text) << c.code;
        // Asc reads the first character only; the tail makes sure that what follows is not drawn
        // in.
        EXPECT_EQ(Asc(c.text + "tail"), c.code) << c.code;
    }
    EXPECT_EQ(Chr(-1), "");
    // Surrogates are not characters on their own, so they give an empty string like codes below 0
    // or above 0x10FFFF.
    EXPECT_EQ(Chr(0xD800), "");
    EXPECT_EQ(Chr(0x110000), "");
    // Code 0 is valid and gives a string of one NUL byte, which has to stay distinct from the
    // empty string for an invalid code.
    EXPECT_EQ(Chr(0), std::string(1, '\0'));
    EXPECT_EQ(Asc(""), 0);
    // A stray byte yields its own value. The literal is in two pieces because "a" is a hex digit
    // and would otherwise join the escape.
    EXPECT_EQ(Asc("\xFF"
                  "a"),
              0xFF);
    EXPECT_EQ(AscB(kE), 0xC3);
    EXPECT_EQ(AscB(""), 0);
    EXPECT_EQ(ChrB(0xE9), "\xE9");
    // Only the low byte counts: 0x141 leaves 0x41, which is "A".
    EXPECT_EQ(ChrB(0x141), "A");
}

// The width of a negative number follows from its type: -1 has 8 hex digits as 32 bits and 16 as
// 64 bits. Changing an argument's type therefore changes the text. Leading zeros are not written,
// and a double loses its fraction first, so 255.9 gives FF.
TEST(TextNumbers, HexOctBinUseTheTypesTwosComplement)
{
    EXPECT_EQ(Hex(0), "0");
    EXPECT_EQ(Hex(255), "FF");
    EXPECT_EQ(Hex(0x1064), "1064");
    EXPECT_EQ(Hex(0x1049), "1049");
    EXPECT_EQ(Hex(int32_t{-1}), "FFFFFFFF");
    EXPECT_EQ(Hex(int64_t{-1}), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(Hex(int16_t{-2}), "FFFE");
    EXPECT_EQ(Hex(uint32_t{0x80000000u}), "80000000");
    EXPECT_EQ(Hex(std::numeric_limits<int64_t>::min()), "8000000000000000");
    EXPECT_EQ(Hex(255.9), "FF");
    EXPECT_EQ(Oct(8), "10");
    // 32 one bits split into ten groups of three and two bits left over, hence a 3 followed by ten
    // 7s.
    EXPECT_EQ(Oct(int32_t{-1}), "37777777777");
    EXPECT_EQ(Bin(5), "101");
    EXPECT_EQ(Bin(0), "0");
    EXPECT_EQ(Bin(int8_t{-1}), "11111111");
}

TEST(TextNumbers, StrOfIntegersAndDoubles)
{
    EXPECT_EQ(Str(0), "0");
    EXPECT_EQ(Str(-42), "-42");
    EXPECT_EQ(Str(int32_t{255}), "255");
    // The lowest 64-bit value has no positive counterpart, so its digits cannot come from simply
    // negating it.
    EXPECT_EQ(Str(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(Str(std::numeric_limits<uint64_t>::max()), "18446744073709551615");

    // Fractions are cut to seven significant digits: 123456789.5 becomes 1.234568e+8. Being whole
    // is not enough to keep all digits, as 2.5e20 is written with an exponent. Exponents have a
    // sign only when given as "+" or "-" and no padding zeros, so 1e-5 is not 1e-05. Negative zero
    // loses its sign.
    struct Case {
        double v;
        std::string text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1023.0, "1023"},
        {1023.5, "1023.5"},
        {1.5, "1.5"},
        {-2.25, "-2.25"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333"},   // seven significant digits
        {74.531234567, "74.53123"},
        {1099511627776.0, "1099511627776"},   // whole numbers keep all their digits
        {123456789.5, "1.234568e+8"},
        {1e-5, "1e-5"},
        {2.5e20, "2.5e+20"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Str(c.v), c.text) << c.v;
        EXPECT_EQ(CStr(c.v), c.text) << c.v;
    }
    EXPECT_EQ(CStr(7), "7");
    // A bool must not be taken for an integer here, which would give "1".
    EXPECT_EQ(CStr(true), "True");
}

// Val skips leading blanks and tabs and stops at the first character that cannot continue the
// number, giving 0 if there was none: "1.5.6" is 1.5 and "1,234" is 1. After &h, &o or &b it reads
// digits of that base, so "&b102" stops at the 2 and yields binary 10, which is 2. "&hFFFFFFFF" is
// positive and does not wrap to -1.
TEST(TextNumbers, ValReadsTheLeadingNumber)
{
    struct Case {
        std::string text;
        double value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"42", 42},
        {"  42", 42},
        {"\t-7", -7},
        {"+3.5", 3.5},
        {"12abc", 12},
        {"1,234", 1},
        {"1.5.6", 1.5},
        {".5", 0.5},
        {"-.25x", -0.25},
        {"5.", 5},
        {"1e3", 1000},
        {"-1.5E-2", -0.015},
        {"2e", 2},   // an exponent without digits is not read
        {"2e+", 2},
        {"&hFF", 255},
        {"&HfF", 255},
        {"&h", 0},
        {"&hFFFFFFFF", 4294967295.0},
        {"&b101", 5},
        {"&b102", 2},
        {"&o17", 15},
        {"&x1", 0},
        {"-", 0},
        {".", 0},
        {"1e999", std::numeric_limits<double>::infinity()},
        {"1e-999", 0},
    };
    // The comparison is exact, so "-1.5E-2" has to give the very same double as the literal
    // -0.015.
    for (const auto& c : cases) EXPECT_EQ(Val(c.text), c.value) << "'" << c.text << "'";

    // Whatever Str writes, Val reads back (as closely as seven digits allow).
    for (double v : {0.0, 1.0, -1.0, 1023.5, 74.53, 1e-5, 2.5e20, 123456789.5, 1099511627776.0, -0.015}) {
        const double back = Val(Str(v));
        // The allowed error is relative: 123456789.5 comes back as 123456800, off by 10.5 where
        // about 123 is accepted. For 0 the margin is 0, so it must return exactly.
        EXPECT_NEAR(back, v, std::fabs(v) * 1e-6) << Str(v);
    }
    EXPECT_EQ(Val("INF"), 0);   // not a number to Val
    // Unlike Val, CDbl reads past commas between digits; a comma in front still ends the number
    // before it starts.
    EXPECT_EQ(CDbl("1,234.5"), 1234.5);
    EXPECT_EQ(CDbl("-12,000"), -12000);
    EXPECT_EQ(CDbl(",5"), 0);
}

// A "0" always shows a digit and a "#" only a significant one, so 0.5 is ".5" with "#.##" and
// "0.5" with "0.##". The number is rounded to the places given, after a percent sign has
// multiplied it by 100: 0.256 with "#%" is 25.6, shown as 26%. Semicolons part the patterns for
// positive, negative and zero; the negative one gets no minus of its own, and without a third,
// zero uses the first. A backslash makes the next character plain text.
TEST(TextFormat, PatternTable)
{
    struct Case {
        double n;
        std::string pattern;
        std::string text;
    } cases[] = {
        {1234567.891, "#,###.##", "1,234,567.89"},
        {1234567.891, "###,###", "1,234,568"},
        {999.0, "###,###", "999"},
        {1000.0, "#,##0", "1,000"},
        {0.0, "#,##0", "0"},
        {7.0, "000", "007"},
        {1234.0, "00", "1234"},   // more digits than placeholders: all are shown
        {3.14159, "0.00", "3.14"},
        {2.005, "0.0", "2.0"},
        {3.0, "#.00", "3.00"},
        {0.5, "#.##", ".5"},
        {0.5, "0.##", "0.5"},
        {3.0, "#.##", "3"},
        {0.256, "#%", "26%"},
        {0.256, "0.0%", "25.6%"},
        {-3.5, "#.0", "-3.5"},   // no sign in the pattern: a minus in front
        {-3.5, "-#.0", "-3.5"},
        {3.5, "-#.0", "3.5"},
        {3.5, "+#.0", "+3.5"},
        {-3.5, "+#.0", "-3.5"},
        {-3.5, "#.0;(#.0)", "(3.5)"},
        {3.5, "#.0;(#.0)", "3.5"},
        {0.0, "#.0;(#.0);\\z\\e\\r\\o", "zero"},
        {0.0, "#.0;(#.0)", ".0"},
        {1234.0, "$#,##0.00", "$1,234.00"},
        {-1234.0, "$#,##0.00", "-$1,234.00"},
        {12.0, "# items", "12 items"},
        {5.0, "\\#0", "#5"},
        {-0.004, "0.00", "0.00"},   // rounds to zero: no sign
        {0.0, "0", "0"},
        {1e6, "#,##0.0", "1,000,000.0"},
        {12.5, ".00", "12.50"},   // no integer placeholder: the digits still show
        {1234.0, "$", "$1234"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.n, c.pattern), c.text) << c.n << " with " << c.pattern;
}

// Each bad piece has "TAIL" put behind it, and the functions must still find those four letters
// whole. A decoder that trusted the lead byte of a cut-off sequence would take the "T" as its
// missing part.
TEST(TextUtf8, InvalidInputNeverCrashesOrLosesTheRest)
{
    const std::string bad[] = {
        "\xFF", "\xC3", "ab\xE6\x97", "\xF0\x9F\x98", "\xC0\x80z", "\xED\xB0\x80z", "\xF5\x80\x80\x80", "\x80\x80",
    };
    for (const auto& s : bad) {
        const std::string t = s + "TAIL";
        EXPECT_FALSE(IsValidUTF8(s)) << "case " << LenB(s);
        EXPECT_EQ(Right(t, 4), "TAIL");
        // This holds only if Len, Mid and Left divide the stray bytes into characters in the same
        // way.
        EXPECT_EQ(Mid(t, Len(s) + 1), "TAIL");
        EXPECT_EQ(Left(t, Len(s)), s);
        EXPECT_EQ(InStr(t, "tail"), Len(s) + 1);
        EXPECT_EQ(Lowercase(t), s + "tail");
        // The letters inside the bad pieces are small ones, so going up and down again restores
        // them, and the stray bytes must not change on either way.
        EXPECT_EQ(Lowercase(Uppercase(t)), s + "tail");
        EXPECT_EQ(ReplaceAll(t, "tail", "end"), s + "end");
        EXPECT_EQ(Trim(" " + t + " "), t);
        // The text has one "T" and no small "t", so joining with "T" gives back exactly what was
        // split.
        EXPECT_EQ(Join(Split(t, "T"), "T"), t);
        EXPECT_EQ(CompareCI(t, t), 0);
        EXPECT_NE(CompareCI(t, "TAIL"), 0);
        (void)Titlecase(t);
        (void)Val(t);
    }
    // The length 3 is passed because a string built from the bare literal would end at the NUL. A
    // NUL counts as an ordinary character and ends nothing.
    const std::string withNul(
        "a\0"
        "b",
        3);
    EXPECT_EQ(Len(withNul), 3);
    EXPECT_EQ(Mid(withNul, 3), "b");
    EXPECT_TRUE(IsValidUTF8(""));
    EXPECT_TRUE(IsValidUTF8("a" + kE + kNi + kSmile));
    EXPECT_FALSE(IsValidUTF8("a\xFF"));
}
