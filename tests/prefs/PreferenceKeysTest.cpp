/*
 * Checks that the typed keys and the string-named calls of Preferences reach the same stored
 * entries. Three tables hold the expected name and default of the boolean, integer and string
 * keys. The first test writes by one route and reads by the other, then saves, forgets the store
 * and loads the document again; the second does this for a folder and for stored sets, which read
 * as nil when absent. Later steps count on values left by earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unistd.h>

#include "PrefsTestSupport.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "prefs/TransportableFilterSet.h"
#include "prefs/TransportableThemes.h"
#include "prefs/TransportableTrovexWindows.h"

using fw::Ref;
namespace K = PreferenceKeys;

namespace {

// The keys as documents on disk spell them, with the defaults their readers get.
struct BooleanCase {
    K::BooleanKey key;
    const char* name;
    bool dflt;
};
const BooleanCase kBooleans[] = {
    {K::UseTabs, "Use_Tabs", true},
    {K::ShowFileConnections, "Show_File_Connections", false},
    {K::ShowInvisibles, "Show_Invisibles", false},
    {K::CheckForUpdate, "Check_For_Update", false},
    {K::SelectExpanded, "Select_Expanded", false},
    {K::FolderSize, "Folder_Size", false},
    {K::SingleClick, "Single_Click", false},
    {K::SortFoldersFirst, "Sort_Folders_First", false},
    {K::CollapseAll, "Collapse_All", true},
    {K::UseFinder, "Use_Finder", false},
    {K::ActivateFinder, "Activate_Finder", true},
    {K::Sounds, "Sounds", true},
    {K::IconSize, "Icon_Size", false},
    {K::AutoSetIconsize, "Auto_Set_Iconsize", false},
};
struct IntegerCase {
    K::IntegerKey key;
    const char* name;
    int32_t dflt;
};
const IntegerCase kIntegers[] = {
    {K::MaxThumbnailSize, "Max_Thumbnail_Size", 20},
    {K::StartAtLoc, "Start_At_Loc", 1},
    {K::FolderListWidth, "Folder_List_Width", 0},
    {K::SpringLoading, "Spring_Loading", 15},
    {K::LinksSize, "Links_Size", 1},
    {K::FolderIconSize, "Folder_Icon_Size", 16},
    {K::FileIconSize, "File_Icon_Size", 16},
    {K::FileView, "File_View", 2},
    {K::ShowCreated, "Show_Created", 200},
    {K::ShowModified, "Show_Modified", 200},
    {K::ShowSize, "Show_Size", 100},
    {K::ShowKind, "Show_Kind", 200},
    {K::SelectedTheme, "Selected_Theme", -1},
    {K::Theme, "Theme", 0},
    {K::ColumnSeparators, "Column_Separators", 0},
    {K::RowSeparators, "Row_Separators", 0},
};
struct StringCase {
    K::StringKey key;
    const char* name;
    const char* dflt;
};
const StringCase kStrings[] = {
    {K::ListFont, "List_Font", "System"},
    {K::ListSize, "List_Size", "10"},
};

}   // namespace

using PreferenceKeysTest = PrefsFolderTest;

// Each typed key reads its default from an empty store and from a value of another kind,
// stores under exactly its name and kind, and the document keeps the old form.
TEST_F(PreferenceKeysTest, EveryKeyHasItsNameKindAndDefault)
{
    // The integer stored here is the opposite of the default, 0 for a true default and 1 for a
    // false one. A key that converted integers to booleans would therefore give the wrong answer.
    for (const BooleanCase& c : kBooleans) {
        EXPECT_STREQ(c.key.Name(), c.name);
        EXPECT_EQ(c.key(), c.dflt) << c.name;
        Preferences::SetIntegerValue(c.name, !c.dflt);
        EXPECT_EQ(c.key(), c.dflt) << c.name;
        c.key.Set(!c.dflt);
        // The default is passed as the fallback, so an entry that is missing or of another kind
        // would give it back and fail the check.
        EXPECT_EQ(Preferences::BooleanValue(c.name, c.dflt), !c.dflt) << c.name;
    }
    for (const IntegerCase& c : kIntegers) {
        EXPECT_STREQ(c.key.Name(), c.name);
        // No default in the table is 7, so a key that parsed the string would be noticed.
        Preferences::SetStringValue(c.name, "7");
        EXPECT_EQ(c.key(), c.dflt) << c.name;
    }
    // Setting all the keys before reading any shows that each one writes under its own name: an
    // entry that was missed would still hold the string "7" and read as its default.
    for (const IntegerCase& c : kIntegers) c.key.Set(c.dflt + 1000);
    for (const IntegerCase& c : kIntegers)
        EXPECT_EQ(Preferences::IntegerValue(c.name, c.dflt), c.dflt + 1000) << c.name;
    for (const StringCase& c : kStrings) {
        EXPECT_STREQ(c.key.Name(), c.name);
        EXPECT_EQ(c.key(), c.dflt) << c.name;
        Preferences::SetIntegerValue(c.name, 12);
        EXPECT_EQ(c.key(), c.dflt) << c.name;
        // Replaces the integer 12 with a string again, "System!" for the font and "10!" for the
        // size.
        c.key.Set(std::string(c.dflt) + "!");
        EXPECT_EQ(Preferences::StringValue(c.name, ""), std::string(c.dflt) + "!") << c.name;
    }
    EXPECT_STREQ(K::DefaultFolder.Name(), "Default_Folder");
    EXPECT_FALSE(K::DefaultFolder());
    // The readers that pass their own default read the same key.
    EXPECT_STREQ(K::SelectedThemeAtStartUp.Name(), "Selected_Theme");
    // A null object makes an entry read as if it were absent. Selected_Theme held 999 (-1 + 1000)
    // and List_Font held "System!", so without this the defaults below could not show.
    Preferences::SetObjectValue("Selected_Theme", nullptr);
    Preferences::SetObjectValue("List_Font", nullptr);
    EXPECT_EQ(K::SelectedThemeAtStartUp(), 0);
    EXPECT_EQ(K::SelectedTheme(), -1);
    EXPECT_EQ(K::ListFont(), "System");
    // With a value stored, the two theme keys must agree, although their defaults are 0 and -1.
    K::SelectedTheme.Set(2);
    K::ListFont.Set("Mono");

    ASSERT_TRUE(Preferences::Save()) << Preferences::LastSaveError();
    const std::string doc = ReadFile(DocPath());
    for (const char* item : {"<item><key>Use_Tabs</key><boolean>0</boolean></item>",
                             "<item><key>Spring_Loading</key><integer>1015</integer></item>",
                             "<item><key>List_Size</key><string>10!</string></item>"})
        EXPECT_NE(doc.find(item), std::string::npos) << item;

    // Forgetting the store makes the checks below depend on the document alone.
    Preferences::ResetForTesting();
    Preferences::Load();
    EXPECT_TRUE(messages_.empty());
    for (const BooleanCase& c : kBooleans) EXPECT_EQ(c.key(), !c.dflt) << c.name;
    for (const IntegerCase& c : kIntegers) {
        // This entry was set to 2 after the loop that added 1000, so it is checked separately
        // below, as is List_Font.
        if (std::string(c.name) != "Selected_Theme") {
            EXPECT_EQ(c.key(), c.dflt + 1000) << c.name;
        }
    }
    for (const StringCase& c : kStrings) {
        if (std::string(c.name) != "List_Font") {
            EXPECT_EQ(c.key(), std::string(c.dflt) + "!") << c.name;
        }
    }
    EXPECT_EQ(K::SelectedThemeAtStartUp(), 2);
    EXPECT_EQ(K::SelectedTheme(), 2);
    EXPECT_EQ(K::ListFont(), "Mono");
}

TEST_F(PreferenceKeysTest, FileAndSetKeys)
{
    // The folder has to exist on disk, because a stored folder that is gone reads as nil after a
    // load.
    const std::string path = folder_ + "/start";
    fw::FolderItem(path).CreateAsFolder();
    K::DefaultFolder.Set(fw::FolderItem::FromPath(path));
    auto themes = fw::New<TransportableThemes>();
    K::ThemeSet.Set(themes);
    K::AllTrovexSet.Set(fw::New<TransportableTrovexWindows>());
    EXPECT_EQ(K::ThemeSet().get(), themes.get());   // the stored object itself
    EXPECT_FALSE(K::AllFilters());
    // A value of another kind under a set's key reads as no set.
    Preferences::SetIntegerValue("All_Filters", 1);
    EXPECT_FALSE(K::AllFilters());
    ASSERT_TRUE(Preferences::Save());
    // The set is written as an element named after its kind, All_Themes, inside an item that
    // carries the key. With no themes in it the element is empty.
    EXPECT_NE(ReadFile(DocPath()).find("<item><key>ThemeSet</key><All_Themes/></item>"), std::string::npos);

    Preferences::ResetForTesting();
    Preferences::Load();
    ASSERT_TRUE(K::DefaultFolder());
    EXPECT_EQ(K::DefaultFolder()->NativePath(), path);
    ASSERT_TRUE(K::ThemeSet());
    // An empty set comes back as a set with no themes, which differs from the nil of a key without
    // an entry.
    EXPECT_EQ(K::ThemeSet()->MyThemes.Count(), 0);
    EXPECT_TRUE(K::AllTrovexSet());

    // A stored folder that has gone reads nil, not some other folder.
    ASSERT_EQ(::rmdir(path.c_str()), 0);
    // The document was not saved again, so it still holds the entry for the removed folder.
    Preferences::ResetForTesting();
    Preferences::Load();
    EXPECT_FALSE(K::DefaultFolder());
}
