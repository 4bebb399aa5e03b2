#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/corefoundation/CFCore.h"
#include "platform/corefoundation/CFPreferences.h"
#include "support/ConfigHome.h"
#include "support/FileFixture.h"

namespace {

CFStringRef Str(const char* s) { return CFStringCreateWithCString(0, s, kCFStringEncodingUTF8); }

int32_t IntValue(const char* key, CFStringRef app)
{
    CFStringRef k = Str(key);
    CFPropertyListRef v = CFPreferencesCopyAppValue(k, app);
    CFRelease(k);
    int32_t n = -1;
    if (v && CFGetTypeID(v) == CFNumberGetTypeID()) CFNumberGetValue(v, kCFNumberSInt32Type, &n);
    if (v) CFRelease(v);
    return n;
}

void SetInt(const char* key, int32_t n, CFStringRef app)
{
    CFStringRef k = Str(key);
    CFNumberRef v = CFNumberCreate(0, kCFNumberSInt32Type, &n);
    CFPreferencesSetAppValue(k, v, app);
    CFRelease(v);
    CFRelease(k);
}

}  // namespace

TEST(CFPreferencesTest, AFailedWriteKeepsTheChangeForTheNextTry)
{
    testfs::TempDir dir;
    dir.File("blocked");   // a file where the folder should be: no write can succeed, not even as root
    testfs::ConfigHome home(dir / "blocked/config");
    CFStringRef app = Str("com.example.prefs");
    SetInt("count", 7, app);
    EXPECT_FALSE(CFPreferencesAppSynchronize(app));
    EXPECT_EQ(IntValue("count", app), 7);
    ASSERT_EQ(::unlink((dir / "blocked").c_str()), 0);
    EXPECT_TRUE(CFPreferencesAppSynchronize(app));
    EXPECT_TRUE(testfs::Exists(dir / "blocked/config/com.example.prefs.plist"));
    CFPreferencesResetForTesting();
    EXPECT_EQ(IntValue("count", app), 7);
    CFRelease(app);
}

TEST(CFPreferencesTest, SynchronizingReadsWhatAnotherWriterStoredUnderOurChanges)
{
    testfs::TempDir dir;
    testfs::ConfigHome home(dir.path());
    CFStringRef app = Str("com.example.shared");
    SetInt("mine", 1, app);
    ASSERT_TRUE(CFPreferencesAppSynchronize(app));
    testfs::WriteFile(dir / "com.example.shared.plist",
                      "<plist version=\"1.0\"><dict><key>mine</key><integer>5</integer>"
                      "<key>theirs</key><integer>2</integer></dict></plist>");
    SetInt("mine", 3, app);
    ASSERT_TRUE(CFPreferencesAppSynchronize(app));
    EXPECT_EQ(IntValue("mine", app), 3);
    EXPECT_EQ(IntValue("theirs", app), 2);
    CFStringRef k = Str("theirs");
    CFPreferencesSetAppValue(k, 0, app);   // removes it
    CFRelease(k);
    ASSERT_TRUE(CFPreferencesAppSynchronize(app));
    CFPreferencesResetForTesting();
    EXPECT_EQ(IntValue("theirs", app), -1);
    EXPECT_EQ(IntValue("mine", app), 3);
    CFRelease(app);
}

TEST(CFPreferencesTest, StoredValuesAreCopiesAndNamesStayInTheFolder)
{
    testfs::TempDir dir;
    testfs::ConfigHome home(dir.path());
    CFStringRef app = Str("com.example.copies");
    CFMutableArrayRef list = CFArrayCreateMutable(0, 0, &kCFTypeArrayCallBacks);
    CFStringRef key = Str("list");
    CFPreferencesSetAppValue(key, list, app);
    CFArrayAppendValue(list, key);
    CFPropertyListRef stored = CFPreferencesCopyAppValue(key, app);
    ASSERT_NE(stored, 0u);
    EXPECT_EQ(CFArrayGetCount(stored), 0);
    CFRelease(stored);
    CFRelease(list);
    CFRelease(key);
    CFRelease(app);
    CFStringRef escape = Str("../escape");
    SetInt("x", 1, escape);
    EXPECT_FALSE(CFPreferencesAppSynchronize(escape));
    EXPECT_FALSE(testfs::Exists(dir / "../escape.plist"));
    CFRelease(escape);
}
