/*
 * Calls the file commands on real files in a temporary folder and checks their answers, error
 * codes and messages. The queries take tables of rows, so a rule can be read from its edge cases.
 * Where a command would show a dialog, play a sound or launch a program, a replaceable hook
 * records the request; it captures local variables and is therefore swapped back before they go
 * away. Commands that change the disk are checked through both their result and the files left
 * behind. The mount case builds its folders in the parent and does its checks in a child process.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "fs/FastFolderItem.h"
#include "fs/FileCommands.h"
#include "fs/FileCommandsSounds.h"
#include "fs/FileList.h"
#include "fs/IconServicesFile.h"
#include "fs/ProxyIconFile.h"
#include "core/IconServices.h"
#include "platform/carbon/IconRefs.h"
#include "platform/carbon/WindowServices.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/pluginkit/FolderChangedNotificationMBS.h"
#include "platform/pluginkit/MemoryBlockMBS.h"
#include "strings/Localization.h"

using fw::FolderItem;
using testfs::TempDir;
using testfs::WriteFile;

namespace {

fw::Ref<FolderItem> P(const std::string& path) { return FolderItem::FromPath(path); }

// Reads in binary mode, so the bytes arrive unchanged. A file that cannot be opened gives the same
// empty text as an empty file, so callers compare with text that is not empty.
std::string ReadAll(const std::string& path)
{
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

}   // namespace

TEST(FileCommandsQueries, EqualMBSComparesIdentity)
{
    TempDir t;
    WriteFile(t / "Name", "a");
    WriteFile(t / "name", "b");   // another file that differs only in case
    ASSERT_EQ(::link((t / "Name").c_str(), (t / "hard").c_str()), 0);
    testfs::MakeDir(t / "d");
    // Two paths are equal when they reach the same existing object. The hard link counts as equal
    // because it is a second name for one inode, while a missing path is not even equal to itself,
    // since there is no object to compare.
    struct Row {
        std::string a, b;
        bool equal;
    } rows[] = {
        {t / "Name", t / "Name", true},        {t / "Name", t / "d/../Name", true}, {t / "Name", t / "hard", true},
        {t / "Name", t / "name", false},       {t / "d", t / "d/.", true},          {t / "Name", t / "missing", false},
        {t / "missing", t / "missing", false},
    };
    for (const auto& r : rows) EXPECT_EQ(FileCommands::EqualMBS(P(r.a), P(r.b)), r.equal) << r.a << " vs " << r.b;
    EXPECT_FALSE(FileCommands::EqualMBS(nullptr, P(t / "Name")));
    EXPECT_FALSE(FileCommands::EqualMBS(P(t / "Name"), nullptr));
}

TEST(FileCommandsQueries, IsChildFolderWalksTheRealAncestors)
{
    TempDir t;
    testfs::MakeDir(t / "a");
    testfs::MakeDir(t / "a/b");
    testfs::MakeDir(t / "a/b/c");
    testfs::MakeDir(t / "sibling");
    ASSERT_EQ(::symlink((t / "a/b").c_str(), (t / "sibling/into-b").c_str()), 0);
    // The candidate has to lie strictly below the folder, judged after links and dots are
    // resolved. The path a/b/c/../../b goes up to a/b, up to a and down to b again, so it is the
    // folder itself and not a child.
    struct Row {
        std::string folder, candidate;
        bool inside;
    } rows[] = {
        {t / "a", t / "a", false},
        {t / "a", t / "a/b", true},
        {t / "a", t / "a/b/c", true},
        {t / "a/b/c", t / "a", false},
        {t / "a", t / "sibling", false},
        {t / "a", t / "sibling/into-b/c", true},   // a link path that leads inside
        {t / "a/b", t / "a/b/c/../../b", false},   // the folder itself, spelled otherwise
        {"/", t / "a", true},
        {t / "a", t / "missing", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(FileCommands::IsChildFolder(P(r.folder), P(r.candidate)), r.inside)
            << r.folder << " / " << r.candidate;
    // A nil folder contains nothing, so the answer is false and no exception is raised.
    EXPECT_FALSE(FileCommands::IsChildFolder(nullptr, P(t / "a")));
}

TEST(FileCommandsQueries, IsVolume)
{
    TempDir t;
    EXPECT_TRUE(FileCommands::IsVolume(P("/")));
    EXPECT_FALSE(FileCommands::IsVolume(t.Item()));
    EXPECT_FALSE(FileCommands::IsVolume(nullptr));
    // A nil item and a missing one both count as no volume, so callers need no check of their own.
    EXPECT_FALSE(FileCommands::IsVolume(t.Item("missing")));
}

TEST(FileCommandsQueries, ExtractExtension)
{
    TempDir t;
    // The extension is what follows the last dot, and it may be nine characters long at most:
    // abcdefghi is taken, while abcdefghij and extension1, with ten, give an empty text. A leading
    // dot counts like any other. None of these files exist, so the name alone decides.
    struct Row {
        const char* name;
        const char* ext;
    } rows[] = {
        {"archive.tar.gz", "gz"},     {"README", ""},       {"name.", ""},
        {".hidden", "hidden"},        {"photo.JPG", "JPG"}, {"a.b.c.d", "d"},
        {"x.abcdefghi", "abcdefghi"}, {"x.abcdefghij", ""}, {"file.extension1", ""},
        {"bild.größe", "größe"},
    };
    for (const auto& r : rows) EXPECT_EQ(FileCommands::ExtractExtension(t.Item(r.name)), r.ext) << r.name;
    EXPECT_EQ(FileCommands::ExtractExtension(nullptr), "");
}

TEST(FileCommandsQueries, FormatFileSize)
{
    // A unit is used from its full size on, in steps of 1024. K drops the fraction, so 1536 bytes
    // are 1 K, while MB and GB keep two decimals that are cut and not rounded: 2.999 becomes 2.99.
    // GB is the largest unit, so 4096 GB stays as it is, and a negative size means that none is
    // known.
    struct Row {
        double bytes;
        const char* text;
    } rows[] = {
        {-1, "- -"},
        {0, "0 bytes"},
        {1023, "1023 bytes"},
        {1023.5, "1023.5 bytes"},
        {1024, "1 K"},
        {1536, "1 K"},
        {1048575, "1023 K"},
        {1048576, "1 MB"},
        {1048576 * 1.5, "1.5 MB"},
        {1048576 * 2.999, "2.99 MB"},
        {1073741824, "1 GB"},
        {1073741824.0 * 74.538, "74.53 GB"},
        {1073741824.0 * 4096, "4096 GB"},
    };
    for (const auto& r : rows) EXPECT_EQ(FileCommands::FormatFileSize(r.bytes), r.text) << r.bytes;
}

TEST(FileCommandsQueries, BothInvisibilityFormsAgree)
{
    TempDir t;
    // The list mixes both kinds of line ending and ends with a line that holds a single space, so
    // trimming the lines would lose a name.
    const std::string hidden = "sbin\nsecret name\r\nBin\n \n";
    struct Row {
        const char* name;
        bool invisible;
    } rows[] = {
        {"bin", false},   // "sbin" holds it, but not as a whole line
        {"s", false},          {"sbin", true},
        {"secret name", true},                   // a CR before the line end is not part of the name
        {"Bin", true},         {"BIN", false},   // exact bytes
        {" ", true},                             // listed as a line of its own
        {".profile", true},    {"plain", false},
    };
    // Each name is alone in the folder while it is judged: the file is created, found in a
    // listing, passed to both forms and removed again.
    for (const auto& r : rows) {
        WriteFile(t / r.name, "");
        FileList list(t.Item(), FastFolderItem::kCatalogBitmap);
        fw::Ref<FastFolderItem> record;
        for (int32_t i = 0; i < list.Count(); ++i)
            if (list.Item(i)->Name == r.name) record = list.Item(i);
        // The form that takes a record raises for nil, so a name missing from the listing has to
        // stop the test here.
        ASSERT_TRUE(record) << r.name;
        EXPECT_EQ(FileCommands::IsInvisibleFile(t.Item(r.name), hidden), r.invisible) << r.name;
        EXPECT_EQ(FileCommands::IsInvisibleFile(record, hidden), r.invisible) << r.name;
        ::unlink((t / r.name).c_str());
    }
    // The typed empty Refs choose the overload. The form for items answers false for nil, the form
    // for records raises.
    EXPECT_FALSE(FileCommands::IsInvisibleFile(fw::Ref<FolderItem>{}, hidden));
    EXPECT_THROW(FileCommands::IsInvisibleFile(fw::Ref<FastFolderItem>{}, hidden), fw::NilObjectException);
}

TEST(FileCommandsQueries, HiddenNamesText)
{
    TempDir t;
    EXPECT_EQ(FileCommands::GetInvisibleFileNames(t.Item()), "");
    WriteFile(t / ".hidden", "one\ntwo\n");
    // The text is read once and then passed to the checks, so testing many items in a folder does
    // not read the list again.
    const std::string text = FileCommands::GetInvisibleFileNames(t.Item());
    WriteFile(t / " ", "");
    // This file is never created, so the match depends on the name alone.
    EXPECT_TRUE(FileCommands::IsInvisibleFile(t.Item("two"), text));
    // The line end after the last name does not add a blank entry that could hide a file named
    // with a space.
    EXPECT_FALSE(FileCommands::IsInvisibleFile(t.Item(" "), text));
    // The folder sub does not exist. Its list is then empty and hides nothing, and no exception is
    // raised; a nil folder below does raise.
    EXPECT_FALSE(FileCommands::IsInvisibleFile(t.Item(" "), FileCommands::GetInvisibleFileNames(t.Item("sub"))));
    EXPECT_THROW(FileCommands::GetInvisibleFileNames(nullptr), fw::NilObjectException);
}

TEST(FileCommandsQueries, PathsAndKinds)
{
    TempDir t;
    testfs::MakeDir(t / "dir");
    WriteFile(t / "dir/n\xff", "");
    EXPECT_EQ(FileCommands::GetSafePath(t.Item("dir/n\xff")), t / "dir/n\xff");
    EXPECT_EQ(FileCommands::GetRealSafePath(t.Item("dir")), t / "dir");
    const std::string colon = FileCommands::GetLongAbsolutePath(t.Item("dir/gone"));
    // The path uses colons as separators and can be made for an item that does not exist. Just its
    // last nine characters are compared, because the front depends on where the temporary folder
    // lies.
    EXPECT_EQ(colon.substr(colon.size() - 9), ":dir:gone");
    EXPECT_EQ(FileCommands::GetFileKind(t.Item("dir")), "Folder");
    EXPECT_THROW(FileCommands::GetSafePath(nullptr), fw::NilObjectException);
    EXPECT_THROW(FileCommands::GetLongAbsolutePath(nullptr), fw::NilObjectException);
    EXPECT_TRUE(FileCommands::IsRealDirectory(t.Item("dir")));
    EXPECT_FALSE(FileCommands::IsRealDirectory(t.Item("dir/n\xff")));
    ASSERT_EQ(::symlink((t / "dir").c_str(), (t / "dl").c_str()), 0);
    // A link to a folder counts as an alias folder and not as a real one, so the two queries never
    // agree on the same item here.
    EXPECT_TRUE(FileCommands::IsAliasDir(t.Item("dl")));
    EXPECT_FALSE(FileCommands::IsRealDirectory(t.Item("dl")));
    EXPECT_FALSE(FileCommands::IsAliasDir(t.Item("dir")));
    EXPECT_FALSE(FileCommands::IsAliasDir(fw::Ref<FolderItem>{}));
}

TEST(FileCommandsQueries, VolumeInfo)
{
    const std::string text = FileCommands::GetVolInfo(P("/"));
    EXPECT_NE(text.find(" of which "), std::string::npos) << text;
    EXPECT_NE(text.find(" are free"), std::string::npos) << text;
    // A total of zero would mean that the volume's size was not found, though the sentence would
    // still look complete.
    EXPECT_EQ(text.find("0 bytes of which"), std::string::npos) << text;
}

TEST(FileCommandsQueries, LaunchReportsTheRealOutcome)
{
    TempDir t;
    WriteFile(t / "doc.txt", "x");
    std::vector<std::string> seen;
    int32_t answer = 0;
    // The handler stands in for starting a program. It keeps the arguments and returns the
    // variable by reference, so the test can switch from success, 0, to failure, 1, between calls.
    fw::SetLaunchHandler([&](const std::vector<std::string>& argv) {
        seen = argv;
        return answer;
    });
    EXPECT_TRUE(FileCommands::LaunchApp(t.Item("doc.txt")));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), t / "doc.txt");   // the path is one argument, no shell
    answer = 1;
    EXPECT_FALSE(FileCommands::LaunchApp(t.Item("doc.txt")));
    EXPECT_FALSE(FileCommands::LaunchApp(t.Item("doc.txt"), t.Item("missing-app"), false));
    // The handler refers to local variables, so it has to be removed before they go out of scope.
    fw::SetLaunchHandler(nullptr);
}

TEST(FileCommandsErrors, TextsCarryTheirCode)
{
    // A text starts with its code in parentheses, except for 0, which gives an empty text. A code
    // without a message of its own keeps the bare prefix with its trailing space, so the number
    // still reaches the user. Two codes can share one message, as 104 and -49 do.
    struct Row {
        int32_t code;
        std::string text;
    } rows[] = {
        {0, ""},
        {100, "(100) " + Localization::kDestinationNotExist()},
        {103, "(103) " + Localization::NotEnoughMemory()},
        {104, "(104) File in use"},
        {-49, "(-49) File in use"},
        {-37, "(-37) " + Localization::kBadFileName()},
        {-43, "(-43) Destination folder could not be found"},
        {-48, "(-48) " + Localization::kFileNameAlreadyExists()},
        {-5008, "(-5008) " + Localization::kNotEnoughFreeSpace()},
        {-39, "(-39) "},
        {1, "(1) "},
    };
    for (const auto& r : rows) EXPECT_EQ(FileCommands::GetFileSystemError(r.code), r.text) << r.code;
}

TEST(FileCommandsErrors, DisplayShowsCaptionAndTextAndNothingForZero)
{
    std::vector<std::string> shown;
    // The answerer takes the place of the dialog, keeps its text and returns a default answer, so
    // the test does not wait for a user. The former one is kept and put back at the end.
    auto old = fw::SetDialogAnswererForTesting([&](const fw::DialogRequest& r) {
        shown.push_back(r.text);
        return fw::DialogAnswer{};
    });
    // The beep count runs on through the whole program, so the test compares it with this starting
    // value.
    const int32_t beeps = fw::BeepCount();
    FileCommands::DisplayFSError(0);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(fw::BeepCount(), beeps);
    FileCommands::DisplayFSError("Caption\rsecond line", -39);
    ASSERT_EQ(shown.size(), 1u);
    // Caption and message are joined by two carriage returns, and a line break inside the caption
    // is left alone.
    EXPECT_EQ(shown[0], "Caption\rsecond line\r\r(-39) ");
    EXPECT_EQ(fw::BeepCount(), beeps + 1);
    FileCommands::DisplayFSError(-43);
    ASSERT_EQ(shown.size(), 2u);
    // Without a caption from the caller, a general sentence takes its place.
    EXPECT_EQ(shown[1], Localization::kSystemReportedError() + "\r\r(-43) Destination folder could not be found");
    fw::SetDialogAnswererForTesting(old);
}

TEST(FileCommandsLowLevel, RenameNeverOverwritesAndTakesOneComponent)
{
    TempDir t;
    WriteFile(t / "a", "keep me");
    WriteFile(t / "b", "and me");
    testfs::MakeDir(t / "sub");
    // A name already taken, by a file or a folder, gives the duplicate code. A name that is not a
    // single component gives -37: it is empty, holds a slash or a zero byte, or is one of the dot
    // names. The explicit length of 8 keeps the zero byte and what follows it, since the string
    // would otherwise end at nul.
    struct Row {
        std::string name;
        int32_t code;
    } rows[] = {
        {"b", fw::FileError::kDuplicateName},
        {"sub", fw::FileError::kDuplicateName},
        {"x/y", -37},
        {"../escape", -37},
        {".", -37},
        {"..", -37},
        {std::string("nul\0byte", 8), -37},
        {"", -37},
    };
    for (const auto& r : rows) {
        // A fresh item is used for each row, and after the refusal it has to name the old path
        // still. An item changed before the rename succeeded would point to the wrong file.
        auto a = t.Item("a");
        EXPECT_EQ(FileCommands::FSRenameLong(a, r.name), r.code) << r.name;
        EXPECT_EQ(ReadAll(t / "a"), "keep me");
        EXPECT_EQ(a->NativePath(), t / "a");
    }
    EXPECT_EQ(ReadAll(t / "b"), "and me");

    pluginkit::FolderChangedNotificationMBS watcher;
    int calls = 0;
    watcher.DirectoryChanged = [&](int32_t, int32_t) { ++calls; };
    // The subscription has to stand before the rename, or the change would go unseen.
    ASSERT_TRUE(watcher.Subscribe(t.Item()));
    auto a = t.Item("a");
    // On success the item itself moves to the new name, so the caller can go on using it. The name
    // also holds a byte that is not valid UTF-8.
    EXPECT_EQ(FileCommands::FSRename(a, "new \xff name"), 0);
    EXPECT_EQ(ReadAll(t / "new \xff name"), "keep me");
    EXPECT_EQ(a->NativePath(), t / "new \xff name");
    // The notice may arrive after the rename has returned, so the test waits for it instead of
    // checking the count at once.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return calls > 0; }));
}

TEST(FileCommandsLowLevel, CreateDeleteAndIdentifiers)
{
    TempDir t;
    std::vector<std::string> shown;
    auto old = fw::SetDialogAnswererForTesting([&](const fw::DialogRequest& r) {
        shown.push_back(r.text);
        return fw::DialogAnswer{};
    });
    EXPECT_TRUE(FileCommands::FSCreateDir(t.Item("made")));
    // Success is silent. Just the second attempt, which finds the folder already there, shows a
    // message.
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(FileCommands::FSCreateDir(t.Item("made")));   // exists: message shown
    EXPECT_EQ(shown.size(), 1u);
    fw::SetDialogAnswererForTesting(old);

    // The result is a signed 32-bit number, so the inode number is cast to the same type before
    // comparing. A missing item gives -1.
    EXPECT_EQ(FileCommands::FSGetFolderitemID(t.Item("made"), false),
              static_cast<int32_t>(testfs::LStat(t / "made").st_ino));
    EXPECT_EQ(FileCommands::FSGetFolderitemID(P("/"), true), 2);
    EXPECT_EQ(FileCommands::FSGetFolderitemID(t.Item("missing"), false), -1);

    WriteFile(t / "made/inside", "");
    // The delete does not descend: a folder with content is refused with -47 and goes once the
    // file inside has been removed.
    EXPECT_EQ(FileCommands::FSDeleteObject(t.Item("made")), -47);
    EXPECT_EQ(FileCommands::FSDelete(t.Item("made/inside")), 0);
    EXPECT_EQ(FileCommands::FSDeleteObject(t.Item("made")), 0);
    EXPECT_FALSE(t.Item("made")->Exists());
    // A reference needs an existing object, but the specification below can be made for a name
    // that is still free.
    EXPECT_FALSE(FileCommands::FSMakeFSRef(t.Item("made")));
    EXPECT_TRUE(FileCommands::FSMakeFSRef(P("/")));
    auto spec = FileCommands::CreateFSSpec(t.Item("not yet"));
    // The name follows a 2-byte volume number and a 4-byte folder number, so it starts at offset
    // 6.
    EXPECT_EQ(spec->PString(6), "not yet");
    // Linux names run to 255 bytes; the whole name reaches the item again.
    const std::string longName(240, 'n');
    WriteFile(t / longName, "x");
    auto longSpec = FileCommands::CreateFSSpec(t.Item(longName));
    // A classic Mac specification holds 63 bytes of name. This one has to carry all 240, because a
    // shortened name would lead to another file.
    EXPECT_EQ(longSpec->PString(6), longName);
    auto again = pluginkit::FSSpecMBS(longSpec, 0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->NativePath(), t / longName);
    FileCommands::NotifyFolderChange(nullptr);   // does nothing
}

TEST(FileCommandsLowLevel, AMadeFolderPlaysItsThemeSound)
{
    TempDir t;
    WriteFile(t / "file", "");
    std::vector<std::string> played;
    // The hook gets the code of the sound instead of playing it, and setting it returns the former
    // hook so that it can be put back.
    auto previousHook = FileCommands::SetThemeSoundHook([&](const std::string& code) { played.push_back(code); });
    auto previousAnswerer =
        fw::SetDialogAnswererForTesting([](const fw::DialogRequest&) { return fw::DialogAnswer{}; });
    struct Case {
        const char* name;
        bool made;
    };
    // The order matters: the first row makes the folder and the second finds it there. The others
    // fail on a name taken by a file, on a dot name and on a parent that does not exist.
    const Case cases[] = {
        {"new folder", true}, {"new folder", false}, {"file", false}, {"..", false}, {"missing/inner", false}};
    for (const Case& c : cases) {
        played.clear();
        EXPECT_EQ(FileCommands::FSCreateDir(t.Item(c.name)), c.made) << c.name;
        // The sound has to play exactly once for a folder that was made, and not at all after a
        // failure.
        EXPECT_EQ(played, c.made ? std::vector<std::string>{"fnew"} : std::vector<std::string>{}) << c.name;
    }
    fw::SetDialogAnswererForTesting(previousAnswerer);
    // Without a player the command is silent and still works.
    FileCommands::SetThemeSoundHook(nullptr);
    played.clear();
    EXPECT_TRUE(FileCommands::FSCreateDir(t.Item("quiet")));
    EXPECT_TRUE(played.empty());
    // Put back last, so later tests find the hook that was set before this one.
    FileCommands::SetThemeSoundHook(previousHook);
}

namespace {
// A bare window for the proxy case. Its constructor calls Construct, so the test can ask for the
// handle right after making it.
class PlainWindow : public fw::Window {
public:
    PlainWindow() { Construct(); }
};
}   // namespace

// The wrappers that name a file go through its Carbon specification.
TEST(FileCommandsLowLevel, IconAndProxyOfAFile)
{
    TempDir t;
    WriteFile(t / "doc \xff.txt", "x");
    // The count covers the whole program, so the test looks at the change and not at the number
    // itself.
    const int32_t live = carbon::LiveIconRefCount();
    fw::Ref<fw::MemoryBlock> icon = IconServices::GetIconRefFromFile(t.Item("doc \xff.txt"));
    ASSERT_TRUE(icon);
    EXPECT_EQ(carbon::LiveIconRefCount(), live + 1);
    // The icon is released by this explicit call, and the count falls back while the block is
    // still held. Code that just drops the block must not count on the same effect.
    IconServices::ISReleaseIconRef(icon);
    EXPECT_EQ(carbon::LiveIconRefCount(), live);
    EXPECT_FALSE(IconServices::GetIconRefFromFile(t.Item("missing")));

    auto w = fw::New<PlainWindow>();
    ProxyIcon::ProxyFromFile(*w, t.Item("doc \xff.txt"));
    // The path is compared byte for byte, which shows that the invalid byte survived the way
    // through the specification to the window.
    EXPECT_EQ(carbon::GetWindowProxyPath(w->Handle()), t / "doc \xff.txt");
    w->Close();
}

// Mounts inside a private mount namespace: a bind mount of a folder inside itself is
// still the folder (identity, not names), and a mounted file system is a volume.
TEST(FileCommandsQueries, MountsAreJudgedByIdentity)
{
    // The test body runs twice. The parent skips this branch, builds the folders and starts the
    // child, which enters here and finds the folder through the environment variable. The child
    // returns before it would make a temporary folder of its own.
    if (testfs::InChild()) {
        const std::string t = std::getenv("TROVEX_MOUNT_DIR");
        // The mounts are made private first, so that those made next do not spread to the parent's
        // namespace. The conditions run in order and stop at the first failure.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount((t + "/d").c_str(), (t + "/d/view").c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount("tmpfs", (t + "/vol").c_str(), "tmpfs", 0, "size=1m") != 0)
            return testfs::SkipInChild("mounting is not permitted here");
        // This folder has to be made after the mount, which would otherwise cover it.
        testfs::MakeDir(t + "/vol/inner");
        // The path leads through the bind mount to d/inner. Walking up from there meets view,
        // which has the identity of d, so the answer is true.
        EXPECT_TRUE(FileCommands::IsChildFolder(P(t + "/d"), P(t + "/d/view/inner")));
        // A bind mount shows the same directory again, with the same device and inode, so the two
        // paths name one folder.
        EXPECT_TRUE(FileCommands::EqualMBS(P(t + "/d"), P(t + "/d/view")));
        EXPECT_TRUE(FileCommands::IsVolume(P(t + "/vol")));
        EXPECT_FALSE(FileCommands::IsVolume(P(t + "/vol/inner")));
        EXPECT_TRUE(FileCommands::IsChildFolder(P(t), P(t + "/vol/inner")));   // a mount below still lies inside
        EXPECT_FALSE(FileCommands::IsChildFolder(P(t + "/vol/inner"), P(t)));
        return;
    }
    TempDir t;
    testfs::MakeDir(t / "d");
    testfs::MakeDir(t / "d/view");
    // Made beside the mount point, this folder also shows up as d/view/inner once the child has
    // mounted d there.
    testfs::MakeDir(t / "d/inner");
    testfs::MakeDir(t / "vol");
    testfs::RunInChild({"unshare", "-m"}, {{"TROVEX_MOUNT_DIR", t.path()}});
}
