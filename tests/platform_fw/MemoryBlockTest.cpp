/*
 * Checks a resizable byte buffer: typed reads and writes in both byte orders, bounds checks, text
 * and colour fields, sharing, and blocks over outside memory. A table of typed cases, each pairing
 * a writer with a reader and the bytes expected, drives both the byte order test and the bounds
 * test. The other tests build small blocks by hand and compare raw bytes, so that a writer and a
 * reader with the same mistake cannot hide each other's error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/fw/values/MemoryBlock.h"

using namespace fw;

namespace {

// Returns a copy, so it can serve as a snapshot to compare with the block after a write that
// should fail.
std::vector<uint8_t> Bytes(const MemoryBlock& mb) { return std::vector<uint8_t>(mb.Data(), mb.Data() + mb.Size()); }

// The pointer arithmetic is unchecked: offset and length must lie inside the block.
std::vector<uint8_t> Slice(const MemoryBlock& mb, int64_t offset, int64_t length)
{
    return std::vector<uint8_t>(mb.Data() + offset, mb.Data() + offset + length);
}

// One accessor pair under test. The width must equal the number of expected bytes, since it sets
// both the slice compared and the last valid offset.
struct TypedCase {
    const char* name;
    int64_t width;
    std::function<void(MemoryBlock&, int64_t)> write;
    std::function<bool(const MemoryBlock&, int64_t)> readsBack;
    std::vector<uint8_t> littleEndianBytes;
};

// Values are chosen so that swapped or sign-damaged bytes show. For Int64, the negative of
// 0x0102030405060708 is 0xFEFDFCFBFAF9F8F8 in two's complement, stored low byte first as F8 F8 F9
// up to FE. For Single, 1.0 is 0x3F800000, stored as 00 00 80 3F. Several readers also view the
// same bits through another type: -2 as a Short is 0xFFFE as a UShort.
std::vector<TypedCase> TypedCases()
{
    return {
        {"Byte",
         1,
         [](MemoryBlock& m, int64_t o) { m.SetByte(o, 0xAB); },
         [](const MemoryBlock& m, int64_t o) { return m.Byte(o) == 0xAB && m.Int8Value(o) == int8_t(0xAB); },
         {0xAB}},
        {"Short",
         2,
         [](MemoryBlock& m, int64_t o) { m.SetShort(o, -2); },
         [](const MemoryBlock& m, int64_t o) { return m.Short(o) == -2 && m.UShort(o) == 0xFFFE; },
         {0xFE, 0xFF}},
        {"UInt16",
         2,
         [](MemoryBlock& m, int64_t o) { m.SetUInt16Value(o, 0x1234); },
         [](const MemoryBlock& m, int64_t o) { return m.UInt16Value(o) == 0x1234; },
         {0x34, 0x12}},
        {"Long",
         4,
         [](MemoryBlock& m, int64_t o) { m.SetLong(o, 0x01020304); },
         [](const MemoryBlock& m, int64_t o) { return m.Long(o) == 0x01020304 && m.Int32Value(o) == 0x01020304; },
         {0x04, 0x03, 0x02, 0x01}},
        {"UInt32",
         4,
         [](MemoryBlock& m, int64_t o) { m.SetUInt32Value(o, 0xF0E0D0C0u); },
         [](const MemoryBlock& m, int64_t o) { return m.UInt32Value(o) == 0xF0E0D0C0u && m.Long(o) < 0; },
         {0xC0, 0xD0, 0xE0, 0xF0}},
        {"Int64",
         8,
         [](MemoryBlock& m, int64_t o) { m.SetInt64Value(o, -0x0102030405060708LL); },
         [](const MemoryBlock& m, int64_t o) { return m.Int64Value(o) == -0x0102030405060708LL; },
         {0xF8, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE}},
        {"UInt64",
         8,
         [](MemoryBlock& m, int64_t o) { m.SetUInt64Value(o, 0x8877665544332211ULL); },
         [](const MemoryBlock& m, int64_t o) { return m.UInt64Value(o) == 0x8877665544332211ULL; },
         {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}},
        {"Single",
         4,
         [](MemoryBlock& m, int64_t o) { m.SetSingleValue(o, 1.0f); },
         [](const MemoryBlock& m, int64_t o) { return m.SingleValue(o) == 1.0f; },
         {0x00, 0x00, 0x80, 0x3F}},
        {"Double",
         8,
         [](MemoryBlock& m, int64_t o) { m.SetDoubleValue(o, -2.5); },
         [](const MemoryBlock& m, int64_t o) { return m.DoubleValue(o) == -2.5; },
         {0, 0, 0, 0, 0, 0, 0x04, 0xC0}},
    };
}

}   // namespace

TEST(MemoryBlock, NewBlockIsZeroFilledAndDefaultsToNativeLittleEndian)
{
    auto mb = NewMemoryBlock(64);
    ASSERT_TRUE(mb);
    EXPECT_EQ(mb->Size(), 64);
    EXPECT_TRUE(mb->LittleEndian);
    EXPECT_EQ(Bytes(*mb), std::vector<uint8_t>(64, 0));
    EXPECT_TRUE(NewMemoryBlock(0));
    // A negative size gives a null reference from the factory function but an exception from the
    // constructor; zero is a valid size.
    EXPECT_FALSE(NewMemoryBlock(-1));
    EXPECT_THROW(MemoryBlock(-1), OutOfBoundsException);
}

TEST(MemoryBlock, TypedAccessorsAtOddOffsetsInBothByteOrders)
{
    for (const auto& c : TypedCases()) {
        for (bool little : {true, false}) {
            MemoryBlock mb(24);
            mb.LittleEndian = little;
            const int64_t at = 3;   // unaligned on purpose
            c.write(mb, at);
            std::vector<uint8_t> expected = c.littleEndianBytes;
            // Big-endian storage is the same bytes reversed, so one table serves both orders:
            // 0x1234 is 34 12, then 12 34.
            if (!little) std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(Slice(mb, at, c.width), expected) << c.name << (little ? " LE" : " BE");
            EXPECT_TRUE(c.readsBack(mb, at)) << c.name << (little ? " LE" : " BE");
            // Nothing written outside the field.
            for (int64_t i = 0; i < mb.Size(); ++i)
                if (i < at || i >= at + c.width) {
                    // The block starts out zeroed, so a nonzero byte here is a stray write.
                    EXPECT_EQ(mb.Byte(i), 0) << c.name << " byte " << i;
                }
        }
    }
}

TEST(MemoryBlock, EveryAccessorChecksBoundsAndWritesNothingOnFailure)
{
    for (const auto& c : TypedCases()) {
        MemoryBlock mb(16);
        // Last offset at which the field still fits: 8 for an eight-byte value in 16 bytes, 15 for
        // a single byte.
        const int64_t last = mb.Size() - c.width;
        EXPECT_NO_THROW(c.write(mb, last)) << c.name;
        EXPECT_TRUE(c.readsBack(mb, last)) << c.name;
        // Taken after the valid write, so the block holds nonzero data that a failed write could
        // damage.
        const auto before = Bytes(mb);
        // One past the last offset overlaps the end by a single byte. The extreme values would
        // overflow a check that simply adds the width to the offset.
        for (int64_t bad : {last + 1, mb.Size(), int64_t(-1), int64_t(-8), INT64_MAX, INT64_MIN}) {
            EXPECT_THROW(c.write(mb, bad), OutOfBoundsException) << c.name << " at " << bad;
            EXPECT_THROW(c.readsBack(mb, bad), OutOfBoundsException) << c.name << " at " << bad;
        }
        EXPECT_EQ(Bytes(mb), before) << c.name;
    }
    MemoryBlock mb(8);
    EXPECT_THROW(mb.StringValue(4, 5), OutOfBoundsException);
    EXPECT_THROW(mb.StringValue(0, -1), OutOfBoundsException);
    EXPECT_THROW(mb.StringValue(-1, 2), OutOfBoundsException);
    EXPECT_THROW(mb.StringValue(1, INT64_MAX), OutOfBoundsException);
    // An empty read exactly at the end is in range, while one byte further is not.
    EXPECT_EQ(mb.StringValue(8, 0), "");
    // A pointer field takes eight bytes, so in this block it fits only at offset 0.
    EXPECT_THROW(mb.Ptr(1), OutOfBoundsException);
    EXPECT_THROW(mb.CString(9), OutOfBoundsException);
    // 32 bits are four bytes, and 5 + 4 passes the end at 8.
    EXPECT_THROW(mb.ColorValue(5, 32), OutOfBoundsException);
}

TEST(MemoryBlock, ResizeKeepsContentsAndZeroFillsGrowth)
{
    auto mb = NewMemoryBlock(8);
    // Nonzero values, so kept bytes can be told from zero fill.
    for (int i = 0; i < 8; ++i) mb->SetByte(i, static_cast<uint8_t>(i + 1));
    mb->SetSize(16);
    EXPECT_EQ(mb->Size(), 16);
    EXPECT_EQ(Slice(*mb, 0, 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Slice(*mb, 8, 8), std::vector<uint8_t>(8, 0));
    mb->SetSize(4);
    EXPECT_EQ(Bytes(*mb), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_THROW(mb->Byte(4), OutOfBoundsException);
    // Growing again must not bring back the bytes cut off before.
    mb->SetSize(8);
    EXPECT_EQ(Bytes(*mb), (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0, 0}));
    EXPECT_THROW(mb->SetSize(-1), OutOfBoundsException);
    // The refused resize must leave the old size in place.
    EXPECT_EQ(mb->Size(), 8);
}

TEST(MemoryBlock, TextAccessors)
{
    MemoryBlock mb(16);
    mb.SetCString(2, "abc");
    EXPECT_EQ(mb.CString(2), "abc");
    EXPECT_EQ(mb.Byte(5), 0);
    // No terminator before the end: the text runs to the block's end.
    MemoryBlock full(3);
    // The text fills the block exactly, leaving no room for a terminator.
    full.SetStringValue(0, 3, "xyz");
    EXPECT_EQ(full.CString(0), "xyz");
    EXPECT_EQ(full.CString(3), "");
    const auto before = Bytes(mb);
    EXPECT_THROW(mb.SetCString(10, "abcdef"), OutOfBoundsException);   // 6 bytes + 0 do not fit in 6
    EXPECT_EQ(Bytes(mb), before);

    // The length goes in byte 8 and the text in bytes 9 to 11, with no terminator needed.
    mb.SetPString(8, "hey");
    EXPECT_EQ(mb.Byte(8), 3);
    EXPECT_EQ(mb.PString(8), "hey");
    mb.SetByte(15, 200);   // a length byte that runs past the end
    EXPECT_THROW(mb.PString(15), OutOfBoundsException);

    // StringValue write: cut to the field, rest of the field zeroed, neighbours untouched.
    MemoryBlock f(8);
    // Filling with 0x11 first makes both the zeroed rest and the untouched neighbours visible.
    f.SetStringValue(std::string("\x11\x11\x11\x11\x11\x11\x11\x11", 8));
    // The field covers bytes 2 to 5: "ab" takes two and the other two become zero.
    f.SetStringValue(2, 4, "ab");
    EXPECT_EQ(f.StringValue(), std::string("\x11\x11"
                                           "ab\0\0\x11\x11",
                                           8));
    // Only "WX" fits the two-byte field; the rest is cut without an exception.
    f.SetStringValue(2, 2, "WXYZ");
    EXPECT_EQ(f.StringValue(0, 4), "\x11\x11WX");
    // Bytes are bytes: no encoding change, NULs kept.
    const std::string raw("\xff\x00\xfe", 3);
    auto r = MemoryBlock::FromString(raw);
    EXPECT_EQ(r->Size(), 3);
    EXPECT_EQ(r->StringValue(), raw);
}

TEST(MemoryBlock, WStringInBothByteOrders)
{
    const std::string text = "h\xC3\xA9llo \xF0\x9F\x98\x80";   // héllo + an astral character (surrogate pair)
    for (bool little : {true, false}) {
        MemoryBlock mb(32);
        mb.LittleEndian = little;
        mb.SetWString(2, text);
        EXPECT_EQ(mb.WString(2), text);
        // 'h' as one UTF-16 unit in the chosen order, then é = 0x00E9.
        EXPECT_EQ(mb.Byte(2), little ? 'h' : 0);
        // Read through the block's own byte order, the unit has the same value in both passes.
        EXPECT_EQ(mb.UShort(4), 0x00E9);
        // 8 units + terminator = 18 bytes.
        EXPECT_EQ(mb.UShort(2 + 16), 0);
    }
    MemoryBlock small(6);
    EXPECT_THROW(small.SetWString(0, "abc"), OutOfBoundsException);   // 3 units + 0 need 8 bytes
}

TEST(MemoryBlock, BigEndianFourCharacterCodeAndColorRecord)
{
    MemoryBlock code(4);
    code.LittleEndian = false;
    code.SetStringValue(0, 4, "tbar");
    // Text bytes are stored in the order given whatever the setting; only the numeric read depends
    // on it. 74 62 61 72 reads as 0x74626172 here and as 0x72616274 once the flag is flipped.
    EXPECT_EQ(code.UInt32Value(0), 0x74626172u);
    code.LittleEndian = true;
    EXPECT_EQ(code.UInt32Value(0), 0x72616274u);

    MemoryBlock rec(20);
    const Color colors[] = {Color(1, 2, 3), Color(255, 128, 0), Color(0, 0, 0), Color(9, 99, 199),
                            Color(255, 255, 255)};
    // Five colours at four bytes each fill the 20 bytes, at offsets 0, 4, 8, 12 and 16.
    for (int i = 0; i < 5; ++i) rec.SetColorValue(4 * i, 32, colors[i]);
    // The record survives the trip through a String of its 20 bytes.
    MemoryBlock back(20);
    // Colour records contain zero bytes, so the copy must go by length and not stop at a NUL.
    back.SetStringValue(0, 20, rec.StringValue(0, 20));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(back.ColorValue(4 * i, 32), colors[i]) << i;
    // The second colour starts at offset 4: a zero byte, then red 255 and green 128.
    EXPECT_EQ(rec.Byte(4), 0);
    EXPECT_EQ(rec.Byte(5), 255);
    EXPECT_EQ(rec.Byte(6), 128);

    MemoryBlock c16(2);
    // Channels at their minimum or maximum come back exactly even though 16 bits cannot hold every
    // 24-bit colour.
    c16.SetColorValue(0, 16, Color(255, 0, 255));
    EXPECT_EQ(c16.ColorValue(0, 16), Color(255, 0, 255));
    EXPECT_THROW(c16.ColorValue(0, 12), UnsupportedFormatException);
}

TEST(MemoryBlock, IsSharedThroughRefAndClonedOnRequest)
{
    auto a = NewMemoryBlock(4);
    // Copying the reference shares one block, so a write through b shows in a; Clone gives
    // separate bytes.
    Ref<MemoryBlock> b = a;
    b->SetLong(0, 42);
    EXPECT_EQ(a->Long(0), 42);
    auto c = a->Clone();
    c->SetLong(0, 7);
    EXPECT_EQ(a->Long(0), 42);
    EXPECT_TRUE(*a == *b);
    EXPECT_FALSE(*a == *c);
    c->SetLong(0, 42);
    EXPECT_TRUE(*a == *c);
    // The first four bytes still match, so the size alone makes the blocks unequal.
    c->SetSize(5);
    EXPECT_FALSE(*a == *c);

    auto holder = NewMemoryBlock(8);
    holder->SetPtr(0, a);
    EXPECT_EQ(holder->Ptr(0), a->Address());
    // A null reference is stored as address 0.
    holder->SetPtr(0, Ref<MemoryBlock>());
    EXPECT_EQ(holder->Ptr(0), 0u);
}

TEST(MemoryBlock, ExternalBlockIsCheckedAndCannotResize)
{
    auto storage = std::make_shared<std::vector<uint8_t>>(6, 0);
    // The block works directly on the vector's memory, and the shared pointer is handed over along
    // with the raw address.
    auto ext = MemoryBlock::External(storage->data(), 6, storage);
    ext->SetShort(4, 0x0102);
    // The low byte of 0x0102 comes first and lands in the vector itself, not in a copy.
    EXPECT_EQ((*storage)[4], 0x02);
    EXPECT_THROW(ext->Long(4), OutOfBoundsException);
    EXPECT_THROW(ext->SetSize(10), UnsupportedOperationException);
}
