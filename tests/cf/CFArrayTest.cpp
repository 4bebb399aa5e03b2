/*
 * Checks how the array wrappers hold references, treat indexes outside the array and report
 * missing elements. Strings turns short texts into objects and Join turns an array back into one
 * text, so the result of several edits can be compared as a word such as "abd". Retain counts are
 * read through the wrappers that the test still holds, which shows when an array takes and drops
 * its share.
 */
#include <gtest/gtest.h>

#include <functional>

#include "cf/CFArray.h"
#include "cf/CFString.h"
#include "platform/corefoundation/CFCore.h"

namespace {

fw::Array<fw::Ref<CFObject>> Strings(std::initializer_list<const char*> texts)
{
    fw::Array<fw::Ref<CFObject>> list;
    for (const char* t : texts) list.Append(fw::New<CFString>(t));
    return list;
}

std::string Text(const fw::Ref<CFObject>& o) { return o.As<CFString>()->Value(); }

std::string Join(const CFArray& a)
{
    std::string out;
    for (int32_t i = 0; i < a.Count(); ++i) out += Text(a.Value(i));
    return out;
}

}   // namespace

TEST(CFArrayWrapper, ListConstructorRetainsEachElementWhileItLives)
{
    auto list = Strings({"a", "b", "c"});
    {
        CFArray arr(list);
        EXPECT_EQ(arr.Count(), 3);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(arr.RawValue(i), list[i]->GetReference());
            // One reference belongs to the wrapper in list and one to the array. The equal handle
            // above shows that the element itself is stored, not a copy.
            EXPECT_EQ(list[i]->GetRetainCount(), 2);
        }
        auto v = arr.Value(1);
        EXPECT_TRUE(v.IsA<CFString>());
        // The wrapper returned by Value holds its own reference, next to those of list and arr.
        EXPECT_EQ(v->GetRetainCount(), 3);
    }
    for (auto& s : list) EXPECT_EQ(s->GetRetainCount(), 1);
    EXPECT_THROW(CFArray(fw::Array<fw::Ref<CFObject>>{nullptr}), fw::NilObjectException);
}

TEST(CFArrayWrapper, EmptyListGivesAMutableArrayOnTheMutableClass)
{
    CFArray frozen(fw::Array<fw::Ref<CFObject>>{});
    EXPECT_EQ(frozen.Count(), 0);
    CFMutableArray m(fw::Array<fw::Ref<CFObject>>{});
    m.Append(fw::New<CFString>("x"));
    EXPECT_EQ(m.Count(), 1);
}

TEST(CFArrayWrapper, RawValuesClampToTheArray)
{
    CFArray arr(Strings({"a", "b", "c"}));
    // A negative start moves to 0 and the length stays as asked, so (-3, 2) gives the first two
    // elements. A length past the end is cut, so (2, 3) gives one, and a start past the end gives
    // none.
    struct Case {
        int32_t start, length;
        size_t want;
        uint32_t first;
    } cases[] = {
        {-3, 2, 2, arr.RawValue(0)}, {0, 8, 3, arr.RawValue(0)}, {0, 0, 0, 0}, {2, 3, 1, arr.RawValue(2)}, {5, 2, 0, 0},
    };
    for (const auto& c : cases) {
        auto raw = arr.RawValues(c.start, c.length);
        EXPECT_EQ(static_cast<size_t>(raw.Count()), c.want) << c.start << "," << c.length;
        if (c.want) {
            EXPECT_EQ(raw[0], c.first);
        }
    }
    EXPECT_EQ(arr.Values(1, 5).Count(), 2);
    // Reading a single element does not clamp as the ranges do; it raises.
    EXPECT_THROW(arr.RawValue(3), fw::OutOfBoundsException);
    EXPECT_THROW(arr.Value(-1), fw::OutOfBoundsException);
}

TEST(CFArrayWrapper, MutableIndexHandling)
{
    CFMutableArray m;
    EXPECT_THROW(m.Value(0, fw::New<CFString>("x")), fw::OutOfBoundsException);   // nothing to replace
    m.Append(fw::New<CFString>("b"));
    // Insert clamps its index: -1 goes to the front and Count() + 10 to the end, so "b" becomes
    // "ab" and then "abd".
    m.Insert(-1, fw::New<CFString>("a"));
    m.Insert(m.Count() + 10, fw::New<CFString>("d"));
    EXPECT_EQ(Join(m), "abd");
    // Replacing clamps to an existing element, here the last, so "d" becomes "c"; -4 below hits
    // the first.
    m.Value(m.Count() + 10, fw::New<CFString>("c"));
    EXPECT_EQ(Join(m), "abc");
    m.Value(-4, fw::New<CFString>("A"));
    EXPECT_EQ(Join(m), "Abc");
    // Remove ignores an index outside the array, so the three elements stay.
    m.Remove(-1);
    m.Remove(m.Count());
    EXPECT_EQ(m.Count(), 3);
    m.Exchange(0, 2);
    EXPECT_EQ(Join(m), "cbA");
    EXPECT_THROW(m.Exchange(0, 3), fw::OutOfBoundsException);
    auto s = fw::New<CFString>("raw");
    auto block = fw::New<fw::MemoryBlock>(4);
    block->SetUInt32Value(0, s->Handle());
    m.RawAppend(block);
    m.RawInsert(0, s->Handle());
    EXPECT_EQ(Join(m), "rawcbAraw");
    // The test's wrapper holds one reference and the array two, one for each place where s stands.
    EXPECT_EQ(s->GetRetainCount(), 3);
    m.RemoveAll();
    EXPECT_EQ(s->GetRetainCount(), 1);
}

TEST(CFArrayWrapper, MissingElementsNameTheOperation)
{
    CFMutableArray m;
    struct Case {
        std::function<void()> call;
        const char* method;
    } cases[] = {
        {[&] { m.Append(nullptr); }, "Append"},
        {[&] { m.RawAppend(0u); }, "RawAppend:Integer"},
        {[&] { m.RawInsert(0, fw::Ref<fw::MemoryBlock>()); }, "RawInsert:MemoryBlock"},
        {[&] { m.RawValue(0, 0u); }, "RawValue:Integer"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.method;
        } catch (CFNilObjectException& e) {
            EXPECT_EQ(e.MethodName, c.method);
            EXPECT_EQ(e.ClassName, "CFMutableArray");
        }
    }
}

TEST(CFArrayWrapper, MutableCopyIsIndependent)
{
    CFArray src(Strings({"a", "b"}));
    auto copy = src.GetMutableCopy();
    copy->Append(fw::New<CFString>("c"));
    copy->Remove(0);
    EXPECT_EQ(Join(src), "ab");
    EXPECT_EQ(Join(*copy), "bc");
}

TEST(CFArrayWrapper, BlockConstructorReadsOnlyWhatTheBlockHolds)
{
    auto s = fw::New<CFString>("x");
    auto block = fw::New<fw::MemoryBlock>(4);
    block->SetUInt32Value(0, s->Handle());
    // The block has 4 bytes, room for one 32-bit handle, so a count of 2 would read past its end.
    EXPECT_THROW(CFArray(block, 2), fw::OutOfBoundsException);
    EXPECT_THROW(CFArray(fw::Ref<fw::MemoryBlock>(), 1), fw::NilObjectException);
    CFArray one(block, 1);
    EXPECT_EQ(Join(one), "x");
}
