/*
 * Covers the data wrappers: bytes in and out, reading ranges, editing in place, replacing the held
 * object, and parsing property lists into wrapper objects. Ranges are strict about where they
 * start, but reads cut a count that runs too far, while constructors and edits raise instead. The
 * tests about ownership compare the live object count outside an inner block, once the wrappers in
 * it are gone.
 */
#include <gtest/gtest.h>

#include "cf/CFArray.h"
#include "cf/CFBoolean.h"
#include "cf/CFData.h"
#include "cf/CFDictionary.h"
#include "cf/CFNumber.h"
#include "cf/CFString.h"
#include "platform/corefoundation/CFCore.h"

TEST(CFDataWrapper, StringRoundTripIsByteExact)
{
    // Holds each byte value once, then a valid UTF-8 pair and two bytes that are invalid in UTF-8,
    // so any text conversion on the way would show.
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    all += "\xC3\xA9 \xFF\xFE";
    for (const std::string& bytes : {all, std::string("\0\0x", 3), std::string()}) {
        auto d = CFData::FromString(bytes);
        EXPECT_EQ(d->Length(), static_cast<int32_t>(bytes.size()));
        EXPECT_EQ(d->Operator_Convert(), bytes);
        EXPECT_EQ(d->Value()->StringValue(), bytes);
    }
    auto m = CFMutableData::FromString("");
    m->Append(fw::MemoryBlock::FromString("ok"));   // empty input on the mutable class is mutable
    EXPECT_EQ(m->Operator_Convert(), "ok");
}

TEST(CFDataWrapper, ReadsAreCutToTheData)
{
    CFData d(std::string("0123456789"));
    // A count of 0 means up to the end, so (7, 0) gives "789", and (8, 5) is cut to two bytes. A
    // start equal to the length, 10, is allowed and gives nothing; 11 raises.
    struct Case {
        int32_t start, count;
        std::string want;
    } cases[] = {
        {0, 3, "012"}, {0, 20, "0123456789"}, {0, 0, "0123456789"}, {7, 0, "789"}, {8, 5, "89"}, {10, 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(d.Value(c.start, c.count)->StringValue(), c.want) << c.start;
    EXPECT_THROW(d.Value(11, 1), fw::OutOfBoundsException);
    EXPECT_THROW(d.Value(-1, 1), fw::OutOfBoundsException);
    EXPECT_THROW(CFData(fw::MemoryBlock::FromString("ab"), 3), fw::OutOfBoundsException);
    // A nil block is accepted only together with a count of 0.
    EXPECT_EQ(CFData(fw::Ref<fw::MemoryBlock>(), 0).Length(), 0);
    EXPECT_THROW(CFData(fw::Ref<fw::MemoryBlock>(), 1), fw::NilObjectException);
}

TEST(CFDataWrapper, MutableEditing)
{
    CFMutableData m;
    m.Append(fw::MemoryBlock::FromString("abcd"));
    // Growing fills the new bytes with zeros, and shrinking cuts from the end.
    m.Length(8);
    EXPECT_EQ(m.Operator_Convert(), std::string("abcd\0\0\0\0", 8));
    m.Length(4);
    m.IncreaseLength(3);
    EXPECT_EQ(m.Length(), 7);
    m.Length(4);
    // The new bytes may differ in number from those replaced: "bc" gives way to five, and 4 - 2 +
    // 5 makes 7 bytes.
    m.ReplaceBytes(1, 2, fw::MemoryBlock::FromString("XXXXX"));
    EXPECT_EQ(m.Operator_Convert(), "aXXXXXd");
    // A nil block puts nothing in place of the range, which deletes it.
    m.ReplaceBytes(1, 5, fw::Ref<fw::MemoryBlock>());
    EXPECT_EQ(m.Operator_Convert(), "ad");
    EXPECT_THROW(m.Delete(1, 5), fw::OutOfBoundsException);
    m.Append(fw::MemoryBlock::FromString("xyz"), 2);
    EXPECT_EQ(m.Operator_Convert(), "adxy");
    EXPECT_THROW(m.Append(fw::MemoryBlock::FromString("x"), 2), fw::OutOfBoundsException);
}

TEST(CFDataWrapper, ConversionReleasesTheOldDataOnce)
{
    CFIndex live = CFLiveObjectCount();
    {
        CFData d(std::string("old"));
        uint32_t old = d.Handle();
        // This extra reference keeps the old object alive after the conversion. A count of 1 then
        // proves that the wrapper released it exactly once.
        CFRetain(old);
        d.Operator_Convert("new");
        EXPECT_EQ(CFGetRetainCount(old), 1);
        EXPECT_EQ(d.GetRetainCount(), 1);
        CFRelease(old);
    }
    EXPECT_EQ(CFLiveObjectCount(), live);
}

TEST(CFDataWrapper, PropertyListParsesIntoWrappers)
{
    CFIndex live = CFLiveObjectCount();
    {
        CFData xml(std::string(R"(<?xml version="1.0"?><plist version="1.0"><dict>
            <key>name</key><string>Trovex</string>
            <key>count</key><integer>3</integer>
            <key>on</key><true/>
            <key>list</key><array><string>a</string><real>1.5</real></array>
            </dict></plist>)"));
        // Filled beforehand to show that a successful parse clears the text.
        std::string error = "left over";
        auto root = xml.CreateObjectFromPropertyList(error);
        EXPECT_EQ(error, "");
        auto dict = root.As<CFDictionary>();
        ASSERT_TRUE(dict);
        EXPECT_EQ(dict->Value(fw::New<CFString>("name")).As<CFString>()->Value(), "Trovex");
        EXPECT_EQ(dict->Value(fw::New<CFString>("count")).As<CFNumber>()->Value(), 3.0);
        EXPECT_TRUE(dict->Value(fw::New<CFString>("on")).As<CFBoolean>()->Value());
        auto list = dict->Value(fw::New<CFString>("list")).As<CFArray>();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->Count(), 2);
        // root and dict both refer to the dictionary, yet the count is 1, so the cast takes no
        // further reference.
        EXPECT_EQ(root->GetRetainCount(), 1);
    }
    EXPECT_EQ(CFLiveObjectCount(), live);
}

TEST(CFDataWrapper, MalformedPropertyListGivesTheErrorText)
{
    CFIndex live = CFLiveObjectCount();
    {
        CFData xml(std::string("<plist><dict><key>a</key><string>x</dict></plist>"));
        std::string error;
        EXPECT_FALSE(xml.CreateObjectFromPropertyList(error));
        EXPECT_NE(error.find("XML parse error at line 1"), std::string::npos) << error;
    }
    EXPECT_EQ(CFLiveObjectCount(), live);
}
