/*
 * Tests FolderItem against real files in a temporary folder, one folder per test or table row.
 * Most tests act through an item, read its LastErrorCode, and then look at the disk by separate
 * means, so that a wrong report and a wrong effect both show. They cover naming, moving, copying,
 * links, hidden and locked items, Finder attributes, path forms and launching. Calls that could
 * block on a FIFO run on a second thread with a time limit, and checks that need user attributes
 * are mostly guarded by a probe.
 */
#include <pthread.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "platform/fw/values/Date.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/files/TextStreams.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"

using fw::FolderItem;
using fw::New;
using fw::Ref;
using fw::FileError::kBadMove;
using fw::FileError::kBadName;
using fw::FileError::kDuplicateName;
using fw::FileError::kLocked;
using fw::FileError::kNotSupported;

namespace {

// The path need not exist: several tests build items for absent files.
Ref<FolderItem> At(const std::string& path) { return New<FolderItem>(path); }

// Probes by writing an attribute and taking it away again, because support depends on the file
// system that holds the temporary folder. It also answers false when the path does not exist.
bool XattrsWork(const std::string& path)
{
    if (::lsetxattr(path.c_str(), "user.trovex.probe", "1", 1, 0) != 0) return false;
    ::lremovexattr(path.c_str(), "user.trovex.probe");
    return true;
}

const std::vector<std::string>& OddNames()
{
    // The names cover bytes that are not valid UTF-8, a colon, which matters to the absolute path
    // form, and characters a shell would expand. The literal with the umlauts is split before "de"
    // because d and e are hex digits and would otherwise be read as part of the preceding \xb6
    // escape.
    static const std::vector<std::string> names = {"plain.txt",
                                                   "with space",
                                                   "new\nline",
                                                   "colon:name",
                                                   std::string("raw\xff\xfe bytes"),
                                                   "\xc3\xbcnic\xc3\xb6"
                                                   "de",
                                                   "-leading-dash",
                                                   "*?[glob]"};
    return names;
}

}   // namespace

TEST(FolderItemTest, OddNamesOpenRenameAndDeleteTheRightFile)
{
    testfs::TempDir t;
    auto folder = At(t.path());
    for (const auto& name : OddNames()) {
        SCOPED_TRACE(name);
        // No such file exists yet; TrueChild still gives an item, which CreateTextFile then brings
        // to disk.
        auto item = folder->TrueChild(name);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->Name(), name);
        auto out = item->CreateTextFile();
        ASSERT_TRUE(out);
        out->Write("content of " + name);
        out->Close();
        EXPECT_EQ(t.Read(name), "content of " + name);

        // Name with an argument renames on disk. The item must then follow its file, since the
        // Delete below goes through the same item and has to hit the new name.
        item->Name(name + "-renamed");
        EXPECT_EQ(item->LastErrorCode(), 0);
        EXPECT_FALSE(t.Exists(name));
        EXPECT_EQ(t.Read(name + "-renamed"), "content of " + name);
        EXPECT_EQ(item->NativePath(), t / (name + "-renamed"));

        item->Delete();
        EXPECT_EQ(item->LastErrorCode(), 0);
        EXPECT_FALSE(t.Exists(name + "-renamed"));
    }
}

TEST(FolderItemTest, RenameRefusesNamesThatAreNotOneComponent)
{
    testfs::TempDir t;
    t.File("keep", "x");
    auto item = At(t / "keep");
    // The explicit length 3 keeps the zero byte inside the string; without it the name would end
    // at "a" and be a valid one. The 300 letters exceed the 255 bytes that Linux file systems
    // commonly allow for one name.
    for (const std::string& bad : {std::string(), std::string("."), std::string(".."), std::string("a/b"),
                                   std::string("/"), std::string("a\0b", 3), std::string(300, 'n')}) {
        SCOPED_TRACE(bad);
        item->Name(bad);
        EXPECT_EQ(item->LastErrorCode(), kBadName);
        EXPECT_EQ(t.Read("keep"), "x");
        EXPECT_EQ(item->Name(), "keep");
    }
}

TEST(FolderItemTest, RenameAndMoveNeverOverwrite)
{
    testfs::TempDir t;
    t.File("a", "A");
    t.File("b", "B");
    t.Dir("dest");
    t.File("dest/a", "old");
    auto a = At(t / "a");
    a->Name("b");
    EXPECT_EQ(a->LastErrorCode(), kDuplicateName);
    EXPECT_EQ(t.Read("a"), "A");
    EXPECT_EQ(t.Read("b"), "B");

    // An existing folder as the target means "into it under the same name", so the clash is with
    // dest/a and not with dest.
    a->MoveFileTo(At(t / "dest"));
    EXPECT_EQ(a->LastErrorCode(), kDuplicateName);
    EXPECT_EQ(t.Read("dest/a"), "old");
    EXPECT_EQ(t.Read("a"), "A");

    a->CopyFileTo(At(t / "dest"));
    EXPECT_EQ(a->LastErrorCode(), kDuplicateName);
    EXPECT_EQ(t.Read("dest/a"), "old");
}

// Another hard link of the item holds the new name: the rename is refused and both names stay.
// A change of letter case alone goes through wherever the new name is free.
TEST(FolderItemTest, RenameOntoAnotherHardLinkOfTheItemIsRefused)
{
    // One row of the table: the links to make, the name to ask for, the expected code and the
    // exact set of names left in the folder.
    struct Case {
        const char* what;
        std::vector<std::string> links;   // hard links of "foo" made before the rename
        std::string newName;
        int32_t code;
        std::set<std::string> after;
    };
    // In the third row FOO exists but Foo does not, so the rename of foo succeeds and leaves Foo
    // and FOO. In the second row Foo itself is taken and the rename is refused. The rows need a
    // file system that tells letter case apart.
    const Case cases[] = {
        {"another link", {"bar"}, "bar", kDuplicateName, {"foo", "bar"}},
        {"a link under the name in another case", {"Foo"}, "Foo", kDuplicateName, {"foo", "Foo"}},
        {"a link under another case of the name", {"FOO"}, "Foo", 0, {"Foo", "FOO"}},
        {"only the case changes", {}, "FOO", 0, {"FOO"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testfs::TempDir t;
        t.File("foo", "data");
        for (const std::string& link : c.links) ASSERT_EQ(::link((t / "foo").c_str(), (t / link).c_str()), 0);
        auto foo = At(t / "foo");
        // The system's plain rename does nothing and reports success when both names are links to
        // one file, so a refusal here cannot come from its result alone.
        foo->Name(c.newName);
        EXPECT_EQ(foo->LastErrorCode(), c.code);
        std::set<std::string> names;
        // The entry with an empty relative path is left out, so that only names inside the folder
        // are compared.
        for (const auto& [rel, node] : testfs::Snap(t.path()))
            if (!rel.empty()) names.insert(rel);
        EXPECT_EQ(names, c.after);
        EXPECT_EQ(foo->NativePath(), t / (c.code == 0 ? c.newName : "foo"));
        EXPECT_EQ(testfs::ReadFile(foo->NativePath()), "data");
    }
}

TEST(FolderItemTest, MoveFollowsTheItemAndRefusesItsOwnDescendant)
{
    testfs::TempDir t;
    t.Dir("top");
    t.Dir("top/inner");
    t.Dir("other");
    auto top = At(t / "top");
    // A folder moved below itself would be cut off from the tree. The refusal must also leave the
    // item usable, as the same one is moved again below.
    top->MoveFileTo(At(t / "top/inner"));
    EXPECT_EQ(top->LastErrorCode(), kBadMove);
    EXPECT_TRUE(t.Exists("top/inner"));

    top->MoveFileTo(At(t / "other"));
    EXPECT_EQ(top->LastErrorCode(), 0);
    EXPECT_EQ(top->NativePath(), t / "other/top");
    EXPECT_TRUE(top->Directory());
    EXPECT_FALSE(t.Exists("top"));
}

TEST(FolderItemTest, CopyKeepsLinksAsLinksAndNeverOpensAFifo)
{
    testfs::TempDir t;
    t.File("doc", "data");
    t.Link("/nowhere/at/all", "dangling");
    t.Fifo("pipe");
    t.Dir("dest");
    auto doc = At(t / "doc");
    doc->CopyFileTo(At(t / "dest"));
    EXPECT_EQ(doc->LastErrorCode(), 0);
    EXPECT_EQ(t.Read("dest/doc"), "data");

    auto link = At(t / "dangling");
    // Nothing exists at this target, so its last part becomes the name of the copy; the copy into
    // dest above kept the name doc instead.
    link->CopyFileTo(At(t / "dest/link-copy"));
    EXPECT_EQ(link->LastErrorCode(), 0);
    // readlink adds no terminating zero. The zeroed array and the size less one leave room for it,
    // so the text can be compared as a C string.
    char target[64] = {};
    ASSERT_GT(::readlink((t / "dest/link-copy").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "/nowhere/at/all");

    auto pipe = At(t / "pipe");
    // Opening a FIFO for reading normally waits until a writer appears. Running the copy on
    // another thread lets the test notice that within five seconds.
    auto result = std::async(std::launch::async, [&] {
        pipe->CopyFileTo(At(t / "dest"));
        return pipe->LastErrorCode();
    });
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "blocked on a FIFO";
    EXPECT_NE(result.get(), 0);
    EXPECT_FALSE(t.Exists("dest/pipe"));
}

TEST(FolderItemTest, StreamsRefuseFifosWithoutBlocking)
{
    testfs::TempDir t;
    t.Fifo("pipe");
    auto pipe = At(t / "pipe");
    // Each result is stored before they are combined, so all three ways of opening are tried;
    // joining the calls directly with || would stop at the first that succeeded.
    auto result = std::async(std::launch::async, [&] {
        bool text = static_cast<bool>(pipe->OpenAsTextFile());
        bool created = static_cast<bool>(pipe->CreateTextFile());
        bool binary = static_cast<bool>(pipe->OpenAsBinaryFile(true));
        return text || created || binary;
    });
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "blocked on a FIFO";
    EXPECT_FALSE(result.get());
    EXPECT_NE(pipe->LastErrorCode(), 0);
}

TEST(FolderItemTest, SymlinksAreAliasesAndChildResolvesThem)
{
    testfs::TempDir t;
    t.Dir("real");
    t.File("real/inside", "i");
    t.Link(t / "real", "to-dir");
    t.Link(t / "missing", "dangling");
    auto folder = At(t.path());

    auto link = folder->TrueChild("to-dir");
    // TrueChild gives the link itself, so it is an alias and not a directory, yet its type still
    // reads "fold" because it leads to a folder.
    EXPECT_TRUE(link->Alias());
    EXPECT_FALSE(link->Directory());
    EXPECT_EQ(link->MacType(), "fold");
    auto resolved = folder->Child("to-dir");
    // Child gives the path with links resolved, and the temporary folder may itself lie behind a
    // link, so the expected path is resolved as well. realpath allocates the buffer with malloc,
    // hence the release through free.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath((t / "real").c_str(), nullptr), &std::free);
    ASSERT_TRUE(real);
    EXPECT_EQ(resolved->NativePath(), fw::fsys::CleanPath(real.get()));
    EXPECT_TRUE(resolved->Directory());

    // With no target to resolve to, Child falls back to the link itself, and the link counts as
    // existing.
    auto dangling = folder->Child("dangling");
    EXPECT_TRUE(dangling->Exists());
    EXPECT_TRUE(dangling->Alias());
    EXPECT_EQ(dangling->NativePath(), t / "dangling");

    // The file is there, but a child name must be a single component, so the result is null.
    EXPECT_FALSE(folder->TrueChild("real/inside"));
    EXPECT_FALSE(At(t / "real/inside")->Child("x"));   // a file has no children
}

TEST(FolderItemTest, ItemWalksTheFolderInDirectoryOrderAndSeesChanges)
{
    testfs::TempDir t;
    std::set<std::string> made;
    for (int i = 0; i < 60; ++i) {
        std::string n = "entry " + std::to_string(i);
        t.File(n);
        made.insert(n);
    }
    t.Link("/nowhere", "dangling");
    made.insert("dangling");
    auto folder = At(t.path());
    ASSERT_EQ(folder->Count(), 61);
    // Directory order is neither sorted nor the order of creation, so the walk is compared with
    // EntryNames. The set comparison then shows that no entry was missed.
    std::vector<std::string> order = folder->EntryNames();
    std::vector<std::string> walked;
    // Positions run from 1 to Count, here 1 to 61; 0, 62 and -1 give null below.
    for (int32_t i = 1; i <= folder->Count(); ++i) walked.push_back(folder->TrueItem(i)->Name());
    EXPECT_EQ(walked, order);
    EXPECT_EQ(std::set<std::string>(walked.begin(), walked.end()), made);
    std::vector<std::string> again;
    for (int32_t i = 1; i <= folder->Count(); ++i) again.push_back(folder->TrueItem(i)->Name());
    EXPECT_EQ(again, walked);

    EXPECT_FALSE(folder->Item(0));
    EXPECT_FALSE(folder->Item(62));
    EXPECT_FALSE(folder->TrueItem(-1));

    t.File("late arrival");
    // The folder item must notice changes made behind its back: 61 and one new file make 62, and
    // two removals leave 60.
    EXPECT_EQ(folder->Count(), 62);
    ASSERT_EQ(::unlink((t / "entry 0").c_str()), 0);
    ASSERT_EQ(::unlink((t / "entry 1").c_str()), 0);
    EXPECT_EQ(folder->Count(), 60);
    EXPECT_EQ(At(t / "entry 5")->Count(), 0);   // a file counts no entries
}

TEST(FolderItemTest, InvisibilityFromDotNameFinderFlagAndWholeHiddenLines)
{
    testfs::TempDir t;
    for (const char* n : {"bin", "sbin", "s", "shown", ".dot", "flagged"}) t.File(n);
    // Only whole lines count: "bin" and "s" are parts of "sbin" and must stay visible. The entry
    // not-here names no file, and its line ends in a carriage return; it is expected to be visible
    // too.
    t.File(".hidden", "sbin\nnot-here\r\n");
    auto folder = At(t.path());
    struct Case {
        const char* name;
        bool visible;
    } cases[] = {{"bin", true}, {"sbin", false}, {"s", true}, {"shown", true}, {".dot", false}, {"not-here", true}};
    for (const auto& c : cases) EXPECT_EQ(folder->TrueChild(c.name)->Visible(), c.visible) << c.name;

    t.File("flag-only");
    auto flagOnly = folder->TrueChild("flag-only");
    if (XattrsWork(t / "flag-only")) {
        EXPECT_EQ(flagOnly->SetFinderFlags(fw::fsys::kFinderFlagInvisible), 0);
        EXPECT_FALSE(flagOnly->Visible()) << "the Finder flag alone hides it";
        // Setting the flag directly must leave the list alone; only the Visible setter below
        // writes to both places.
        EXPECT_EQ(t.Read(".hidden").find("flag-only"), std::string::npos);
    }

    auto flagged = folder->TrueChild("flagged");
    flagged->Visible(false);
    EXPECT_FALSE(flagged->Visible());
    std::string list = t.Read(".hidden");
    // The leading newline in the search text proves that the name got a line of its own and was
    // not joined to the last one.
    EXPECT_NE(list.find("\nflagged\n"), std::string::npos) << list;
    EXPECT_NE(list.find("sbin\n"), std::string::npos) << "other lines kept";
    if (XattrsWork(t / "flagged")) {
        // Type and creator fill bytes 0 to 7 and the flags follow with the high byte first, so
        // flag 0x4000 appears as 0x40 in byte 8.
        EXPECT_TRUE(fw::fsys::ReadFinderInfo(t / "flagged")[8] & 0x40);
    }
    // Either mark alone would keep the file hidden, so showing it has to undo both the flag and
    // the line.
    flagged->Visible(true);
    EXPECT_TRUE(flagged->Visible());
    EXPECT_EQ(t.Read(".hidden").find("flagged"), std::string::npos);
}

TEST(FolderItemTest, HiddenListIsNeverReadThroughALinkOrFromAFifo)
{
    testfs::TempDir t;
    t.Dir("a");
    t.Dir("b");
    t.File("list", "secret\n");
    t.File("a/secret");
    // The linked list does name "secret", so the file would count as hidden if the link were
    // followed. Being visible is the proof that it was not.
    t.Link(t / "list", "a/.hidden");
    t.File("b/secret");
    t.Fifo("b/.hidden");
    auto result = std::async(std::launch::async, [&] {
        return std::make_pair(At(t / "a/secret")->Visible(), At(t / "b/secret")->Visible());
    });
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "blocked on a FIFO";
    auto [viaLink, viaFifo] = result.get();
    EXPECT_TRUE(viaLink);
    EXPECT_TRUE(viaFifo);
    At(t / "a/secret")->Visible(false);   // the linked list is not rewritten
    EXPECT_EQ(t.Read("list"), "secret\n");
}

TEST(FolderItemTest, LockedItemsRefuseRenameMoveAndDelete)
{
    testfs::TempDir t;
    t.File("doc", "d");
    t.Dir("elsewhere");
    auto doc = At(t / "doc");
    doc->Locked(true);
    EXPECT_EQ(doc->LastErrorCode(), 0);
    EXPECT_TRUE(doc->Locked());
    struct stat st;
    ASSERT_EQ(::stat((t / "doc").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IWUSR, 0u);

    // Unix decides on deleting and renaming by the rights of the folder, not of the file, so the
    // missing write bit would not stop these calls. The refusal has to come from FolderItem
    // itself.
    doc->Delete();
    EXPECT_EQ(doc->LastErrorCode(), kLocked);
    doc->Name("other");
    EXPECT_EQ(doc->LastErrorCode(), kLocked);
    doc->MoveFileTo(At(t / "elsewhere"));
    EXPECT_EQ(doc->LastErrorCode(), kLocked);
    EXPECT_EQ(t.Read("doc"), "d");

    doc->Locked(false);
    EXPECT_FALSE(doc->Locked());
    doc->Delete();
    EXPECT_EQ(doc->LastErrorCode(), 0);
    EXPECT_FALSE(t.Exists("doc"));
}

TEST(FolderItemTest, TypeAndCreatorLiveInTheFinderInfoAttribute)
{
    testfs::TempDir t;
    t.File("doc");
    t.Dir("folder");
    if (!XattrsWork(t / "doc")) GTEST_SKIP() << "no user attributes here";
    auto doc = At(t / "doc");
    EXPECT_EQ(doc->MacType(), "");
    doc->MacType("TEXT");
    EXPECT_EQ(doc->LastErrorCode(), 0);
    doc->MacCreator("ttxt");
    EXPECT_EQ(doc->MacType(), "TEXT");
    EXPECT_EQ(doc->MacCreator(), "ttxt");
    std::string raw = fw::fsys::ReadFinderInfo(t / "doc");
    // Type and creator share one block, so writing the creator second must not disturb the type
    // already there.
    EXPECT_EQ(raw.substr(0, 8), "TEXTttxt");
    // A code is four bytes long, and shorter text is filled up with spaces.
    doc->MacType("AB");
    EXPECT_EQ(doc->MacType(), "AB  ");
    // Folders report this type without any attribute having been written.
    EXPECT_EQ(At(t / "folder")->MacType(), "fold");
}

TEST(FolderItemTest, TypeSetterReportsAnErrorWithoutAttributeSupport)
{
    // Mounting needs a mount namespace of its own, so the test starts itself again under unshare
    // and does the real work in that child. The mount then stays invisible to the rest of the
    // system and goes away with the child.
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    testfs::TempDir t;
    t.Dir("mnt");
    const std::string mnt = t / "mnt";
    // ramfs stores no user attributes, which is the condition this test needs. Where mounting is
    // not permitted the child reports a skip.
    if (!testfs::MountVirtual("ramfs", mnt)) return testfs::SkipInChild("ramfs cannot be mounted here");
    auto item = New<FolderItem>(mnt + "/file");
    auto out = item->CreateTextFile();
    ASSERT_TRUE(out);
    out->Close();
    item->MacType("TEXT");
    EXPECT_EQ(item->LastErrorCode(), kNotSupported);
    // The failed write must not be remembered in the item as if it had worked.
    EXPECT_EQ(item->MacType(), "");
    item->SetFinderFlags(0x4000);
    EXPECT_NE(item->LastErrorCode(), 0);
    EXPECT_FALSE(item->CreateResourceFork("any"));
}

TEST(FolderItemTest, DatesAndSizes)
{
    testfs::TempDir t;
    t.File("doc", "12345");
    auto doc = At(t / "doc");
    EXPECT_EQ(doc->Length(), 5);
    auto when = New<fw::Date>(2020, 5, 17, 10, 30, 15);
    doc->ModificationDate(when);
    EXPECT_EQ(doc->LastErrorCode(), 0);
    // The dates are compared by their seconds, so it does not matter whether the getter returns
    // the same object.
    EXPECT_DOUBLE_EQ(doc->ModificationDate()->TotalSeconds(), when->TotalSeconds());
    // Linux has no call to set a file's creation time, so the setter reports an error.
    doc->CreationDate(when);
    EXPECT_EQ(doc->LastErrorCode(), kNotSupported);
    EXPECT_EQ(At(t.path())->Length(), 0);
}

TEST(FolderItemTest, SaveInfoFindsTheItemAfterARenameInPlace)
{
    testfs::TempDir t;
    t.File("before", "b");
    auto item = At(t / "before");
    std::string info = item->GetSaveInfo();
    // The rename goes past the item, and the old path is gone afterwards. The saved info must
    // therefore identify the file by more than its path.
    ASSERT_EQ(::rename((t / "before").c_str(), (t / "after").c_str()), 0);
    auto found = fw::GetFolderItem(info);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->NativePath(), t / "after");
    ASSERT_EQ(::unlink((t / "after").c_str()), 0);
    EXPECT_FALSE(fw::GetFolderItem(info));
}

TEST(FolderItemTest, PathFormsRoundTrip)
{
    testfs::TempDir t;
    // Each text form has to carry the odd bytes, newlines and colons through and lead back to
    // exactly the same path.
    for (const auto& name : OddNames()) {
        SCOPED_TRACE(name);
        t.File(name);
        auto item = At(t / name);
        auto viaUrl = fw::GetTrueFolderItem(item->URLPath(), fw::PathTypeURL);
        ASSERT_TRUE(viaUrl);
        EXPECT_EQ(viaUrl->NativePath(), item->NativePath());
        auto viaShell = fw::GetTrueFolderItem(item->ShellPath(), fw::PathTypeShell);
        ASSERT_TRUE(viaShell);
        EXPECT_EQ(viaShell->NativePath(), item->NativePath());
        auto viaColons = fw::GetTrueFolderItem(item->AbsolutePath(), fw::PathTypeAbsolute);
        ASSERT_TRUE(viaColons) << item->AbsolutePath();
        EXPECT_EQ(viaColons->NativePath(), item->NativePath());
    }
    // The space and the dollar sign get a backslash, while the slashes between components stay
    // bare.
    EXPECT_EQ(At("/a b/c$d")->ShellPath(), "/a\\ b/c\\$d");
    // Bytes are escaped one by one, so 0xff becomes %FF even though it is not valid UTF-8.
    EXPECT_EQ(At(std::string("/x\xff y"))->URLPath(), "file:///x%FF%20y");
}

TEST(FolderItemTest, LaunchUsesAnArgumentVectorNeverAShell)
{
    testfs::TempDir t;
    t.File("my doc; rm -rf ~.txt", "x");
    t.File("tool.sh", "#!/bin/sh\n");
    ::chmod((t / "tool.sh").c_str(), 0755);
    std::vector<std::vector<std::string>> seen;
    // The handler takes the place of really starting a program and records the arguments instead.
    // It refers to the local vector, so it is taken out again before the assertion that could
    // leave the test early.
    fw::SetLaunchHandler([&](const std::vector<std::string>& argv) {
        seen.push_back(argv);
        return 0;
    });
    At(t / "my doc; rm -rf ~.txt")->Launch();
    At(t / "tool.sh")->Launch();
    auto missing = At(t / "absent");
    missing->Launch();
    fw::SetLaunchHandler(nullptr);
    // Two records for three launches: the absent file fails before the handler is reached.
    ASSERT_EQ(seen.size(), 2u);
    // The semicolon, spaces and tilde stay inside one argument. A document goes to xdg-open,
    // whereas the executable script below is its own program.
    EXPECT_EQ(seen[0], (std::vector<std::string>{"xdg-open", t / "my doc; rm -rf ~.txt"}));
    EXPECT_EQ(seen[1], (std::vector<std::string>{t / "tool.sh"}));
    EXPECT_NE(missing->LastErrorCode(), 0);
}

// The program blocks the quit signals in all its threads; a program it opens starts with none
// blocked, so it can still be ended as usual.
TEST(FolderItemTest, ALaunchedProgramStartsWithNoSignalBlocked)
{
    // The tool is an awk program. It takes the output path from its first argument, puts its own
    // status file in that place as the input to read, and copies the SigBlk line to the output.
    testfs::TempDir t;
    // Not a shell script: the shell clears its blocked signals as it starts.
    t.File("tool",
           "#!/usr/bin/awk -f\nBEGIN { out = ARGV[1]; ARGV[1] = \"/proc/self/status\" }\n"
           "/^SigBlk:/ { print > out }\n");
    ::chmod((t / "tool").c_str(), 0755);
    // A blocked signal mask is inherited through fork and exec, so blocking SIGTERM here would
    // reach the tool unless Launch clears it. The old mask is restored right after, to leave the
    // test thread as it was.
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGTERM);
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &quit, &before);   // as the program's main does
    auto tool = At(t / "tool");
    tool->Launch(t / "mask");
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    EXPECT_EQ(tool->LastErrorCode(), 0);
    // The line is written whole as the tool ends.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return testfs::Exists(t / "mask") && !t.Read("mask").empty(); }));
    // The mask is in hex with signal n at bit n - 1. An inherited block of SIGTERM, number 15,
    // would show as 4000 at the end.
    EXPECT_EQ(t.Read("mask"), "SigBlk:\t0000000000000000\n");
}

TEST(FolderItemTest, ParentAndIdentifiers)
{
    testfs::TempDir t;
    t.Dir("sub");
    t.File("sub/doc");
    auto doc = At(t / "sub/doc");
    auto sub = doc->Parent();
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->NativePath(), t / "sub");
    // MacDirID names the folder that holds the item, so it equals the parent's own NodeID.
    EXPECT_EQ(doc->MacDirID(), sub->NodeID());
    EXPECT_EQ(doc->MacVRefNum(), sub->MacVRefNum());
    // An item that does not exist yet takes its volume from the folder it would be in.
    EXPECT_EQ(At(t / "sub/not-yet")->MacVRefNum(), sub->MacVRefNum());
    auto root = At("/");
    EXPECT_FALSE(root->Parent());
    // These follow the numbering of HFS, where the root folder is 2 and its notional parent is 1,
    // so a root without a Parent still has a directory number.
    EXPECT_EQ(root->MacDirID(), 1);
    EXPECT_EQ(root->NodeID(), 2);
    EXPECT_TRUE(root->Directory());
}

TEST(FolderItemTest, BigCopyOnAWorkerKeepsEveryByte)
{
    testfs::TempDir t;
    std::string big(9u << 20, '\0');
    // Neighbouring bytes differ, so a lost or shifted byte shows. Indexes 0, 1 and 2 give 0, 1 and
    // 2; index 42 gives 42, and index 43 gives 5633 >> 7 = 44.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 131) >> 7);
    t.File("big", big);
    auto src = At(t / "big");
    src->CopyFileTo(At(t / "copy"));
    EXPECT_EQ(src->LastErrorCode(), 0);
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of 9 MiB.
    EXPECT_TRUE(t.Read("copy") == big);
}

TEST(FolderItemExtensionTest, ExtensionVisibilityIsAFinderFlagThatLeavesTheNameWhole)
{
    testfs::TempDir dir;
    testfs::WriteFile(dir / "report.txt", "x");
    auto item = New<FolderItem>(dir / "report.txt");
    item->MacType("TEXT");
    EXPECT_TRUE(item->ExtensionVisible()) << "shown until the flag is set";
    item->ExtensionVisible(false);
    EXPECT_EQ(item->LastErrorCode(), 0);
    EXPECT_FALSE(item->ExtensionVisible());
    EXPECT_EQ(item->DisplayName(), "report.txt");
    EXPECT_EQ(item->MacType(), "TEXT") << "the rest of the block is kept";
    char info[32] = {};
    // Read straight from the system, so that the check does not rest on the item's own getter. The
    // block has a fixed size of 32 bytes, and the hidden mark is bit 0x10 of byte 25.
    ASSERT_EQ(::getxattr((dir / "report.txt").c_str(), "user.com.apple.FinderInfo", info, sizeof info), 32);
    EXPECT_EQ(static_cast<unsigned char>(info[25]) & 0x10, 0x10);
    item->ExtensionVisible(true);
    EXPECT_TRUE(item->ExtensionVisible());

    // A symbolic link holds no attributes: the write is refused, never faked.
    testfs::MakeLink(dir / "report.txt", dir / "link");
    auto link = New<FolderItem>(dir / "link");
    // Linux allows user attributes on regular files and directories but not on symbolic links.
    // Writing to the target instead would change report.txt, which is a different item.
    link->ExtensionVisible(false);
    EXPECT_EQ(link->LastErrorCode(), kNotSupported);
}
