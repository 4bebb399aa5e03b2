/*
 * Exercises the preferences store against real files in a temporary folder: defaults, saving and
 * loading each kind of value, damaged or unreadable documents, and the copying of settings into
 * globals. The usual path is to set values, save, call ResetForTesting to drop what is in memory,
 * and load, so that what is read afterwards comes from the document. The fixture collects the
 * messages meant for the user in messages_, which lets a test tell a silent load from a reported
 * one. Some tests also touch process-wide state, the window sets in TransportManager and the
 * startup globals.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <set>
#include <string>
#include <unistd.h>

#include "PrefsTestSupport.h"
#include "core/MGlobals.h"
#include "platform/fw/files/FolderItem.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "prefs/TransportableArray.h"
#include "prefs/TransportableBinary.h"
#include "prefs/TransportableColor.h"
#include "prefs/TransportableDouble.h"
#include "prefs/TransportableInteger.h"
#include "prefs/TransportableString.h"
#include "prefs/TransportableThemes.h"
#include "prefs/TransportableTrovexWindows.h"
#include "prefs/mPreferences.h"

using fw::Ref;

using prefstest::Names;

namespace {}   // namespace

using PreferencesTest = PrefsFolderTest;

TEST_F(PreferencesTest, WithoutADocumentEveryGetterGivesItsDefault)
{
    Preferences::Load();
    EXPECT_EQ(Preferences::StringValue("List_Size", "10"), "10");
    EXPECT_EQ(Preferences::IntegerValue("Spring_Loading", 15), 15);
    EXPECT_TRUE(Preferences::BooleanValue("Use_Tabs", true));
    Ref<fw::FolderItem> dflt = fw::FolderItem::FromPath("/");
    EXPECT_EQ(Preferences::FolderItemValue("Default_Folder", dflt), dflt);
    EXPECT_FALSE(Preferences::ObjectValue("ThemeSet"));
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(Preferences::FileName(), "com.quenbrook.trovex.xml");
    // The first quit writes the document.
    EXPECT_TRUE(Preferences::Save());
    // Load leaves a store behind even when it finds no document, so Save has something to write.
    // Without a Load or a setter before it, Save writes nothing, as
    // SaveWithoutAStoreLeavesTheDocumentAlone shows.
    EXPECT_TRUE(Exists(DocPath()));
    // The document must be the only file, so a save may not leave a temporary one behind.
    EXPECT_EQ(Names(folder_), std::set<std::string>{"com.quenbrook.trovex.xml"});
}

TEST_F(PreferencesTest, EveryKindSurvivesSaveAndLoad)
{
    const std::string kept = folder_ + "/start here";
    fw::FolderItem(kept).CreateAsFolder();
    // The characters <, > and & have a meaning in XML and must be escaped on the way out and
    // restored on the way in.
    Preferences::SetStringValue("List_Font", "A <Font> & Co");
    // Text made only of blanks is easily lost by an XML reader that drops white space between
    // tags.
    Preferences::SetStringValue("Spaces", "   ");
    Preferences::SetIntegerValue("Selected_Theme", -1);
    Preferences::SetBooleanValue("Use_Tabs", false);
    Preferences::SetBooleanValue("Collapse_All", true);
    Preferences::SetFolderItemValue("Default_Folder", fw::FolderItem::FromPath(kept));
    auto themes = fw::New<TransportableThemes>();
    // A theme is an array with its name at index 0 and binary data at index 1. For "One" the data
    // is 20 bytes of the letter O.
    for (const char* name : {"One", "Two"}) {
        auto t = fw::New<TransportableArray>();
        t->Append(fw::New<TransportableString>(name));
        t->Append(fw::New<TransportableBinary>(std::string(20, name[0])));
        themes->MyThemes.Append(t);
    }
    Preferences::SetObjectValue("ThemeSet", themes);
    Preferences::SetObjectValue("Colour", fw::New<TransportableColor>(fw::Color(1, 2, 3)));
    Preferences::SetObjectValue("Ratio", fw::New<TransportableDouble>(0.25));
    ASSERT_TRUE(Preferences::Save()) << Preferences::LastSaveError();

    Preferences::ResetForTesting();
    Preferences::Load();
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(Preferences::StringValue("List_Font", ""), "A <Font> & Co");
    EXPECT_EQ(Preferences::StringValue("Spaces", ""), "   ");
    // The fallbacks in these reads differ from the stored values, here 0 against -1, so a lost
    // entry cannot pass as a kept one.
    EXPECT_EQ(Preferences::IntegerValue("Selected_Theme", 0), -1);
    EXPECT_FALSE(Preferences::BooleanValue("Use_Tabs", true));
    EXPECT_TRUE(Preferences::BooleanValue("Collapse_All", false));
    Ref<fw::FolderItem> f = Preferences::FolderItemValue("Default_Folder", nullptr);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->NativePath(), kept);
    auto back = Preferences::ObjectValue("ThemeSet").As<TransportableThemes>();
    ASSERT_TRUE(back);
    ASSERT_EQ(back->MyThemes.Count(), 2);
    // Index 1 must be "Two", which shows that the themes keep their order as well as their
    // contents.
    EXPECT_EQ(back->MyThemes[1]->Item(0).As<TransportableString>()->Value, "Two");
    EXPECT_EQ(Preferences::ObjectValue("Colour").As<TransportableColor>()->Value, fw::Color(1, 2, 3));
    EXPECT_DOUBLE_EQ(Preferences::ObjectValue("Ratio").As<TransportableDouble>()->Value, 0.25);
}

TEST_F(PreferencesTest, AnotherKindGivesTheDefault)
{
    // One entry of each kind is read through getters of other kinds below. The rule is that a
    // getter never converts: it gives the stored value for its own kind and the caller's fallback
    // otherwise.
    Preferences::SetIntegerValue("n", 5);
    Preferences::SetStringValue("List_Size", "12");
    Preferences::SetObjectValue("d", fw::New<TransportableDouble>(3.0));
    Preferences::SetObjectValue("nothing", nullptr);
    EXPECT_EQ(Preferences::IntegerValue("n", 1), 5);
    // A conversion of 5 would give true, so false can only be the fallback.
    EXPECT_FALSE(Preferences::BooleanValue("n", false));
    EXPECT_EQ(Preferences::StringValue("n", "dflt"), "dflt");
    // The string "12" is not parsed as a number, so the answer is 10; likewise the double 3.0
    // below is not rounded to an integer, and the answer is 7.
    EXPECT_EQ(Preferences::IntegerValue("List_Size", 10), 10);
    EXPECT_EQ(Preferences::IntegerValue("d", 7), 7);
    // A null entry counts as absent for the typed getters, and ObjectValue gives nil for it.
    EXPECT_EQ(Preferences::StringValue("nothing", "dflt"), "dflt");
    EXPECT_FALSE(Preferences::ObjectValue("nothing"));
    Ref<fw::FolderItem> dflt = fw::FolderItem::FromPath("/");
    EXPECT_EQ(Preferences::FolderItemValue("n", dflt), dflt);
    // A setter of another kind replaces the entry.
    Preferences::SetBooleanValue("n", true);
    EXPECT_EQ(Preferences::IntegerValue("n", 1), 1);
    EXPECT_TRUE(Preferences::BooleanValue("n", false));
}

TEST_F(PreferencesTest, FileEntryOfADeletedFileGivesNilNotTheDefault)
{
    const std::string path = folder_ + "/soon gone";
    fw::FolderItem(path).CreateAsFolder();
    Preferences::SetFolderItemValue("Default_Folder", fw::FolderItem::FromPath(path));
    ASSERT_TRUE(Preferences::Save());
    ASSERT_EQ(::rmdir(path.c_str()), 0);
    Preferences::ResetForTesting();
    Preferences::Load();
    // The fallback "/" exists, so nil can only mean that the entry was found but its folder was
    // not. The fallback covers an absent entry or one of another kind, and callers must still
    // check for nil.
    EXPECT_FALSE(Preferences::FolderItemValue("Default_Folder", fw::FolderItem::FromPath("/")));
}

TEST_F(PreferencesTest, SaveWithoutAStoreLeavesTheDocumentAlone)
{
    // The fixture has reset the store, and neither Load nor a setter has run, so there is nothing
    // to save. Save reports success and must not replace the document with an empty one.
    WriteFile(DocPath(), "not touched");
    EXPECT_TRUE(Preferences::Save());
    EXPECT_EQ(ReadFile(DocPath()), "not touched");
}

TEST_F(PreferencesTest, UnknownValueUnderTheRootLoadsAsAnEmptyStoreSilently)
{
    WriteFile(DocPath(), "<?xml version=\"1.0\"?><TransportableItem><mystery/></TransportableItem>");
    // Set before the load to show that a load which succeeds replaces the whole store and does not
    // merge into it.
    Preferences::SetIntegerValue("before", 1);
    Preferences::Load();
    EXPECT_EQ(Preferences::IntegerValue("before", 0), 0);
    EXPECT_TRUE(messages_.empty());
    // A single name in the folder means that no copy was kept aside: an unknown element under the
    // root is not treated as damage.
    EXPECT_EQ(Names(folder_).size(), 1u);
}

TEST_F(PreferencesTest, BrokenDocumentIsKeptAsideTheUserToldOnceAndDefaultsUsed)
{
    // A well-formed beginning without its closing tags. It carries a window set and Use_Tabs off,
    // so any part of it that was used before the error was found would show in the checks below.
    const std::string valid =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TransportableItem><dictionary>"
        "<item><key>All_TrovexSet</key><TrovexSet><TrovexWindow/></TrovexSet></item>"
        "<item><key>Use_Tabs</key><boolean>0</boolean></item>";
    // Each entry must be rejected as a whole, for one of several reasons: no content, broken XML,
    // bytes that are not UTF-8, a document type declaration, or a structure that is not a
    // dictionary of keyed items.
    const std::string cases[] = {
        "",                        // 0 bytes
        valid,                     // truncated
        std::string(4096, '\0'),   // NUL-filled
        valid + "<item><key>x</key><string>\xff\xfe</string></item></dictionary></TransportableItem>",
        "<!DOCTYPE TransportableItem [<!ENTITY e \"EXPANDED\">]><TransportableItem><dictionary>"
        "<item><key>List_Font</key><string>&e;</string></item></dictionary></TransportableItem>",
        "<settings><dictionary/></settings>",                          // not a preferences document
        "<TransportableItem><string>x</string></TransportableItem>",   // root value not a dictionary
        "<TransportableItem><dictionary><item><boolean>1</boolean></item></dictionary></TransportableItem>",
        "<TransportableItem/>",
        std::string(10 << 20, '<'),   // 10 MB of garbage
    };
    int n = 0;
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(n++);
        Preferences::ResetForTesting();
        messages_.clear();
        // The folder is emptied for each case so that the kept copy is again named ".bad"; a copy
        // left from the case before would push the new one to ".bad-2". Names returns a finished
        // set, so deleting files during the loop does not disturb it.
        for (const std::string& name : Names(folder_)) ::unlink((folder_ + "/" + name).c_str());
        WriteFile(DocPath(), bytes);

        Preferences::Load();
        EXPECT_EQ(messages_.size(), 1u);
        // For the cases built on the valid beginning, a half-used document would give false here
        // and a window set in the count below.
        EXPECT_TRUE(Preferences::BooleanValue("Use_Tabs", true));
        EXPECT_EQ(Preferences::StringValue("List_Font", "System"), "System");
        EXPECT_EQ(TransportManager::TrovexWindowSets.Count(), 0);
        // The damaged document is moved and not copied, which frees its name for the next save.
        EXPECT_FALSE(Exists(DocPath()));
        EXPECT_EQ(ReadFile(DocPath() + ".bad"), bytes);
        // EXPECT_EQ does not end the test when it fails, so the index below needs its own check.
        if (!messages_.empty()) {
            EXPECT_NE(messages_[0].find("com.quenbrook.trovex.xml.bad"), std::string::npos);
        }

        // Quitting writes a fresh document and leaves the kept copy alone.
        Preferences::SetBooleanValue("Use_Tabs", false);
        EXPECT_TRUE(Preferences::Save());
        EXPECT_EQ(ReadFile(DocPath() + ".bad"), bytes);
        Preferences::ResetForTesting();
        Preferences::Load();
        EXPECT_FALSE(Preferences::BooleanValue("Use_Tabs", true));
        // Still the one message from the first load, so loading the fresh document reported
        // nothing.
        EXPECT_EQ(messages_.size(), 1u);
    }
}

TEST_F(PreferencesTest, AnEarlierKeptCopyIsNeverOverwritten)
{
    // The first kept copy is named ".bad" and later ones are numbered from 2. With ".bad" and
    // ".bad-2" taken, the next free name is ".bad-3".
    WriteFile(DocPath() + ".bad", "first");
    WriteFile(DocPath() + ".bad-2", "second");
    WriteFile(DocPath(), "<broken");
    Preferences::Load();
    EXPECT_EQ(ReadFile(DocPath() + ".bad"), "first");
    EXPECT_EQ(ReadFile(DocPath() + ".bad-2"), "second");
    EXPECT_EQ(ReadFile(DocPath() + ".bad-3"), "<broken");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find(".bad-3"), std::string::npos);
}

TEST_F(PreferencesTest, WindowSetRoundTripsThroughTheDocument)
{
    Preferences::SetObjectValue("All_TrovexSet", fw::New<TransportableTrovexWindows>());
    ASSERT_TRUE(Preferences::Save());
    // A saved set with two windows, front first.
    WriteFile(DocPath(),
              "<TransportableItem><dictionary><item><key>All_TrovexSet</key><TrovexSet>"
              "<TrovexWindow><left>1</left></TrovexWindow><TrovexWindow><left>2</left></TrovexWindow>"
              "</TrovexSet></item></dictionary></TransportableItem>");
    Preferences::ResetForTesting();
    Preferences::Load();
    // Loading hands the windows to TransportManager, one entry for each TrovexWindow element and
    // in document order, so index 0 is the front window.
    ASSERT_EQ(TransportManager::TrovexWindowSets.Count(), 2);
    // Child(0) is the left element and its first child is the text inside it, "1" for the first
    // window.
    EXPECT_EQ(TransportManager::TrovexWindowSets[0]->Child(0)->FirstChild()->Value(), "1");
    EXPECT_EQ(TransportManager::TrovexWindowSets[1]->Child(0)->FirstChild()->Value(), "2");
    // Saved again before quit, the decoded set writes an empty "TrovexSet".
    ASSERT_TRUE(Preferences::Save());
    // The decoded set does not keep the windows it handed over. Code that wants them in the
    // document must store a filled set before it saves.
    EXPECT_NE(ReadFile(DocPath()).find("<key>All_TrovexSet</key><TrovexSet/>"), std::string::npos);
}

TEST_F(PreferencesTest, StartupCopiesSettingsIntoTheGlobals)
{
    // The members are filled by position in the lambda below, so the two lists must keep the same
    // order.
    struct Snapshot {
        bool tabs, connections, invisibles, expanded, folderSize, singleClick, foldersFirst;
        int32_t thumbs;
    };
    auto take = [] {
        return Snapshot{MGlobals::pUseTabs,
                        MGlobals::pShowFileConnections,
                        MGlobals::ShowInvisibles,
                        mPreferences::SelectExpanded,
                        mPreferences::CalculateFolderSize,
                        mPreferences::SingleClickBrowsing,
                        mPreferences::SortFoldersFirst,
                        mPreferences::MaxThumbnailSize};
    };
    // The globals outlive this test, so their values are kept here and put back at the end.
    Snapshot saved = take();

    // No document: the start-up defaults.
    MGlobals::pUseTabs = false;
    // Both globals start away from their defaults, false against true and 0 against 20, so the
    // checks pass only if the call really assigns them.
    mPreferences::MaxThumbnailSize = 0;
    PreferenceKeys::LoadStartupSettings();
    Snapshot d = take();
    EXPECT_TRUE(d.tabs);
    EXPECT_FALSE(d.connections || d.invisibles || d.expanded || d.folderSize || d.singleClick || d.foldersFirst);
    EXPECT_EQ(d.thumbs, 20);

    // Stored values, under the keys the preferences window writes.
    for (const char* key : {"Show_File_Connections", "Show_Invisibles", "Select_Expanded", "Folder_Size",
                            "Single_Click", "Sort_Folders_First"})
        Preferences::SetBooleanValue(key, true);
    // Every stored value is the opposite of its default, or 7 instead of 20 for the thumbnails, so
    // a key that is misspelt on either side shows up as a default.
    Preferences::SetBooleanValue("Use_Tabs", false);
    Preferences::SetIntegerValue("Max_Thumbnail_Size", 7);
    ASSERT_TRUE(Preferences::Save());
    Preferences::ResetForTesting();
    Preferences::Load();
    // The settings are copied from the store as it stands, so this has to come after Load.
    PreferenceKeys::LoadStartupSettings();
    Snapshot s = take();
    EXPECT_FALSE(s.tabs);
    EXPECT_TRUE(s.connections && s.invisibles && s.expanded && s.folderSize && s.singleClick && s.foldersFirst);
    EXPECT_EQ(s.thumbs, 7);

    MGlobals::pUseTabs = saved.tabs;
    MGlobals::pShowFileConnections = saved.connections;
    MGlobals::ShowInvisibles = saved.invisibles;
    mPreferences::SelectExpanded = saved.expanded;
    mPreferences::CalculateFolderSize = saved.folderSize;
    mPreferences::SingleClickBrowsing = saved.singleClick;
    mPreferences::SortFoldersFirst = saved.foldersFirst;
    mPreferences::MaxThumbnailSize = saved.thumbs;
}

// Documents written with the tabs setting under "Tabs" keep it; "Use_Tabs" wins when both are there.
TEST_F(PreferencesTest, TabsSettingIsReadUnderEitherName)
{
    struct Case {
        const char* name;
        int useTabs;   // -1 absent, else the stored value
        int tabs;
        bool expected;
    } cases[] = {
        {"neither: the default", -1, -1, true},
        {"only Tabs off", -1, 0, false},
        {"only Tabs on", -1, 1, true},
        {"only Use_Tabs off", 0, -1, false},
        {"Use_Tabs on wins over Tabs off", 1, 0, true},
        {"Use_Tabs off wins over Tabs on", 0, 1, false},
    };
    const bool saved = MGlobals::pUseTabs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Preferences::ResetForTesting();
        // A negative number leaves the key out altogether, which is not the same as storing false:
        // only an absent Use_Tabs lets the value under Tabs count.
        if (c.useTabs >= 0) Preferences::SetBooleanValue("Use_Tabs", c.useTabs == 1);
        if (c.tabs >= 0) Preferences::SetBooleanValue("Tabs", c.tabs == 1);
        // Starting from the opposite value proves that the call assigns the global. For Use_Tabs
        // off and Tabs on, it starts as true and must end as false.
        MGlobals::pUseTabs = !c.expected;
        PreferenceKeys::LoadStartupSettings();
        EXPECT_EQ(MGlobals::pUseTabs, c.expected);
    }
    MGlobals::pUseTabs = saved;
}

TEST_F(PreferencesTest, UnreadableDocumentIsReportedAndNotReplaced)
{
    // A folder where the document should be: it exists but cannot be read as a file.
    ASSERT_EQ(::mkdir(DocPath().c_str(), 0755), 0);
    // Creates a store before the load. A document that cannot be read leaves the store as it was,
    // unlike one that loads, which replaces it.
    Preferences::SetIntegerValue("kept", 3);
    Preferences::Load();
    ASSERT_EQ(messages_.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this tests that the
    // message begins with the text.
    EXPECT_EQ(messages_[0].rfind("Error: Could not read preferences file.", 0), 0u) << messages_[0];
    EXPECT_EQ(Preferences::IntegerValue("kept", 0), 3);
    // The save must fail and say why, and must not remove or fill the folder that stands in the
    // document's place.
    EXPECT_FALSE(Preferences::Save());
    EXPECT_FALSE(Preferences::LastSaveError().empty());
    EXPECT_EQ(Names(DocPath()).size(), 0u);
}

// The document may be a link, and may belong to another user: a save keeps both so.
TEST_F(PreferencesTest, SymlinkedDocumentKeepsItsLinkOwnerAndMode)
{
    const std::string real = folder_ + "/dotfiles.xml";
    WriteFile(real,
              "<TransportableItem><dictionary><item><key>n</key><integer>1</integer></item></dictionary>"
              "</TransportableItem>");
    // Giving a file to another user needs root rights or the equivalent, so this test has to run
    // with them.
    ASSERT_EQ(::chown(real.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    // The target is relative and is resolved from the folder that holds the link. The check
    // further down wants exactly this text back, so a save may not rewrite the link with a full
    // path.
    ASSERT_EQ(::symlink("dotfiles.xml", DocPath().c_str()), 0);
    Preferences::Load();
    EXPECT_EQ(Preferences::IntegerValue("n", 0), 1);
    Preferences::SetIntegerValue("n", 2);
    ASSERT_TRUE(Preferences::Save()) << Preferences::LastSaveError();
    // readlink adds no terminating zero. The zeroed buffer and the size less one make sure there
    // is one.
    char target[256] = {};
    ASSERT_GT(::readlink(DocPath().c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "dotfiles.xml");
    // The new value must be in the file the link points to, which shows that the save followed the
    // link.
    EXPECT_NE(ReadFile(real).find("<integer>2</integer>"), std::string::npos);
    struct stat st {};
    // lstat does not follow links, so the owner and mode below are those of this file itself.
    ASSERT_EQ(::lstat(real.c_str(), &st), 0);
    // The mask drops the bits for the file type and keeps the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
}
