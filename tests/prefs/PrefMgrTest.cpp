/*
 * Checks how settings travel between a preferences file's resource fork and the global values in
 * mPreferences. Constructing a PrefMgr opens or creates the file and loads the globals; its
 * setters write named resources, which the tests read back both through PrefMgr and straight from
 * the fork. The globals outlive each test, so the fixture saves and restores them.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <sys/xattr.h>

#include "PrefsTestSupport.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/files/ResourceFork.h"
#include "prefs/PrefMgr.h"
#include "prefs/mPreferences.h"

using fw::Ref;

namespace {

// Gives each test its own preferences path and puts the changed globals back afterwards. The tests
// need user extended attributes, so SetUp tries one on a probe file and skips where the file
// system refuses it.
class PrefMgrTest : public PrefsFolderTest {
protected:
    void SetUp() override
    {
        PrefsFolderTest::SetUp();
        const std::string probe = folder_ + "/probe";
        WriteFile(probe, "");
        if (::setxattr(probe.c_str(), "user.probe", "1", 1, 0) != 0) GTEST_SKIP() << "no user xattrs here";
        // The order here has to match the indexes used in TearDown.
        saved_ = {mPreferences::SelectExpanded, mPreferences::CalculateFolderSize, mPreferences::SingleClickBrowsing,
                  mPreferences::SortFoldersFirst};
        savedThumbs_ = mPreferences::MaxThumbnailSize;
    }
    void TearDown() override
    {
        mPreferences::SelectExpanded = saved_[0];
        mPreferences::CalculateFolderSize = saved_[1];
        mPreferences::SingleClickBrowsing = saved_[2];
        mPreferences::SortFoldersFirst = saved_[3];
        mPreferences::MaxThumbnailSize = savedThumbs_;
        PrefsFolderTest::TearDown();
    }
    std::string PrefsPath() const { return folder_ + "/Trovex Prefs"; }
    // Opens the fork again on each call, so a test looks at the file and not at what a PrefMgr
    // holds.
    Ref<fw::ResourceFork> Fork() const { return fw::FolderItem::FromPath(PrefsPath())->OpenResourceFork(); }

    std::array<bool, 4> saved_{};
    int32_t savedThumbs_ = 0;
};

}   // namespace

TEST_F(PrefMgrTest, FirstUseCreatesTheFileAndLoadsTheDefaults)
{
    // Both start away from their defaults, false and 20, so the checks below pass only if the
    // constructor really loads them.
    mPreferences::SelectExpanded = true;
    mPreferences::MaxThumbnailSize = 0;
    {
        PrefMgr prefs;
        EXPECT_TRUE(prefs.Opened);
        EXPECT_FALSE(mPreferences::SelectExpanded);
        EXPECT_FALSE(mPreferences::CalculateFolderSize);
        EXPECT_EQ(mPreferences::MaxThumbnailSize, 20);
        EXPECT_FALSE(mPreferences::SingleClickBrowsing);
        EXPECT_FALSE(mPreferences::SortFoldersFirst);
    }
    Ref<fw::ResourceFork> fork = Fork();
    ASSERT_TRUE(fork);
    EXPECT_EQ(fork->GetResource("Ownr", 128), "TRVX");
    EXPECT_EQ(fork->GetNamedResource("Ownr", "Owner ID"), "TRVX");
}

// A setting is found by type and name. The first of a type gets ID 128 and the next 129, and
// writing a setting again replaces its data under the same ID instead of adding a resource.
TEST_F(PrefMgrTest, SettingsAreNamedResourcesThatKeepTheirIDs)
{
    PrefMgr prefs;
    prefs.SetBoolean("Single_Click", true, "OPTS");
    prefs.SetInteger("Other", -5, "OPTS");
    EXPECT_TRUE(prefs.GetBoolean("OPTS", "Single_Click", false));
    EXPECT_EQ(prefs.GetInteger("OPTS", "Other", 0), -5);
    Ref<fw::ResourceFork> fork = Fork();
    EXPECT_EQ(fork->GetNamedResource("OPTS", "Single_Click"), "1");
    const int32_t first = fork->ResourceID("OPTS", 0);
    const int32_t second = fork->ResourceID("OPTS", 1);
    EXPECT_EQ(first, 128);
    EXPECT_EQ(second, 129);
    prefs.SetBoolean("Single_Click", false, "OPTS");
    // The fork is opened again to see the rewritten value; a count still at 2 shows that nothing
    // was added.
    fork = Fork();
    EXPECT_EQ(fork->ResourceCount("OPTS"), 2);
    EXPECT_EQ(fork->ResourceID("OPTS", 0), first);
    EXPECT_EQ(fork->GetResource("OPTS", first), "0");

    // "STR " resources carry a length byte.
    prefs.SetString("Name", "hello", "STR ");
    EXPECT_EQ(Fork()->GetNamedResource("STR ", "Name"), std::string("\x05hello"));
    EXPECT_EQ(prefs.ReadSTR("STR ", "Name", "dflt"), "hello");
    // A stored empty string reads like a missing one: both give the caller's default.
    prefs.SetString("Empty", "", "OPTS");
    EXPECT_EQ(prefs.ReadSTR("OPTS", "Empty", "dflt"), "dflt");
    EXPECT_EQ(prefs.ReadSTR("OPTS", "Missing", "dflt"), "dflt");

    prefs.SetColor("Colour", fw::Color(1, 2, 3), "OPTS");
    EXPECT_EQ(prefs.GetColor("OPTS", "Colour", fw::Color()), fw::Color(1, 2, 3));
    // A missing component becomes 0 and is not taken from the default, so "9,8" gives 9, 8, 0 and
    // not 9, 8, 7.
    prefs.SetString("Short", "9,8", "OPTS");
    EXPECT_EQ(prefs.GetColor("OPTS", "Short", fw::Color(7, 7, 7)), fw::Color(9, 8, 0));

    prefs.RemoveResource("OPTS");
    EXPECT_EQ(Fork()->ResourceCount("OPTS"), 0);
}

TEST_F(PrefMgrTest, StoredSettingsReachTheGlobalsAndFilesResolve)
{
    const std::string target = folder_ + "/target";
    fw::FolderItem(target).CreateAsFolder();
    {
        PrefMgr prefs;
        prefs.SetBoolean("Select_Expanded", true, "STR ");
        prefs.SetInteger("Max_Thumbnail_Size", 33, "OPTS");
        prefs.SetBoolean("Sort_Folders_First", true, "OPTS");
        prefs.SetFile("Start", fw::FolderItem::FromPath(target), "alis");
        // The file look-ups below are made after closing, and still have to answer.
        prefs.ClosePrefs();
        EXPECT_FALSE(prefs.Opened);
        Ref<fw::FolderItem> f = prefs.GetFile("Start", fw::Color(), "alis");
        ASSERT_TRUE(f);
        EXPECT_EQ(f->NativePath(), target);
        EXPECT_EQ(prefs.GetFolderItem(0)->NativePath(), target);
        EXPECT_FALSE(prefs.GetFile("Nothing", fw::Color(), "alis"));
    }
    // The globals are loaded on construction, so a second PrefMgr is needed to see the stored
    // values arrive.
    PrefMgr again;
    EXPECT_TRUE(mPreferences::SelectExpanded);
    EXPECT_EQ(mPreferences::MaxThumbnailSize, 33);
    EXPECT_TRUE(mPreferences::SortFoldersFirst);
    EXPECT_FALSE(mPreferences::SingleClickBrowsing);
}

// A file whose owner resource is not TRVX is neither loaded nor written: the globals keep their
// values, reads give the caller's default and setters leave the fork alone.
TEST_F(PrefMgrTest, AFileOfAnotherOwnerIsNotUsed)
{
    WriteFile(PrefsPath(), "");
    Ref<fw::ResourceFork> fork = fw::FolderItem::FromPath(PrefsPath())->CreateResourceFork();
    ASSERT_TRUE(fork);
    fork->AddResource("XXXX", "Ownr", 128, "Owner ID");
    fork->AddResource("1", "OPTS", 128, "Single_Click");
    fork->Close();

    mPreferences::SingleClickBrowsing = false;
    // 3 is neither the default 20 nor a stored value, so any load would show.
    mPreferences::MaxThumbnailSize = 3;
    PrefMgr prefs;
    EXPECT_FALSE(prefs.Opened);
    EXPECT_FALSE(mPreferences::SingleClickBrowsing);
    EXPECT_EQ(mPreferences::MaxThumbnailSize, 3);   // left as it was
    EXPECT_FALSE(prefs.GetBoolean("OPTS", "Single_Click", false));
    prefs.SetBoolean("Single_Click", false, "OPTS");   // does nothing
    // Still "1": had the setter above written, this would be "0".
    EXPECT_EQ(Fork()->GetNamedResource("OPTS", "Single_Click"), "1");
    EXPECT_EQ(Fork()->ResourceCount("OPTS"), 1);
    EXPECT_EQ(Fork()->GetResource("Ownr", 128), "XXXX");
}
