/*
 * Checks the preference store through its public calls, against real plist files in temporary
 * folders. Changes made with SetInt stay pending until CFPreferencesAppSynchronize merges them
 * with the file and writes it, and IntValue reads the outcome back. Several tests call
 * CFPreferencesResetForTesting before a last read, so that the answer has to come from disk and
 * not from memory. Each test points the store at its own folder with testfs::ConfigHome before it
 * touches a preference.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/corefoundation/CFCore.h"
#include "platform/corefoundation/CFPreferences.h"
#include "support/ConfigHome.h"
#include "support/FileFixture.h"

namespace {

CFStringRef Str(const char* s) { return CFStringCreateWithCString(0, s, kCFStringEncodingUTF8); }

// Gives -1 both for a key that is absent and for a value that is not a number, so a test cannot
// tell a stored -1 from a missing one.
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

// One-digit arguments give texts of equal length: Plist(1, 2) and Plist(1, 7) differ in a single
// byte, so the file size cannot reveal the change.
std::string Plist(int32_t mine, int32_t theirs)
{
    return "<plist version=\"1.0\"><dict><key>mine</key><integer>" + std::to_string(mine) +
           "</integer><key>theirs</key><integer>" + std::to_string(theirs) + "</integer></dict></plist>";
}

// Waits until the clock the kernel stamps files with has passed the file's last change, so that a
// stamp taken now is one the store trusts.
void WaitPastLastChange(const std::string& path)
{
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Takes the later of the two times, comparing nanoseconds only when the seconds are equal: 10
    // s 5 ns beats 10 s 3 ns.
    const timespec last = st.st_ctim.tv_sec > st.st_mtim.tv_sec ||
                                  (st.st_ctim.tv_sec == st.st_mtim.tv_sec && st.st_ctim.tv_nsec > st.st_mtim.tv_nsec)
                              ? st.st_ctim
                              : st.st_mtim;
    for (;;) {
        timespec now{};
        // The precise clock runs ahead of the coarse one, so it could end the wait while a new
        // write would still get the same stamp.
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec > last.tv_sec || (now.tv_sec == last.tv_sec && now.tv_nsec > last.tv_nsec)) return;
        ::usleep(1000);
    }
}

}   // namespace

TEST(CFPreferencesTest, AnUnchangedFileIsNotReadAgainAndAnotherWritersChangeIs)
{
    struct Row {
        const char* what;
        std::function<void(const std::string& file)> change;
        int32_t theirs;   // what the domain holds after the change
    };
    const Row rows[] = {
        {"rewritten in place at the same size with a new time",
         [](const std::string& file) {
             testfs::WriteFile(file, Plist(1, 7));
             // This moves the modification time backwards, so a store that only looked for a newer
             // time would miss the change.
             testfs::SetMtime(file, 1'600'000'000);
         },
         7},
        {"replaced by a rename, with the old file's times",
         [](const std::string& file) {
             struct stat st {};
             ASSERT_EQ(::stat(file.c_str(), &st), 0);
             testfs::WriteFile(file + ".new", Plist(1, 8));
             // With size and modification time equal to the old file's, only what belongs to the
             // new inode, such as its number or change time, gives the replacement away.
             const timespec times[2] = {st.st_atim, st.st_mtim};
             ::utimensat(AT_FDCWD, (file + ".new").c_str(), times, 0);
             ASSERT_EQ(std::rename((file + ".new").c_str(), file.c_str()), 0);
         },
         8},
        {"removed", [](const std::string& file) { ASSERT_EQ(::unlink(file.c_str()), 0); }, -1},
    };
    for (const Row& r : rows) {
        testfs::TempDir dir;
        testfs::ConfigHome home(dir.path());
        CFPreferencesResetForTesting();
        CFStringRef app = Str("com.example.stamped");
        const std::string file = dir / "com.example.stamped.plist";
        testfs::WriteFile(file, Plist(1, 2));
        WaitPastLastChange(file);
        ASSERT_EQ(IntValue("theirs", app), 2) << r.what;

        // Counted after the first read has loaded the file, so the synchronize that follows must
        // add nothing.
        const int reads = CFPreferencesFileReadsForTesting();
        ASSERT_TRUE(CFPreferencesAppSynchronize(app)) << r.what;
        EXPECT_EQ(CFPreferencesFileReadsForTesting(), reads) << r.what;

        r.change(file);
        SetInt("mine", 9, app);   // a pending change of this process stays over theirs
        ASSERT_TRUE(CFPreferencesAppSynchronize(app)) << r.what;
        EXPECT_EQ(IntValue("theirs", app), r.theirs) << r.what;
        EXPECT_EQ(IntValue("mine", app), 9) << r.what;
        // Up to here the answers may come from memory; now the file must hold the merged result.
        // In the removed row that is a new file with mine = 9 and no theirs.
        CFPreferencesResetForTesting();
        EXPECT_EQ(IntValue("theirs", app), r.theirs) << r.what;
        EXPECT_EQ(IntValue("mine", app), 9) << r.what;
        CFRelease(app);
    }
}

TEST(CFPreferencesTest, AFailedWriteKeepsTheChangeForTheNextTry)
{
    testfs::TempDir dir;
    dir.File("blocked");   // a file where the folder should be: no write can succeed, not even as root
    testfs::ConfigHome home(dir / "blocked/config");
    CFStringRef app = Str("com.example.prefs");
    SetInt("count", 7, app);
    EXPECT_FALSE(CFPreferencesAppSynchronize(app));
    EXPECT_EQ(IntValue("count", app), 7);
    // With the blocking file gone, the next synchronize has to create both missing folders and
    // write the 7 without a second SetInt.
    ASSERT_EQ(::unlink((dir / "blocked").c_str()), 0);
    EXPECT_TRUE(CFPreferencesAppSynchronize(app));
    EXPECT_TRUE(testfs::Exists(dir / "blocked/config/com.example.prefs.plist"));
    CFPreferencesResetForTesting();
    EXPECT_EQ(IntValue("count", app), 7);
    CFRelease(app);
}

// A store file that is a link, or that belongs to another user, stays so when it is written.
TEST(CFPreferencesTest, AWriteKeepsTheStoresLinkOwnerAndMode)
{
    testfs::TempDir dir;
    testfs::ConfigHome home(dir.path());
    dir.File("dotfiles.plist", Plist(1, 2), 0640);
    // Giving a file to another user needs privilege, so the test stops here when it runs without
    // it.
    ASSERT_EQ(::chown((dir / "dotfiles.plist").c_str(), 65534, 65534), 0);
    dir.Link("dotfiles.plist", "com.example.kept.plist");
    CFStringRef app = Str("com.example.kept");
    SetInt("mine", 4, app);
    ASSERT_TRUE(CFPreferencesAppSynchronize(app));
    // LStat looks at the name itself. A write that renamed a new file over that name would leave a
    // regular file here and the link's target unchanged.
    const struct stat link = testfs::LStat(dir / "com.example.kept.plist");
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    const struct stat file = testfs::LStat(dir / "dotfiles.plist");
    EXPECT_EQ(file.st_mode & 07777, 0640u);
    EXPECT_EQ(file.st_uid, 65534u);
    EXPECT_EQ(file.st_gid, 65534u);
    CFPreferencesResetForTesting();
    EXPECT_EQ(IntValue("mine", app), 4);
    EXPECT_EQ(IntValue("theirs", app), 2);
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
    // The file now says mine = 5 and theirs = 2; the pending 3 must win over the 5 while the 2 is
    // taken in.
    SetInt("mine", 3, app);
    ASSERT_TRUE(CFPreferencesAppSynchronize(app));
    EXPECT_EQ(IntValue("mine", app), 3);
    EXPECT_EQ(IntValue("theirs", app), 2);
    CFStringRef k = Str("theirs");
    // The removal is a pending change too, and must not be undone by the 2 still in the file.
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
    // Appending after the set tells a copy from a kept reference: a store that held the list
    // itself would report one element.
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
    // The name is refused when it is to become a file path; the SetInt before it reports nothing.
    EXPECT_FALSE(CFPreferencesAppSynchronize(escape));
    EXPECT_FALSE(testfs::Exists(dir / "../escape.plist"));
    CFRelease(escape);
}
