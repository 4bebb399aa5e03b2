/*
 * Checks who owns a reference when CF objects pass through the wrapper classes. The tests make a
 * raw reference, wrap it, and compare retain counts before, during and after the wrapper's life;
 * where nothing may leak at all, the live-object count is compared as well. CFObject is driven
 * directly first, then through CoreFoundation::CreateObjectFromReference, which chooses the
 * wrapper class from the reference's type, and last come the callback records handed to
 * collections. A reference from a Create call is released by hand at the end of its test, unless a
 * wrapper took it over with the retain flag false.
 */
#include <gtest/gtest.h>

#include "cf/CFArray.h"
#include "cf/CFBoolean.h"
#include "cf/CFBundle.h"
#include "cf/CFData.h"
#include "cf/CFDate.h"
#include "cf/CFDictionary.h"
#include "cf/CFNumber.h"
#include "cf/CFObject.h"
#include "cf/CFString.h"
#include "cf/CFURL.h"
#include "cf/CoreFoundation.h"
#include "platform/corefoundation/CFCore.h"

namespace {

uint32_t NewString(const char* text) { return CFStringCreateWithCString(0, text, kCFStringEncodingUTF8); }

// Returns the exception by value, so its fields can be checked after the handler has ended. When f
// raises nothing, the test is marked as failed but runs on with an exception whose names are
// empty, so the caller's name checks report too. An exception of another type is not caught here.
template <class F>
CFNilObjectException CatchNil(F&& f)
{
    try {
        f();
    } catch (CFNilObjectException& e) {
        return e;
    }
    ADD_FAILURE() << "no CFNilObjectException";
    return CFNilObjectException("", "");
}

}   // namespace

TEST(CFObjectRoot, ZeroReferenceRaisesBeforeAnyRetain)
{
    // Counted before the attempt, so an object left behind by the failed constructor would show as
    // a difference.
    CFIndex live = CFLiveObjectCount();
    auto e = CatchNil([] { CFObject o(0, true); });
    EXPECT_EQ(e.MethodName, "Constructor");
    EXPECT_EQ(e.ClassName, "CFObject");
    EXPECT_TRUE(e.Message.empty());
    EXPECT_EQ(CFLiveObjectCount(), live);
}

TEST(CFObjectRoot, RetainFlagDecidesWhoPays)
{
    // The string starts at 1. Each wrapper made with true adds a retain of its own, giving 2 and
    // then 3, and gives it back when the inner scope ends, so the count returns to 1.
    uint32_t s = NewString("abc");
    {
        CFObject kept(s, true);
        EXPECT_EQ(kept.GetRetainCount(), 2);
        CFObject second(s, true);
        EXPECT_EQ(CFGetRetainCount(s), 3);
    }
    EXPECT_EQ(CFGetRetainCount(s), 1);
    // This extra retain is the one the adopting wrapper uses up: the count goes to 2, stays 2 when
    // the wrapper is made with false, and falls to 1 at its end. Without it the wrapper would free
    // the string and the count could not be read afterwards.
    CFRetain(s);
    {
        CFObject adopted(s, false);
        EXPECT_EQ(CFGetRetainCount(s), 2);
    }
    EXPECT_EQ(CFGetRetainCount(s), 1);
    CFRelease(s);
}

TEST(CFObjectRoot, DirectDestructorReleasesOnceAndClearsTheReference)
{
    uint32_t s = NewString("abc");
    {
        auto o = fw::New<CFObject>(s, true);
        // The string is at 2 here, one for the test and one for the wrapper. The first call gives
        // back the wrapper's share; the second call, and the normal end of the Ref, must find a
        // zero reference and release nothing, or the test's own share would be lost.
        o->Destructor();
        EXPECT_EQ(CFGetRetainCount(s), 1);
        o->Destructor();
        EXPECT_EQ(o->Handle(), 0u);
        EXPECT_EQ(o->GetReference(), o->Handle());
        // Once the reference is zero, a method that needs it raises under its own name and does
        // not go on with zero.
        auto e = CatchNil([&] { o->GetRetainCount(); });
        EXPECT_EQ(e.MethodName, "GetRetainCount");
    }
    EXPECT_EQ(CFGetRetainCount(s), 1);
    CFRelease(s);
}

TEST(CFObjectRoot, EqualsTable)
{
    auto a = fw::New<CFString>("abc");
    auto b = fw::New<CFString>("abc");
    // A second wrapper around the very same reference, while b is built separately from equal
    // text. Both must equal a, so equality follows the content and not the wrapper's address; a
    // number never equals a string, and a null argument raises.
    auto sameRef = fw::New<CFObject>(a->Handle(), true);
    auto n = fw::New<CFNumber>(1.0, 6);
    EXPECT_TRUE(a->Equals(sameRef));
    EXPECT_TRUE(a->Equals(b));
    EXPECT_FALSE(a->Equals(n));
    EXPECT_THROW(a->Equals(nullptr), fw::NilObjectException);
    EXPECT_EQ(a->ID(), static_cast<int32_t>(CFStringGetTypeID()));
}

TEST(CFFactory, WrapsEachTypeInItsClass)
{
    uint32_t s = NewString("x");
    uint32_t ms = CFStringCreateMutable(0, 0);
    uint32_t arr = CFArrayCreateMutable(0, 0, &kCFTypeArrayCallBacks);
    uint32_t dict = CFDictionaryCreateMutable(0, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    uint32_t data = CFDataCreateMutable(0, 0);
    double v = 2;
    uint32_t num = CFNumberCreate(0, kCFNumberFloat64Type, &v);
    uint32_t date = CFDateCreate(0, 5);
    uint32_t path = NewString("/tmp");
    uint32_t url = CFURLCreateWithFileSystemPath(0, path, kCFURLPOSIXPathStyle, true);
    uint32_t bundle = CFBundleGetMainBundle();
    struct Case {
        uint32_t ref;
        const char* cls;
        bool ok;
    } cases[] = {
        {s, "CFString", true},      {ms, "CFString", true},
        {arr, "CFArray", true},     {dict, "CFDictionary", true},
        {data, "CFData", true},     {num, "CFNumber", true},
        {date, "CFDate", true},     {url, "CFURL", true},
        {bundle, "CFBundle", true}, {kCFBooleanTrue, "CFBoolean", true},
    };
    for (const auto& c : cases) {
        // Read, not assumed to be 1: the main bundle and the true constant are shared objects
        // whose count this test does not control.
        CFIndex before = CFGetRetainCount(c.ref);
        {
            fw::Ref<CFObject> w = CoreFoundation::CreateObjectFromReference(c.ref, true);
            ASSERT_TRUE(w);
            EXPECT_EQ(CFGetRetainCount(c.ref), before + 1) << c.cls;
            // The mutable classes are asked first, because a mutable wrapper that also counts as
            // its plain class would otherwise pass unnoticed. "mutable" matches no expected name,
            // so ms, which comes from CFStringCreateMutable, must still arrive as a plain
            // CFString.
            std::string name = w.IsA<CFMutableString>() || w.IsA<CFMutableArray>() || w.IsA<CFMutableDictionary>() ||
                                       w.IsA<CFMutableData>()
                                   ? "mutable"
                               : w.IsA<CFString>()     ? "CFString"
                               : w.IsA<CFArray>()      ? "CFArray"
                               : w.IsA<CFDictionary>() ? "CFDictionary"
                               : w.IsA<CFData>()       ? "CFData"
                               : w.IsA<CFNumber>()     ? "CFNumber"
                               : w.IsA<CFDate>()       ? "CFDate"
                               : w.IsA<CFURL>()        ? "CFURL"
                               : w.IsA<CFBundle>()     ? "CFBundle"
                               : w.IsA<CFBoolean>()    ? "CFBoolean"
                                                       : "?";
            EXPECT_EQ(name, c.cls);
        }
        EXPECT_EQ(CFGetRetainCount(c.ref), before) << c.cls;
    }
    // The bundle and the boolean constant are left out: they come from a Get call and a constant,
    // so this test owns no reference to them.
    for (uint32_t r : {s, ms, arr, dict, data, num, date, path, url}) CFRelease(r);
}

TEST(CFFactory, ZeroAndUnregisteredTypes)
{
    // Zero gives an empty Ref here, without an exception. The constructor object called directly
    // further down does raise, and the exception names CFObject, the root class, not CFString.
    EXPECT_FALSE(CoreFoundation::CreateObjectFromReference(0, true));
    CFIndex before = CFGetRetainCount(kCFNull);
    EXPECT_THROW(CoreFoundation::CreateObjectFromReference(kCFNull, true), fw::KeyNotFoundException);
    EXPECT_EQ(CFGetRetainCount(kCFNull), before);   // the retain taken for it is given back
    CFStringConstructor f;
    auto e = CatchNil([&] { f.CreateObject(0); });
    EXPECT_EQ(e.ClassName, "CFObject");
    uint32_t s = NewString("x");
    // With false the wrapper takes over the only reference, so no CFRelease follows. Resetting the
    // Ref drops the count from 1 to nothing.
    fw::Ref<CFObject> adopted = CoreFoundation::CreateObjectFromReference(s, false);
    EXPECT_EQ(CFGetRetainCount(s), 1);
    adopted.reset();
    EXPECT_EQ(CFGetTypeID(s), 0u);   // the wrapper's end freed it
}

TEST(CFFactory, CallbackRecords)
{
    auto a = CoreFoundation::ArrayCallbacks();
    // A second call must hand back the same block, not a fresh copy.
    EXPECT_EQ(a.get(), CoreFoundation::ArrayCallbacks().get());
    EXPECT_EQ(a->Size(), static_cast<int64_t>(sizeof(CFArrayCallBacks)));
    EXPECT_EQ(a->Int64Value(0), 0);   // version
    EXPECT_EQ(CoreFoundation::DictionaryKeyCallbacks()->Size(), static_cast<int64_t>(sizeof(CFDictionaryKeyCallBacks)));
    EXPECT_EQ(CoreFoundation::DictionaryValueCallbacks()->Size(),
              static_cast<int64_t>(sizeof(CFDictionaryValueCallBacks)));
    // The block's bytes are read as the CF struct itself, so its field layout has to match the
    // struct and its entries have to be the static functions of CoreFoundation.
    auto* rec = reinterpret_cast<const CFDictionaryKeyCallBacks*>(CoreFoundation::DictionaryKeyCallbacks()->Data());
    EXPECT_EQ(rec->hash, &CoreFoundation::HashCallback);
    EXPECT_EQ(rec->retain, &CoreFoundation::RetainCallback);
    // The callbacks answer zero for a zero reference where the wrapper classes raise.
    EXPECT_EQ(CoreFoundation::RetainCallback(0, 0), 0u);
    EXPECT_EQ(CoreFoundation::HashCallback(0), 0u);
    EXPECT_EQ(CoreFoundation::CopyDescriptionCallback(0), 0u);
    uint32_t s = NewString("x");
    // The retain callback has to return the reference, because a CF collection stores what the
    // callback returns, not what was passed in.
    EXPECT_EQ(CoreFoundation::RetainCallback(0, s), s);
    EXPECT_EQ(CFGetRetainCount(s), 2);
    CoreFoundation::ReleaseCallback(0, s);
    EXPECT_EQ(CFGetRetainCount(s), 1);
    CFRelease(s);
}
