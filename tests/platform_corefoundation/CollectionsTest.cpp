/*
 * Checks who owns what in arrays and dictionaries, and how both treat ranges and keys that miss.
 * Most checks compare CFGetRetainCount before and after a call, where the creating test itself
 * accounts for one reference. Callback records built on the Count functions show what a collection
 * asks of its callbacks, while the visiting test compares CFLiveObjectCount to find leaked
 * objects.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/corefoundation/CFCore.h"

namespace {

CFStringRef Str(const char* utf8) { return CFStringCreateWithCString(0, utf8, kCFStringEncodingUTF8); }

// A callback record that counts what the collection asks of it.
struct Counts {
    int retains = 0, releases = 0, equals = 0, hashes = 0;
};
// Shared by the four callbacks, which get no context argument to count into; a test that uses them
// clears it first.
Counts g;
CFTypeRef CountRetain(CFAllocatorRef, CFTypeRef v)
{
    ++g.retains;
    return CFRetain(v);
}
void CountRelease(CFAllocatorRef, CFTypeRef v)
{
    ++g.releases;
    CFRelease(v);
}
Boolean CountEqual(CFTypeRef a, CFTypeRef b)
{
    ++g.equals;
    return CFEqual(a, b);
}
CFHashCode CountHash(CFTypeRef v)
{
    ++g.hashes;
    return CFHash(v);
}

}   // namespace

TEST(CFArrays, TypeCallbacksRetainWhileHeld)
{
    CFStringRef a = Str("a"), b = Str("b");
    CFTypeRef values[] = {a, b};
    CFMutableArrayRef arr = CFArrayCreateMutable(0, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(arr, a);
    CFArrayAppendValue(arr, b);
    CFArrayAppendValue(arr, a);
    EXPECT_EQ(CFGetRetainCount(a), 3);
    // The slot gives up a (3 to 2) and takes b (2 to 3).
    CFArraySetValueAtIndex(arr, 2, b);
    EXPECT_EQ(CFGetRetainCount(a), 2);
    EXPECT_EQ(CFGetRetainCount(b), 3);
    CFArrayRef copy = CFArrayCreateCopy(0, arr);
    // The array now holds a, b, b, and the copy retains each slot by itself, so b goes from 3 to
    // 5.
    EXPECT_EQ(CFGetRetainCount(b), 5);
    CFRelease(copy);
    CFArrayRemoveValueAtIndex(arr, 0);
    CFArrayRemoveValueAtIndex(arr, 7);   // outside: nothing
    EXPECT_EQ(CFArrayGetCount(arr), 2);
    EXPECT_EQ(CFGetRetainCount(a), 1);
    CFRelease(arr);
    EXPECT_EQ(CFGetRetainCount(b), 1);

    CFArrayRef plain = CFArrayCreate(0, values, 2, nullptr);   // no callbacks: no retains
    EXPECT_EQ(CFGetRetainCount(a), 1);
    EXPECT_EQ(CFArrayGetValueAtIndex(plain, 1), b);
    EXPECT_EQ(CFArrayGetValueAtIndex(plain, 2), 0u);
    CFRelease(plain);
    CFRelease(a);
    CFRelease(b);
}

TEST(CFArrays, CustomRecordIsHonoured)
{
    g = Counts{};
    // The null entry is the description callback, which none of these calls needs.
    CFArrayCallBacks cb = {0, CountRetain, CountRelease, nullptr, CountEqual};
    CFStringRef a = Str("a"), a2 = Str("a"), z = Str("z");
    CFTypeRef values[] = {a, z};
    CFArrayRef arr = CFArrayCreate(0, values, 2, &cb);
    EXPECT_EQ(g.retains, 2);
    // a2 is created apart from a with the same text, so the match has to come from CountEqual and
    // not from comparing handles.
    EXPECT_TRUE(CFArrayContainsValue(arr, CFRangeMake(0, 2), a2));
    EXPECT_GT(g.equals, 0);
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(arr, CFRangeMake(0, 2), z), 1);
    CFRelease(arr);
    EXPECT_EQ(g.releases, 2);
    EXPECT_EQ(CFGetRetainCount(a), 1);
    for (CFTypeRef r : {a, a2, z}) CFRelease(r);
}

TEST(CFArrays, GetValuesCopiesOnlyWhatLiesInside)
{
    CFStringRef a = Str("a"), b = Str("b");
    CFTypeRef values[] = {a, b};
    CFArrayRef arr = CFArrayCreate(0, values, 2, &kCFTypeArrayCallBacks);
    CFTypeRef out[5] = {7, 7, 7, 7, 7};
    // The range covers indexes -1 to 3. Each value keeps its offset in the range, so index 0 lands
    // in out[1], and slots for indexes outside the array keep their 7.
    CFArrayGetValues(arr, CFRangeMake(-1, 5), out);
    EXPECT_EQ(out[0], 7u);
    EXPECT_EQ(out[1], a);
    EXPECT_EQ(out[2], b);
    EXPECT_EQ(out[3], 7u);
    CFRelease(arr);
    CFRelease(a);
    CFRelease(b);
}

TEST(CFDictionaries, KeyCallbacksCompareByValue)
{
    g = Counts{};
    CFDictionaryKeyCallBacks kcb = {0, CountRetain, CountRelease, nullptr, CountEqual, CountHash};
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(0, 0, &kcb, &kCFTypeDictionaryValueCallBacks);
    CFStringRef k1 = Str("key"), k2 = Str("key"), v1 = Str("one"), v2 = Str("two");
    CFDictionarySetValue(d, k1, v1);
    CFDictionarySetValue(d, k2, v2);   // an equal key replaces the value
    EXPECT_EQ(CFDictionaryGetCount(d), 1);
    EXPECT_EQ(CFDictionaryGetValue(d, k2), v2);
    EXPECT_GT(g.hashes, 0);
    EXPECT_EQ(g.retains, 1);   // the key is taken once
    EXPECT_EQ(CFGetRetainCount(v1), 1);
    EXPECT_EQ(CFGetRetainCount(v2), 2);
    // k2 finds the entry although k1 is the stored key; the single counted release is that of k1.
    CFDictionaryRemoveValue(d, k2);
    EXPECT_EQ(g.releases, 1);
    EXPECT_EQ(CFGetRetainCount(v2), 1);
    CFDictionaryAddValue(d, k1, v1);
    CFDictionaryAddValue(d, k1, v2);   // Add keeps a present value
    EXPECT_EQ(CFDictionaryGetValue(d, k1), v1);
    // v2 serves here as a key that is not in the dictionary.
    CFDictionaryReplaceValue(d, v2, v2);   // Replace adds nothing
    EXPECT_EQ(CFDictionaryGetCount(d), 1);
    CFRelease(d);
    for (CFTypeRef r : {k1, k2, v1, v2}) EXPECT_EQ(CFGetRetainCount(r), 1);
    for (CFTypeRef r : {k1, k2, v1, v2}) CFRelease(r);
}

TEST(CFDictionaries, CopyStringKeysAreImmutableCopies)
{
    CFMutableStringRef key = CFStringCreateMutable(0, 0);
    CFStringAppendCString(key, "name", kCFStringEncodingUTF8);
    CFMutableDictionaryRef d =
        CFDictionaryCreateMutable(0, 0, &kCFCopyStringDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(d, key, kCFBooleanTrue);
    EXPECT_EQ(CFGetRetainCount(key), 1);   // a copy was stored, not the mutable key
    // Had the dictionary kept this very string, its text and hash would have changed under the
    // entry, and the lookup by "name" would fail.
    CFStringAppendCString(key, "-changed", kCFStringEncodingUTF8);
    CFStringRef plain = Str("name");
    EXPECT_EQ(CFDictionaryGetValue(d, plain), kCFBooleanTrue);
    CFRelease(plain);
    CFRelease(d);
    CFRelease(key);
}

namespace {
struct Visit {
    CFMutableDictionaryRef dict;
    std::map<std::string, int> seen;
};
// Empties the dictionary on the first call, so the other two visits depend on keys the snapshot
// keeps alive. The 32-byte buffer is ample for the one-letter keys used here.
void Applier(CFTypeRef key, CFTypeRef, void* context)
{
    auto* v = static_cast<Visit*>(context);
    char buf[32];
    CFStringGetCString(key, buf, sizeof buf, kCFStringEncodingUTF8);
    v->seen[buf]++;
    CFDictionaryRemoveAllValues(v->dict);   // changing the dictionary during the visit is safe
}
}   // namespace

TEST(CFDictionaries, ApplyVisitsASnapshot)
{
    CFIndex live = CFLiveObjectCount();
    {
        CFMutableDictionaryRef d =
            CFDictionaryCreateMutable(0, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        for (const char* k : {"a", "b", "c"}) {
            CFStringRef s = Str(k);
            CFDictionarySetValue(d, s, s);
            // Leaves the dictionary as the only owner, so removing an entry would free its string
            // if the snapshot held no reference.
            CFRelease(s);
        }
        Visit v{d, {}};
        CFDictionaryApplyFunction(d, Applier, &v);
        EXPECT_EQ(v.seen.size(), 3u);
        EXPECT_EQ(CFDictionaryGetCount(d), 0);
        CFRelease(d);
    }
    // Also catches a snapshot that is never released.
    EXPECT_EQ(CFLiveObjectCount(), live);
}
