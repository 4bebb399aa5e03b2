/*
 * Tests a growable byte buffer that counts positions from 1 and carries the encoding of its text.
 * Most tests run a table in which each case gets a new buffer, edits or searches it and compares
 * the outcome. ToString shows the content converted to UTF-8, while OpenBuffer's Bytes shows what
 * is actually stored; the encoding tests need both, as an error in one can hide in the other. A
 * buffer with a nil encoding keeps and returns its bytes unconverted.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/StringBuffer.h"
#include "platform/fw/values/Exceptions.h"

namespace {

// Gives a counted reference, the form in which the buffer methods take another buffer.
fw::Ref<StringBuffer> Buf(const std::string& text) { return fw::New<StringBuffer>(text); }

// Exposes the raw bytes and the protected search for one byte.
class OpenBuffer : public StringBuffer {
public:
    using StringBuffer::FindOne;
    using StringBuffer::StringBuffer;
    // The length is passed explicitly because the block is usually larger than its content and
    // UTF-16 text contains zero bytes.
    std::string Bytes() const
    {
        return std::string(reinterpret_cast<const char*>(buffer->Data()), size_t(ByteLength()));
    }
};

// The letter takes two bytes in UTF-8 and one in MacRoman, so a conversion changes the length as
// well as the bytes.
const std::string kEAcuteUtf8 = "\xc3\xa9";
const std::string kEAcuteMacRoman = "\x8e";
const std::string kUUmlautMacRoman = "\x9f";

}   // namespace

TEST(StringBuffer, NewBuffers)
{
    StringBuffer empty;
    EXPECT_EQ(empty.ByteLength(), 0);
    // Even an empty buffer starts with 16 bytes, the smallest capacity.
    EXPECT_EQ(empty.BufferSize(), 16);
    EXPECT_EQ(empty.Encoding(), fw::Encodings::UTF8);
    EXPECT_EQ(empty.ToString(), "");

    StringBuffer small("abc");
    EXPECT_EQ(small.BufferSize(), 16);
    EXPECT_EQ(small.ToString(), "abc");

    // These bytes are not valid UTF-8; with a nil encoding they must come back unchanged.
    StringBuffer raw("\xff\xfe", fw::TextEncoding());
    EXPECT_TRUE(raw.Encoding().IsNil());
    EXPECT_EQ(raw.ToString(), "\xff\xfe");

    auto original = Buf(std::string(40, 'x'));
    // Raised well above the 40 bytes of content, to show that a copy takes over the capacity and
    // not just the length.
    original->SetBufferSize(100);
    StringBuffer copy(original);
    EXPECT_EQ(copy.BufferSize(), 100);   // at least the other's capacity
    EXPECT_TRUE(copy.Equals(original));
    copy.Append("y");
    EXPECT_EQ(original->ByteLength(), 40);   // independent bytes
    EXPECT_THROW(StringBuffer(fw::Ref<StringBuffer>()), fw::NilObjectException);
}

TEST(StringBuffer, CapacityPolicy)
{
    struct Case {
        const char* name;
        int32_t initialCapacity;   // 0: as made
        int32_t initialBytes;
        int32_t append;   // bytes appended (negative: removed from the end)
        int32_t expectedCapacity;
    };
    // Growth doubles until the content fits: 10 + 7 = 17 bytes take 16 to 32, and 10 + 100 = 110
    // go through 32 and 64 to 128. Removal divides by four while the rest fits in a quarter: 9
    // bytes take 256 through 64 to 16, but 19 bytes exceed the 16 that are a quarter of 64, so 64
    // stays.
    const Case cases[] = {
        {"3-byte text", 0, 3, 0, 16},
        {"40-byte text", 0, 40, 0, 40},
        {"40 + 1 doubles", 0, 40, 1, 80},
        {"10 + 6 still fits", 0, 10, 6, 16},
        {"10 + 7 doubles", 0, 10, 7, 32},
        {"256 shrinks by quarters", 256, 10, -1, 16},
        {"no shrink above a quarter", 64, 20, -1, 64},
        {"grows by doubling past several steps", 0, 10, 100, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringBuffer b(std::string(size_t(c.initialBytes), 'a'));
        // Set after the text is in place and before the edit, so the edit starts from a known
        // capacity.
        if (c.initialCapacity) b.SetBufferSize(c.initialCapacity);
        if (c.append > 0) b.Append(std::string(size_t(c.append), 'b'));
        // Positions start at 1: with 10 bytes and -1, this is Remove(10, 1), which takes the last
        // byte.
        if (c.append < 0) b.Remove(b.ByteLength() + c.append + 1, -c.append);
        EXPECT_EQ(b.BufferSize(), c.expectedCapacity);
        EXPECT_EQ(b.ByteLength(), c.initialBytes + c.append);
    }

    StringBuffer b;
    // A request below the minimum is raised to 16.
    b.SetBufferSize(5);
    EXPECT_EQ(b.BufferSize(), 16);
    b.SetBufferSize(256);
    EXPECT_EQ(b.BufferSize(), 256);

    // Many small appends: doubling keeps the content intact.
    StringBuffer grow;
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        // The pieces vary from two to four bytes, so appends reach the end of the block at
        // changing offsets.
        const std::string piece = std::to_string(i) + ",";
        grow.Append(piece);
        expected += piece;
    }
    EXPECT_EQ(grow.ToString(), expected);
    EXPECT_GE(grow.BufferSize(), grow.ByteLength());
    // A block doubles only when the content outgrows it, so the new capacity stays below twice the
    // length. Here 3890 bytes end up in 4096.
    EXPECT_LT(grow.BufferSize(), 2 * grow.ByteLength());
}

TEST(StringBuffer, CapacityCutBelowTheContentCutsTheContent)
{
    OpenBuffer b(std::string("0123456789abcdefghijklmnopqrstuvwxyz"));
    // Only the first 20 of the 36 bytes are kept, the last being "j".
    b.SetBufferSize(20);
    EXPECT_EQ(b.BufferSize(), 20);
    EXPECT_EQ(b.ByteLength(), 20);
    EXPECT_EQ(b.ToString(), "0123456789abcdefghij");
    // The cut-off tail must be invisible to searches, for a longer pattern here and for a single
    // byte on the next line.
    EXPECT_EQ(b.Find("xyz"), 0);
    EXPECT_EQ(b.Find("z"), 0);
    // The buffer is exactly full, so this append must grow it and write directly after the "j".
    b.Append("!");
    EXPECT_EQ(b.ToString(), "0123456789abcdefghij!");
    b.Remove(6, 100);
    EXPECT_EQ(b.ToString(), "01234");
    // Only the five valid bytes may count, not what earlier content left behind them.
    EXPECT_TRUE(b.Equals(Buf("01234")));
}

TEST(StringBuffer, InsertAndRemove)
{
    struct Case {
        const char* name;
        std::function<void(StringBuffer&)> edit;
        const char* expected;
    };
    // Insert accepts position 7, one past the six bytes, and appends there, while Remove does
    // nothing at 7. The extreme arguments guard the arithmetic: 4 + INT_MAX does not fit in 32
    // bits, so the count has to be limited without forming that sum.
    const Case cases[] = {
        {"insert at the end appends", [](StringBuffer& b) { b.Insert(7, "X"); }, "abcdefX"},
        {"insert at 1", [](StringBuffer& b) { b.Insert(1, "XY"); }, "XYabcdef"},
        {"insert in the middle", [](StringBuffer& b) { b.Insert(4, "XY"); }, "abcXYdef"},
        {"insert growing past the capacity", [](StringBuffer& b) { b.Insert(2, std::string(20, '-')); },
         "a--------------------bcdef"},
        {"remove runs past the end", [](StringBuffer& b) { b.Remove(3, 100); }, "ab"},
        {"remove from the middle", [](StringBuffer& b) { b.Remove(2, 3); }, "aef"},
        {"remove everything", [](StringBuffer& b) { b.Remove(1, 6); }, ""},
        {"remove at 0", [](StringBuffer& b) { b.Remove(0, 2); }, "abcdef"},
        {"remove past the end", [](StringBuffer& b) { b.Remove(7, 1); }, "abcdef"},
        {"remove nothing", [](StringBuffer& b) { b.Remove(2, 0); }, "abcdef"},
        {"remove a negative count", [](StringBuffer& b) { b.Remove(2, -3); }, "abcdef"},
        {"remove with extreme arguments", [](StringBuffer& b) { b.Remove(INT_MIN, INT_MAX); }, "abcdef"},
        {"remove a huge count", [](StringBuffer& b) { b.Remove(4, INT_MAX); }, "abc"},
        {"insert a buffer", [](StringBuffer& b) { b.Insert(3, Buf("XY")); }, "abXYcdef"},
        {"append a buffer", [](StringBuffer& b) { b.Append(Buf("XY")); }, "abcdefXY"},
    };
    for (const Case& c : cases) {
        StringBuffer b("abcdef");
        c.edit(b);
        EXPECT_EQ(b.ToString(), c.expected) << c.name;
    }

    // Valid positions run from 1 to the length plus one, here 1 to 7, so 0 and 8 are the nearest
    // wrong ones. Insert raises for them, unlike Remove, which ignores them.
    for (int32_t position : {0, 8, -1, INT_MAX, INT_MIN}) {
        StringBuffer b("abcdef");
        EXPECT_THROW(b.Insert(position, "X"), fw::OutOfBoundsException) << position;
        EXPECT_THROW(b.Insert(position, Buf("X")), fw::OutOfBoundsException) << position;
        // The position must be checked before any byte moves, so a refused insert leaves the
        // content as it was.
        EXPECT_EQ(b.ToString(), "abcdef");
    }
    StringBuffer empty;
    // In an empty buffer, position 1 is the length plus one and therefore allowed.
    empty.Insert(1, "X");
    EXPECT_EQ(empty.ToString(), "X");
    StringBuffer b("abc");
    EXPECT_THROW(b.Append(fw::Ref<StringBuffer>()), fw::NilObjectException);
    EXPECT_THROW(b.Insert(1, fw::Ref<StringBuffer>()), fw::NilObjectException);
    EXPECT_THROW(b.Equals(fw::Ref<StringBuffer>()), fw::NilObjectException);
}

TEST(StringBuffer, BufferIntoItself)
{
    // Source and target are the same object, so the length to copy has to be fixed before the
    // append changes it.
    auto b = Buf("abc");
    b->Append(b);
    EXPECT_EQ(b->ToString(), "abcabc");
    auto c = Buf("abc");
    // Expected is "a", the old "abc", then "bc". If the bytes were copied after the tail had been
    // shifted, the insert would read its own moved data.
    c->Insert(2, c);
    EXPECT_EQ(c->ToString(), "aabcbc");
    auto big = Buf("0123456789abcdef");   // the insert has to grow the block first
    // The 16 bytes fill the smallest block and 32 are needed, so the source bytes must survive the
    // move to a new block.
    big->Insert(5, big);
    EXPECT_EQ(big->ToString(), "01230123456789abcdef456789abcdef");
}

TEST(StringBuffer, Find)
{
    struct Case {
        const char* content;
        const char* pattern;
        int32_t start;
        int32_t expected;
    };
    // Results are positions counted from 1, and 0 means not found. In "abcdcd", a search for "cd"
    // from 4 gives 5, but from 6 just one byte is left and two are needed. Start values near
    // INT_MAX must not overflow when the pattern length is added.
    const Case cases[] = {
        {"abcdcd", "cd", 1, 3},
        {"abcdcd", "cd", 4, 5},
        {"abcdcd", "cd", 6, 0},
        {"abcdcd", "d", 5, 6},
        {"abcdcd", "x", 1, 0},
        {"abcdcd", "", 1, 0},
        {"xxabababyy", "abab", 1, 3},
        {"abcdcd", "abcdcd", 1, 1},
        {"abcdcd", "abcdcdx", 1, 0},
        {"abcdcd", "dc", 1, 4},
        {"abcdcd", "CD", 1, 0},   // bytes, case counts
        // A start below 1 counts as 1; one past the possible matches reads nothing.
        {"abcdcd", "cd", 0, 3},
        {"abcdcd", "cd", -100, 3},
        {"abcdcd", "a", 0, 1},
        {"abcdcd", "a", INT_MIN, 1},
        {"abcdcd", "cd", 1000, 0},
        {"abcdcd", "c", INT_MAX, 0},
        {"abcdcd", "cd", INT_MAX, 0},
        {"", "ab", 1, 0},
        {"", "a", 1, 0},
    };
    for (const Case& c : cases) {
        StringBuffer b(c.content);
        EXPECT_EQ(b.Find(c.pattern, c.start), c.expected) << c.content << " / " << c.pattern << " from " << c.start;
    }
    StringBuffer b("abcdcd");
    // Without a start the search begins at the first byte.
    EXPECT_EQ(b.Find("cd"), 3);
    OpenBuffer o(std::string("abcdcd"));
    // Called directly, the single-byte search has to limit a low start by itself.
    EXPECT_EQ(o.FindOne("d", -4), 4);
    EXPECT_EQ(o.FindOne("", 1), 0);

    // A long haystack: matches found across the skip table's jumps.
    std::string hay(5000, 'a');
    // The string counts from 0 and the buffer from 1, so the match is at 4322. The pattern begins
    // with the filler letter, which gives many near misses on the way.
    hay.replace(4321, 4, "abcd");
    StringBuffer longBuf(hay);
    EXPECT_EQ(longBuf.Find("abcd"), 4322);
    // One byte past the start of the only match, so it must not be found again.
    EXPECT_EQ(longBuf.Find("abcd", 4323), 0);
}

TEST(StringBuffer, Replace)
{
    struct Case {
        const char* content;
        const char* find;
        const char* replacement;
        bool all;
        const char* expected;
    };
    // Replaced text is not searched again: "aaa" with "a" to "aa" gives six letters and stops,
    // although the new text contains the pattern. Cases with a longer, shorter or empty
    // replacement check that the rest of the content moves correctly.
    const Case cases[] = {
        {"abcdcd", "cd", "X", false, "abXcd"},
        {"abcdcd", "cd", "X", true, "abXX"},
        {"abcdcd", "cd", "", true, "ab"},
        {"aaa", "a", "aa", true, "aaaaaa"},
        {"abcdcd", "x", "Y", true, "abcdcd"},
        {"abcdcd", "", "Y", true, "abcdcd"},
        {"abcdcd", "cd", "", false, "abcd"},
        {"abcd", "cd", "XYZ", false, "abXYZ"},
        {"cdcdcd", "cd", "cdcd", true, "cdcdcdcdcdcd"},
    };
    for (const Case& c : cases) {
        StringBuffer b(c.content);
        if (c.all) b.ReplaceAll(c.find, c.replacement);
        else b.Replace(c.find, c.replacement);
        EXPECT_EQ(b.ToString(), c.expected) << c.content << " " << c.find << " -> " << c.replacement;
    }
    StringBuffer from("abcdcd");
    // Starting at 4 skips the match at 3, so the one at 5 is replaced.
    from.Replace("cd", "X", 4);
    EXPECT_EQ(from.ToString(), "abcdX");
    StringBuffer below("abcdcd");
    below.Replace("cd", "X", -3);
    EXPECT_EQ(below.ToString(), "abXcd");
}

TEST(StringBuffer, Equals)
{
    struct Case {
        fw::Ref<StringBuffer> a, b;
        bool equal;
    };
    // Equal bytes are not enough, as the encodings have to agree too. "abcde" and "abcdf" differ
    // in the last of five bytes, which comparing whole words alone would miss.
    const Case cases[] = {
        {Buf("abc"), Buf("abc"), true},
        {Buf("abc"), fw::New<StringBuffer>("abc", fw::TextEncoding()), false},   // encodings differ
        {fw::New<StringBuffer>(), fw::New<StringBuffer>(), true},
        {Buf("abcde"), Buf("abcdf"), false},   // differs in the byte pass
        {Buf("abcdx"), Buf("abcey"), false},   // differs in the word pass
        {Buf("abcdefgh"), Buf("abcdefgh"), true},
        {Buf("abc"), Buf("abcd"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a->Equals(c.b), c.equal) << c.a->ToString() << " / " << c.b->ToString();
        // Comparing the other way round must give the same answer.
        EXPECT_EQ(c.b->Equals(c.a), c.equal);
    }
}

TEST(StringBuffer, Encodings)
{
    // To the current encoding: nothing changes; to nil: the bytes stay.
    OpenBuffer b(std::string("abc") + kEAcuteUtf8);
    b.SetEncoding(fw::Encodings::UTF8);
    EXPECT_EQ(b.Bytes(), "abc" + kEAcuteUtf8);
    // A nil encoding removes the label without converting, so the two bytes of the letter stay.
    b.SetEncoding(fw::TextEncoding());
    EXPECT_TRUE(b.Encoding().IsNil());
    EXPECT_EQ(b.Bytes(), "abc" + kEAcuteUtf8);

    // One two-byte letter to a one-byte encoding.
    OpenBuffer one(kEAcuteUtf8);
    // The stored letter shrinks from c3 a9 to the single byte 8e, and ToString converts it back to
    // UTF-8.
    one.SetEncoding(fw::Encodings::MacRoman);
    EXPECT_EQ(one.ByteLength(), 1);
    EXPECT_EQ(one.BufferSize(), 16);
    EXPECT_EQ(one.Bytes(), kEAcuteMacRoman);
    EXPECT_EQ(one.ToString(), kEAcuteUtf8);

    struct Case {
        const char* name;
        fw::TextEncoding bufferEncoding;
        std::string text;
        fw::TextEncoding textEncoding;
        std::string storedBytes;
    };
    // Text is converted only if both it and the buffer have an encoding and the two differ. If
    // either is nil, the bytes go in as they are, so the lone ff is stored unchanged in a UTF-8
    // buffer.
    const Case cases[] = {
        {"other encoding into UTF-8", fw::Encodings::UTF8, kEAcuteMacRoman, fw::Encodings::MacRoman, kEAcuteUtf8},
        {"text without encoding", fw::Encodings::UTF8, "\xff", fw::TextEncoding(), "\xff"},
        {"buffer without encoding", fw::TextEncoding(), kEAcuteMacRoman, fw::Encodings::MacRoman, kEAcuteMacRoman},
        {"program text into MacRoman", fw::Encodings::MacRoman, kEAcuteUtf8, fw::Encodings::UTF8, kEAcuteMacRoman},
    };
    for (const Case& c : cases) {
        OpenBuffer buf(std::string(), c.bufferEncoding);
        buf.Append(c.text, c.textEncoding);
        EXPECT_EQ(buf.Bytes(), c.storedBytes) << c.name;
        // Repeats the case through Insert, with brackets on both sides to show that the
        // neighbouring bytes are untouched.
        OpenBuffer ins(std::string("[]"), c.bufferEncoding);
        ins.Insert(2, c.text, c.textEncoding);
        EXPECT_EQ(ins.Bytes(), "[" + c.storedBytes + "]") << c.name;
    }

    // Buffers of different encodings: the other's content is converted; raw otherwise.
    auto mac = fw::New<StringBuffer>(kEAcuteMacRoman, fw::Encodings::MacRoman);
    OpenBuffer utf(std::string("ab"));
    utf.Insert(2, mac);
    utf.Append(mac);
    EXPECT_EQ(utf.Bytes(), "a" + kEAcuteUtf8 + "b" + kEAcuteUtf8);
    EXPECT_EQ(mac->ByteLength(), 1);   // the other buffer is left as it was
    OpenBuffer none(std::string("x"), fw::TextEncoding());
    // A buffer without an encoding takes the other's raw byte 8e instead of its UTF-8 form.
    none.Append(mac);
    EXPECT_EQ(none.Bytes(), "x" + kEAcuteMacRoman);

    // Find and replace in a MacRoman buffer with program text: converted once.
    OpenBuffer m(std::string("a") + kEAcuteMacRoman + "b" + kEAcuteMacRoman, fw::Encodings::MacRoman);
    // The literal is split because a hex escape takes every hex digit that follows, and "b" is
    // one. The result 2 counts stored MacRoman bytes.
    EXPECT_EQ(m.Find("\xc3\xa9"
                     "b"),
              2);
    // Only the first match changes; the second is left for the ReplaceAll below.
    m.Replace(kEAcuteUtf8, "\xc3\xbc");   // é -> ü
    EXPECT_EQ(m.Bytes(), "a" + kUUmlautMacRoman + "b" + kEAcuteMacRoman);
    m.ReplaceAll(kEAcuteUtf8, "\xc3\xbc");
    EXPECT_EQ(m.ToString(),
              "a\xc3\xbc"
              "b\xc3\xbc");
}

TEST(StringBuffer, WideEncodingsMatchWholeCharacters)
{
    // U+6100 U+4142 is 61 00 41 42 in UTF-16: "A" (00 41) sits across the two characters.
    const std::string straddle16 = "\xe6\x84\x80\xe4\x85\x82";
    // U+4142 U+6100 is 42 41 00 61 in UTF-16LE: "A" (41 00) sits across them.
    const std::string straddle16le = "\xe4\x85\x82\xe6\x84\x80";
    // U+0100 U+4142 is 00 00 01 00 00 00 41 42 in UTF-32: "A" (00 00 00 41) starts at byte 4.
    const std::string straddle32 = "\xc4\x80\xe4\x85\x82";
    struct Case {
        fw::TextEncoding encoding;
        std::string content;
        const char* find;
        const char* replacement;
        bool all;
        std::string expected;
    };
    // A match must begin on a character boundary: every 2 bytes in UTF-16 and every 4 in UTF-32.
    // The straddling texts alone must stay unchanged, and with a real "A" added, only that one is
    // replaced.
    const Case cases[] = {
        {fw::Encodings::UTF16, "ab", "b", "X", false, "aX"},
        {fw::Encodings::UTF16, "abab", "b", "XY", true, "aXYaXY"},
        {fw::Encodings::UTF16LE, "ab", "b", "X", false, "aX"},
        {fw::Encodings::UTF32, "ab", "b", "X", false, "aX"},
        {fw::Encodings::UTF16, straddle16, "A", "X", true, straddle16},
        {fw::Encodings::UTF16, straddle16 + "A", "A", "X", true, straddle16 + "X"},
        {fw::Encodings::UTF16LE, straddle16le, "A", "X", true, straddle16le},
        {fw::Encodings::UTF32, straddle32, "A", "X", true, straddle32},
        {fw::Encodings::UTF32, straddle32 + "A", "A", "", false, straddle32},
    };
    for (const Case& c : cases) {
        // The table is written in UTF-8, so the content is converted before it goes into the
        // buffer, while the search text is passed as it is and left for the buffer to convert.
        OpenBuffer b(fw::ConvertEncoding(c.content, c.encoding), c.encoding);
        if (c.all) b.ReplaceAll(c.find, c.replacement);
        else b.Replace(c.find, c.replacement);
        EXPECT_EQ(b.Bytes(), fw::ConvertEncoding(c.expected, c.encoding)) << c.content << " " << c.find;
        EXPECT_EQ(b.ToString(), c.expected);
    }
    // The length 4 is needed, as the string would otherwise end at its first zero byte.
    OpenBuffer ab(std::string("\0a\0b", 4), fw::Encodings::UTF16);
    ab.Replace("b", "X");
    EXPECT_EQ(ab.Bytes(), std::string("\0a\0X", 4));

    // U+6100 U+4100 U+4200 is 61 00 41 00 42 00: "AB" (00 41 00 42) starts at byte 2.
    const std::string across = "\xe6\x84\x80\xe4\x84\x80\xe4\x88\x80";
    struct FindCase {
        std::string content;
        int32_t start;
        int32_t expected;
    };
    // Start and result count bytes, not characters. The three characters before the real "AB" take
    // 6 bytes, so it is found at 7. In "ABAB" a start of 2 lies inside the first character, so the
    // next match is at 5.
    const FindCase finds[] = {{across, 1, 0}, {across + "AB", 1, 7}, {"ABAB", 2, 5}, {"xAB", 1, 3}};
    for (const FindCase& f : finds) {
        StringBuffer b(fw::ConvertEncoding(f.content, fw::Encodings::UTF16), fw::Encodings::UTF16);
        EXPECT_EQ(b.Find("AB", f.start), f.expected) << f.content << " from " << f.start;
    }
}

TEST(StringBuffer, FolderTreeUse)
{
    StringBuffer b;
    // Reserving 256 bytes in advance leaves room for many short entries before the block has to
    // grow.
    b.SetBufferSize(256);
    b.Append("17,");
    b.Append("42,");
    EXPECT_EQ(b.ToString(), "17,42,");
    // The conversion to a string must give the same text as ToString.
    EXPECT_EQ(static_cast<std::string>(b), "17,42,");
}
