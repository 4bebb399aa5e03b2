/*
 * Exercises the dictionary wrappers through objects and raw handles: storing, removing, bulk
 * construction, listing and visiting entries. Nil or 0 as a value removes an entry, while a nil
 * key is harmless to HasKey but raises on lookup. Visiting goes through an applier that stays
 * registered with CoreFoundation after the call, so the last test clears it itself.
 */
#include <gtest/gtest.h>

#include <map>

#include "cf/CFDictionary.h"
#include "cf/CFNumber.h"
#include "cf/CFString.h"
#include "platform/corefoundation/CFCore.h"

namespace {

fw::Ref<CFObject> S(const char* t) { return fw::New<CFString>(t); }
std::string Text(const fw::Ref<CFObject>& o) { return o ? o.As<CFString>()->Value() : "<nil>"; }

// Keeps the texts and not the objects, so it adds no references of its own. contexts grows by one
// per visit, so its length also shows a repeated call that the map would hide.
class Recorder : public iCFDictionaryApplier {
public:
    void Apply(const fw::Ref<CFObject>& key, const fw::Ref<CFObject>& value, int32_t context) override
    {
        seen[Text(key)] = Text(value);
        contexts.push_back(context);
    }
    std::map<std::string, std::string> seen;
    std::vector<int32_t> contexts;
};

}   // namespace

TEST(CFDictionaryWrapper, SetRemoveAndLookUp)
{
    CFMutableDictionary d;
    auto key = S("k");
    auto value = S("v");
    d.Value(key, value);
    EXPECT_EQ(d.Count(), 1);
    EXPECT_EQ(value->GetRetainCount(), 2);
    // This key is a new object with the same text, so keys are matched by content. The replaced
    // value loses the dictionary's reference and drops from 2 to 1.
    d.Value(S("k"), S("w"));   // an equal key replaces the entry
    EXPECT_EQ(d.Count(), 1);
    EXPECT_EQ(value->GetRetainCount(), 1);
    auto got = d.Value(key);
    EXPECT_EQ(Text(got), "w");
    d.Value(key, nullptr);   // nil removes
    EXPECT_EQ(d.Count(), 0);
    EXPECT_EQ(Text(got), "w");   // the wrapper outlives the entry
    EXPECT_FALSE(d.Value(key));
    EXPECT_EQ(d.RawValue(key->Handle()), 0u);
    d.Remove(key);   // not present: nothing
    d.RawValue(key->Handle(), value->Handle());
    EXPECT_TRUE(d.HasKey(key));
    // A raw value of 0 removes the entry, just as nil does in the object form.
    d.RawValue(key->Handle(), 0u);
    EXPECT_FALSE(d.HasKey(key->Handle()));
    EXPECT_FALSE(d.HasKey(fw::Ref<CFObject>()));
    EXPECT_FALSE(d.HasKey(0u));
    EXPECT_THROW(d.Value(fw::Ref<CFObject>()), fw::NilObjectException);
    try {
        d.RemoveRaw(0);
        FAIL();
    } catch (CFNilObjectException& e) {
        // The raw form reports itself under the name Remove.
        EXPECT_EQ(e.MethodName, "Remove");
        EXPECT_EQ(e.ClassName, "CFMutableDictionary");
    }
}

TEST(CFDictionaryWrapper, ArrayConstructorTable)
{
    fw::Array<fw::Ref<CFObject>> keys{S("a"), S("b"), S("c")};
    fw::Array<fw::Ref<CFObject>> five{S("1"), S("2"), S("3"), S("4"), S("5")};
    fw::Array<fw::Ref<CFObject>> two{S("1"), S("2")};
    // Surplus values are ignored: three keys with five values give three entries, and "c" gets
    // "3". Too few values raise.
    CFDictionary d(keys, five);
    EXPECT_EQ(d.Count(), 3);
    EXPECT_EQ(Text(d.Value(S("c"))), "3");
    EXPECT_THROW(CFDictionary(keys, two), fw::OutOfBoundsException);
    EXPECT_THROW(CFDictionary(fw::Ref<fw::MemoryBlock>(), fw::New<fw::MemoryBlock>(4), 1), CFNilObjectException);
    // Each 4-byte block holds one handle, but a count of 2 needs 8 bytes.
    EXPECT_THROW(CFDictionary(fw::New<fw::MemoryBlock>(4), fw::New<fw::MemoryBlock>(4), 2), fw::OutOfBoundsException);
}

TEST(CFDictionaryWrapper, KeysAndValuesCorrespond)
{
    CFMutableDictionary d;
    for (const char* k : {"x", "y", "z"}) d.Value(S(k), S((std::string(k) + "!").c_str()));
    fw::Array<fw::Ref<CFObject>> keys, values;
    d.GetKeysAndValues(keys, values);
    ASSERT_EQ(keys.Count(), 3);
    ASSERT_EQ(values.Count(), 3);
    // The order of entries is not fixed, so only the pairing by index is checked; each value is
    // its key plus "!".
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Text(keys[i]) + "!", Text(values[i]));
    EXPECT_EQ(d.GetKeys().Count(), 3);
    // Three handles of 4 bytes each.
    EXPECT_EQ(d.GetRawValues()->Size(), 12);
    auto copy = d.GetMutableCopy();
    copy->RemoveAll();
    EXPECT_EQ(d.Count(), 3);
}

TEST(CFDictionaryWrapper, ApplyVisitsEveryEntryAndKeepsTheApplier)
{
    CFIndex live = CFLiveObjectCount();
    {
        CFMutableDictionary d;
        d.Value(S("a"), S("1"));
        d.Value(S("b"), S("2"));
        auto rec = fw::New<Recorder>();
        d.ApplyFunction(rec, 77);
        EXPECT_EQ(rec->seen, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
        EXPECT_EQ(rec->contexts, (std::vector<int32_t>{77, 77}));
        EXPECT_EQ(CoreFoundation::CurrentDictionaryApplier().get(), rec.get());
        // Raises even though the dictionary has entries and an earlier applier is still
        // registered.
        EXPECT_THROW(d.ApplyFunction(nullptr, 0), CFNilObjectException);
        CoreFoundation::CustomDictionaryApplier(nullptr);
        // 1 and 2 are not real handles, so this also shows that they are left alone when no
        // applier is set.
        CoreFoundation::DictionaryApplierFunction(1, 2, nullptr);   // no applier: nothing
    }
    EXPECT_EQ(CFLiveObjectCount(), live);
}
