/*
 * Covers text going into and out of the string wrappers, edits on the mutable one, and the
 * exceptions raised for bad ranges and released objects. Text enters as UTF-8, is measured in
 * UTF-16 units and leaves in the encoding asked for. The last test follows the raw references to
 * show that replacing a string releases the old one exactly once.
 */
#include <gtest/gtest.h>

#include "cf/CFString.h"
#include "platform/corefoundation/CFCore.h"

TEST(CFStringWrapper, EmptyAndSimpleText)
{
    auto empty = fw::New<CFString>("");
    EXPECT_EQ(empty->Length(), 0);
    EXPECT_EQ(empty->Value(), "");
    auto m = fw::New<CFMutableString>("");
    m->Append(fw::New<CFString>("ok"));
    EXPECT_EQ(m->Value(), "ok");

    auto abc = fw::New<CFString>("abc");
    EXPECT_EQ(abc->Length(), 3);
    EXPECT_EQ(abc->Value(), "abc");
    EXPECT_EQ(abc->UTF8String(), "abc");
    EXPECT_EQ(abc->ASCIIString(), "abc");
    // A default TextEncoding yields little-endian UTF-16, two bytes per letter. The length 6 is
    // spelled out because std::string would otherwise stop at the first zero byte.
    EXPECT_EQ(abc->Value(fw::TextEncoding()), std::string("a\0b\0c\0", 6));
    EXPECT_EQ(abc->Value(fw::Encodings::UTF16BE), std::string("\0a\0b\0c", 6));
}

TEST(CFStringWrapper, TextBeyondTheBMPKeepsItsTail)
{
    // One unit for x, two for the surrogate pair, one each for y and z make 5.
    auto s = fw::New<CFString>("x\xF0\x9F\x98\x80yz");   // x, U+1F600, y, z
    EXPECT_EQ(s->Length(), 5);                           // UTF-16 units
    EXPECT_EQ(s->Value(), "x\xF0\x9F\x98\x80yz");
    // Starting at character 2 and taking 2 gives the whole emoji and y; counting in units would
    // return the pair alone and lose y.
    EXPECT_EQ(s->Characters(2, 2), "\xF0\x9F\x98\x80y");   // characters, 1-based
}

TEST(CFStringWrapper, RangesAndComparisons)
{
    auto abcd = fw::New<CFString>("abcd");
    EXPECT_EQ(abcd->Characters(1, 2), "ab");
    // The range constructor counts from 0, so (1, 2) is "bc", while Characters(1, 2) above counts
    // from 1 and gives "ab". Starting at 3 with length 2 would end at 5, past the 4 units, and
    // raises.
    EXPECT_EQ(fw::New<CFString>(abcd, 1, 2)->Value(), "bc");
    EXPECT_THROW(CFString(abcd, 3, 2), fw::OutOfBoundsException);
    EXPECT_THROW(CFString(abcd, -1, 1), fw::OutOfBoundsException);
    // The operator accepts a null Ref and answers -1, whereas Compare raises for null.
    EXPECT_EQ(abcd->Operator_Compare(fw::Ref<CFString>()), -1);
    EXPECT_EQ(fw::New<CFString>("abc")->Operator_Compare("abc"), 0);
    EXPECT_EQ(abcd->Operator_Add("!"), "abcd!");
    EXPECT_EQ(abcd->Operator_AddRight("!"), "!abcd");
    auto A = fw::New<CFString>("A"), a = fw::New<CFString>("a");
    EXPECT_NE(A->Compare(a, 0), 0);
    EXPECT_EQ(A->Compare(a, kCFCompareCaseInsensitive), 0);
    EXPECT_THROW(A->Compare(nullptr, 0), fw::NilObjectException);
}

TEST(CFStringWrapper, MutableEditing)
{
    auto m = CFMutableString::FromString("ab");
    // Pad sets the final length in both directions: from 2 to 5 it adds three dashes, and from 5
    // to 1 it cuts the text down to "a".
    m->Pad(5, fw::New<CFString>("-"), 0);
    EXPECT_EQ(m->Value(), "ab---");
    m->Pad(1, fw::New<CFString>("-"), 0);
    EXPECT_EQ(m->Value(), "a");
    m->Insert(0, fw::New<CFString>("<"));
    // Inserting at exactly Length() is allowed and appends; 9 lies beyond the three units and
    // raises.
    m->Insert(m->Length(), fw::New<CFString>(">"));
    EXPECT_EQ(m->Value(), "<a>");
    EXPECT_THROW(m->Insert(9, fw::New<CFString>("x")), fw::OutOfBoundsException);
    m->Truncate(m->Length());
    EXPECT_EQ(m->Value(), "<a>");
    m->Truncate(0);
    EXPECT_EQ(m->Value(), "");
    EXPECT_THROW(m->Delete(0, 1), fw::OutOfBoundsException);
    auto t = CFMutableString::FromString("  mixed Case  ");
    t->Trim();
    t->ToUppercase();
    EXPECT_EQ(t->Value(), "MIXED CASE");
    // Capitalize also lowers the letters after the first, since the text is all upper case by now.
    t->Capitalize();
    EXPECT_EQ(t->Value(), "Mixed Case");
    auto gm = fw::New<CFString>("abc")->GetMutableCopy();
    gm->Append(fw::New<CFString>("d"));
    EXPECT_EQ(gm->Value(), "abcd");
}

TEST(CFStringWrapper, CheckNamesTheMethodAndClass)
{
    auto m = fw::New<CFMutableString>();
    m->Destructor();
    try {
        m->ToUppercase();
        FAIL();
    } catch (CFNilObjectException& e) {
        EXPECT_EQ(e.MethodName, "ToUppercase");
        EXPECT_EQ(e.ClassName, "CFMutableString");
    }
}

TEST(CFStringWrapper, ConversionReplacesTheReferenceOnce)
{
    CFIndex live = CFLiveObjectCount();
    {
        auto s = fw::New<CFString>("old");
        uint32_t old = s->Handle();
        // Keeps the old string readable after the wrapper lets go of it. A count of 1 afterwards
        // means the wrapper released its share once, and the count of 1 on the new string means no
        // surplus retain was taken.
        CFRetain(old);   // watch it
        s->Operator_Convert("new");
        EXPECT_EQ(CFGetRetainCount(old), 1);
        EXPECT_EQ(s->Value(), "new");
        EXPECT_EQ(s->GetRetainCount(), 1);
        CFRelease(old);
        auto fresh = CFString::FromString("made");
        EXPECT_EQ(fresh->Value(), "made");
        auto copy = fresh->Copy();
        EXPECT_EQ(copy->Value(), "made");
    }
    EXPECT_EQ(CFLiveObjectCount(), live);
}
