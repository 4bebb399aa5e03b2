/*
 * Drives alias making, symbolic links and alias records against real files in a temporary folder
 * made afresh for each test. Success is judged twice: by the returned status or reference, and by
 * what the disk then holds, read back through readlink or the item's path. An alias here is a
 * symbolic link, so the tests mostly concern which name it gets, what a failed call leaves behind,
 * and who is told: the sound hook and folder watchers. Alias records differ in that they find a
 * file again after a rename.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "fs/FileCommands.h"
#include "fs/FileCommandsSounds.h"
#include "platform/pluginkit/FolderChangedNotificationMBS.h"

using testfs::TempDir;
using testfs::WriteFile;

namespace {

// readlink writes no terminating zero, so the string is built from the returned length. A missing
// path or one that is not a link gives -1 and comes back as an empty string, which cannot equal an
// expected target.
std::string LinkTarget(const std::string& path)
{
    char buf[4096];
    ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
    return n < 0 ? std::string() : std::string(buf, n);
}

}   // namespace

TEST(AliasFiles, NamesFollowTheAliasRuleInTheSourcesFolder)
{
    TempDir t;
    WriteFile(t / "Notes", "text");
    const char* expected[] = {"Notes Alias", "Notes Alias 1", "Notes Alias 2"};
    for (const char* name : expected) {
        fw::Ref<fw::FolderItem> made;
        // The links of earlier rounds stay in place, so each round finds one more name taken and
        // must move on to the next suffix.
        ASSERT_EQ(FileCommands::MakeAlias(t.Item("Notes"), t.Item(), made), 0);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->NativePath(), t / name);
        EXPECT_TRUE(made->Alias());
        EXPECT_EQ(LinkTarget(t / name), t / "Notes");   // a real link with an absolute target
    }
    EXPECT_EQ(FileCommands::FreeAliasName(t.Item(), "Notes"), "Notes Alias 3");
}

TEST(AliasFiles, InAnotherFolderTheBareNameIsUsedWhenFree)
{
    TempDir t;
    testfs::MakeDir(t / "src");
    testfs::MakeDir(t / "dest");
    // The byte 0xff is never valid UTF-8, so this name survives only if paths are handled as raw
    // bytes.
    testfs::MakeDir(t / "src/Folder \xff");
    fw::Ref<fw::FolderItem> made;
    ASSERT_EQ(FileCommands::MakeAlias(t.Item("src/Folder \xff"), t.Item("dest"), made), 0);
    EXPECT_EQ(made->NativePath(), t / "dest/Folder \xff");
    EXPECT_TRUE(FileCommands::IsAliasDir(made));
    ASSERT_EQ(FileCommands::MakeAlias(t.Item("src/Folder \xff"), t.Item("dest"), made), 0);
    EXPECT_EQ(made->NativePath(), t / "dest/Folder \xff Alias");
}

TEST(AliasFiles, LongNamesAreCutBeforeTheSuffix)
{
    TempDir t;
    // With " Alias" added, 250 bytes would become 256, one more than the usual limit of 255 for a
    // file name.
    std::string longName(250, 'n');
    WriteFile(t / longName, "");
    fw::Ref<fw::FolderItem> made;
    ASSERT_EQ(FileCommands::MakeAlias(t.Item(longName), t.Item(), made), 0);
    EXPECT_EQ(made->Name(), std::string(245, 'n'));   // the cut name was free
    ASSERT_EQ(FileCommands::MakeAlias(t.Item(longName), t.Item(), made), 0);
    EXPECT_EQ(made->Name(), std::string(245, 'n') + " Alias");

    // Two bytes a character: the cut keeps whole characters and fits the name limit.
    std::string wide;
    // This makes 254 bytes. A plain cut at 245 would split the 123rd character, so the result has
    // to stop at 244.
    for (int i = 0; i < 127; ++i) wide += "\xc3\xa9";
    WriteFile(t / wide, "");
    ASSERT_EQ(FileCommands::MakeAlias(t.Item(wide), t.Item(), made), 0);
    EXPECT_EQ(made->Name(), wide.substr(0, 244));   // 122 whole characters, and free
}

TEST(AliasFiles, FailuresLeaveNothingAndKeepNewItem)
{
    TempDir t;
    WriteFile(t / "f", "");
    fw::Ref<fw::FolderItem> made;
    EXPECT_NE(FileCommands::MakeAlias(t.Item("missing"), t.Item(), made), 0);
    EXPECT_EQ(FileCommands::MakeAlias(t.Item("f"), t.Item("no-folder"), made), -1);
    EXPECT_EQ(FileCommands::MakeAlias(t.Item("f"), t.Item("f"), made), -1);   // a file is no destination
    EXPECT_FALSE(made);
    // Only "f" itself is left, so none of the three failed calls dropped a link in the folder.
    EXPECT_EQ(t.Item()->Count(), 1);
}

TEST(AliasFiles, AMadeAliasPlaysItsThemeSound)
{
    TempDir t;
    WriteFile(t / "f", "x");
    testfs::MakeDir(t / "dest");
    std::vector<std::string> played;
    // The hook is shared by the whole process and this one refers to a local vector, so the
    // previous hook must be put back before the test ends. The loop uses only EXPECT checks, which
    // do not return early and skip that step.
    auto previous = FileCommands::SetThemeSoundHook([&](const std::string& code) { played.push_back(code); });
    struct Case {
        const char* source;
        const char* folder;
        bool made;
    };
    const Case cases[] = {
        {"f", "dest", true}, {"f", "", true}, {"missing", "dest", false}, {"f", "no-folder", false}, {"f", "f", false}};
    for (const Case& c : cases) {
        played.clear();
        fw::Ref<fw::FolderItem> made;
        // An empty folder name selects the temporary folder itself, where the alias sits beside
        // its source.
        const int32_t status = FileCommands::MakeAlias(t.Item(c.source), *c.folder ? t.Item(c.folder) : t.Item(), made);
        EXPECT_EQ(status == 0, c.made) << c.source << " in " << c.folder;
        EXPECT_EQ(played, c.made ? std::vector<std::string>{"frel"} : std::vector<std::string>{})
            << c.source << " in " << c.folder;
    }
    FileCommands::SetThemeSoundHook(previous);
}

TEST(AliasFiles, SymbolicLinkMakesARealLink)
{
    TempDir t;
    testfs::MakeDir(t / "dest");
    WriteFile(t / "doc", "x");
    fw::Ref<fw::FolderItem> made;
    ASSERT_TRUE(FileCommands::SymbolicLink(t.Item("doc"), t.Item("dest"), made));
    EXPECT_EQ(LinkTarget(made->NativePath()), t / "doc");
    // A fresh reference is needed, since "made" already holds the first link and could not show
    // that a failure sets nothing.
    fw::Ref<fw::FolderItem> untouched;
    EXPECT_FALSE(FileCommands::SymbolicLink(t.Item("nothing"), t.Item("dest"), untouched));
    EXPECT_FALSE(untouched);
}

TEST(AliasFiles, MakingAnAliasTellsTheDestinationsWatchers)
{
    TempDir t;
    WriteFile(t / "doc", "x");
    testfs::MakeDir(t / "dest");
    pluginkit::FolderChangedNotificationMBS watcher;
    int calls = 0;
    watcher.DirectoryChanged = [&](int32_t, int32_t) { ++calls; };
    // Subscribing comes before the alias is made, so that the change happens while the folder is
    // being watched.
    ASSERT_TRUE(watcher.Subscribe(t.Item("dest")));
    fw::Ref<fw::FolderItem> made;
    ASSERT_EQ(FileCommands::MakeAlias(t.Item("doc"), t.Item("dest"), made), 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return calls > 0; }));
}

TEST(AliasRecords, ResolveFollowsARenameInPlaceAndRefreshesTheRecord)
{
    TempDir t;
    testfs::MakeDir(t / "box");
    WriteFile(t / "box/before", "x");
    auto record = FileCommands::CreateAliasRecord(t.Item("box/before"));
    ASSERT_TRUE(record);
    // The rename keeps the same file under a new name, so the recorded path is stale and resolving
    // must find the file some other way.
    ASSERT_EQ(std::rename((t / "box/before").c_str(), (t / "box/after").c_str()), 0);
    auto item = FileCommands::ResolveAlias(record);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->NativePath(), t / "box/after");
    EXPECT_EQ(record->RecordedPath(), t / "box/after");   // refreshed in place
    EXPECT_FALSE(FileCommands::ResolveAlias(nullptr));
    EXPECT_FALSE(FileCommands::CreateAliasRecord(t.Item("gone")));
    ::unlink((t / "box/after").c_str());
    EXPECT_FALSE(FileCommands::ResolveAlias(record));
}
