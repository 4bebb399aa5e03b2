/*
 * Runs batch changes over real files and checks names, bytes, flags and reports afterwards. A run
 * takes its options, then a snapshot of the items the fake pane lists, and then works through that
 * snapshot, so the steps have to come in this order. An item that cannot be changed adds to
 * Failures() and the run goes on with the next one; Report() turns the failures, and the items
 * left after a stop, into text. Two tests go through a child process, one to lose root's rights
 * and one to mount file systems.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "info/batch/BatchChange.h"
#include "platform/finder/Operation.h"
#include "platform/fw/fsys/Errors.h"
#include "platform/fw/values/Date.h"
#include "platform/fw/values/Text.h"
#include "strings/Localization.h"
#include "support/FileFixture.h"
#include "support/GuiFixture.h"
#include "support/RecordingHost.h"

namespace {

using B = BatchChange;
using Names = std::set<std::string>;

// 0xff and 0xfe cannot occur in UTF-8, so this name is no valid text, though Linux allows it. The
// length is 2 + 5 = 7 bytes.
const std::string kBad("\xff\xfe copy", 7);
// This is the longest name common Linux file systems take: replacing copy by X shrinks it to 252
// bytes, while adding a single byte makes 256 and fails.
const std::string kLong = std::string(251, 'n') + "copy";   // 255 bytes

// The content holds the original name, so a file can still be told apart after it is renamed.
std::string ContentOf(const std::string& name) { return "content of " + name; }

// The pane's folder: odd names, a folder with an item of its own, and a dot-file the pane hides.
const std::vector<std::string> kFiles = {"a copy", "B Copy.txt", kBad, "spaced  name copy ", kLong};

void BuildFolder(const testfs::TempDir& t)
{
    for (const std::string& n : kFiles) t.File(n, ContentOf(n));
    t.Dir("copy dir");
    t.File("copy dir/inner copy", ContentOf("inner"));
    t.File(".copy hidden", ContentOf("hidden"));
}

Names Listing(const std::string& dir)
{
    Names out;
    // Snap goes down into folders. The empty path is dir itself and a path with a slash lies
    // deeper, so the direct entries are left.
    for (const auto& [rel, node] : testfs::Snap(dir))
        if (!rel.empty() && rel.find('/') == std::string::npos) out.insert(rel);
    return out;
}

// Every file's bytes are still there, exactly once.
void ExpectContentsIntact(const std::string& dir)
{
    // A count of 0 means a file was lost or overwritten, and 2 that it was copied.
    for (const std::string& n : kFiles) EXPECT_EQ(testfs::CountContent({dir}, ContentOf(n)), 1) << n;
    EXPECT_EQ(testfs::CountContent({dir}, ContentOf("inner")), 1);
    EXPECT_EQ(testfs::CountContent({dir}, ContentOf("hidden")), 1);
}

class BatchChangeTest : public GuiTest {
protected:
    // Runs the options over what the fake pane lists.
    B Run(const B::Options& o)
    {
        B run(o);
        run.TakeSnapshot(host.PaneItems(*host.FrontBrowserWindow()));
        run.Run();
        return run;
    }
    static B::Options Rename(int32_t scope, int32_t op, const std::string& find, const std::string& with = "")
    {
        B::Options o;
        o.scope = scope;
        o.nameOp = op;
        o.find = find;
        o.replacement = with;
        return o;
    }
    testsupport::RecordingHost host;
};

TEST_F(BatchChangeTest, ScopesAndNameOperationsOverOddNames)
{
    struct Case {
        const char* what;
        B::Options options;
        Names expected;   // the folder's entries afterwards, the dot-file aside
        size_t failures;
    };
    const std::string badX("\xff\xfe X", 4);
    // Searching ignores case: copy also finds Copy in B Copy.txt, and COPY finds all six names.
    // The rest of a name is kept byte for byte, spaces at its end included.
    const Case cases[] = {
        {"all items, replace all",
         Rename(B::kFilesAndFolders, B::kReplaceAll, "copy", "X"),
         {"a X", "B X.txt", badX, "spaced  name X ", std::string(251, 'n') + "X", "X dir"},
         0},
        {"files only",
         Rename(B::kFilesOnly, B::kReplaceAll, "copy", "X"),
         {"a X", "B X.txt", badX, "spaced  name X ", std::string(251, 'n') + "X", "copy dir"},
         0},
        {"folders only",
         Rename(B::kFoldersOnly, B::kReplaceAll, "copy", "X"),
         {"a copy", "B Copy.txt", kBad, "spaced  name copy ", kLong, "X dir"},
         0},
        {"selected only",
         Rename(B::kSelectedOnly, B::kReplaceAll, "copy", "X"),
         {"a X", "B Copy.txt", kBad, "spaced  name copy ", kLong, "X dir"},
         0},
        {"remove first",
         Rename(B::kFilesAndFolders, B::kRemoveFirst, "COPY"),
         {"a ", "B .txt", std::string("\xff\xfe ", 3), "spaced  name  ", std::string(251, 'n'), " dir"},
         0},
        {"prepend: the 255-byte name cannot grow",
         Rename(B::kFilesAndFolders, B::kPrepend, "Z"),
         {"Za copy", "ZB Copy.txt", "Z" + kBad, "Zspaced  name copy ", kLong, "Zcopy dir"},
         1},
        {"append: the 255-byte name cannot grow",
         Rename(B::kFilesOnly, B::kAppend, ".bak"),
         {"a copy.bak", "B Copy.txt.bak", kBad + ".bak", "spaced  name copy .bak", kLong, "copy dir"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testfs::TempDir t;
        BuildFolder(t);
        // The second argument is the selection, which matters to the selected-only case: it
        // renames these two and leaves the rest.
        host.OpenFolder(t.path(), {"a copy", "copy dir"});
        B run = Run(c.options);
        Names expected = c.expected;
        // The dot-file has copy in its name but is not listed by the pane, so it keeps its name in
        // each case.
        expected.insert(".copy hidden");
        EXPECT_EQ(Listing(t.path()), expected);
        ExpectContentsIntact(t.path());
        ASSERT_EQ(run.Failures().size(), c.failures);
        // Both failing cases fail on the 255-byte name alone, and the report has to hold all 251
        // n's of it.
        if (c.failures) {
            EXPECT_EQ(run.Failures()[0].name, kLong);
            EXPECT_EQ(run.Failures()[0].code, fw::FileError::kBadName);
            EXPECT_NE(run.Report().find(std::string(251, 'n')), std::string::npos);
        } else {
            EXPECT_EQ(run.Report(), "");
        }
    }
}

TEST_F(BatchChangeTest, ATakenNameFailsAndBothFilesStay)
{
    testfs::TempDir t;
    t.File("a", "first");
    t.File("a copy", "second");
    t.File("b copy", "third");
    host.OpenFolder(t.path());
    // No replacement is given, so the match is simply taken out: a copy would become a, which is
    // taken, and b copy becomes b. One failure does not end the run.
    B run = Run(Rename(B::kFilesAndFolders, B::kReplaceFirst, " copy"));
    EXPECT_EQ(Listing(t.path()), (Names{"a", "a copy", "b"}));
    EXPECT_EQ(t.Read("a"), "first");
    EXPECT_EQ(t.Read("a copy"), "second");
    EXPECT_EQ(t.Read("b"), "third");
    ASSERT_EQ(run.Failures().size(), 1u);
    EXPECT_EQ(run.Failures()[0].name, "a copy");
    EXPECT_EQ(run.LastRenameError(), run.Failures()[0].code);
    const std::string report = run.Report();
    // rfind with position 0 tests whether the report starts with this text. The item's name, what
    // could not be changed, and the error code follow.
    EXPECT_EQ(report.rfind(Localization::kCantLaunchFiles(), 0), 0u) << report;
    EXPECT_NE(report.find("a copy: " + kCommonStrings::kName()), std::string::npos) << report;
    EXPECT_NE(report.find("(" + std::to_string(run.Failures()[0].code) + ")"), std::string::npos) << report;
}

TEST_F(BatchChangeTest, TwoItemsBoundForOneNameRenameTheFirstAndReportTheSecond)
{
    testfs::TempDir t;
    t.File("Xa", "1");
    t.File("xa", "2");
    host.OpenFolder(t.path());
    // Both names match x and both would become a. Xa is handled first and gets the name; for xa it
    // is then taken, so that file stays as it is instead of replacing the other.
    B run = Run(Rename(B::kFilesAndFolders, B::kRemoveAll, "x"));
    EXPECT_EQ(Listing(t.path()), (Names{"a", "xa"}));
    EXPECT_EQ(t.Read("a"), "1");
    EXPECT_EQ(t.Read("xa"), "2");
    ASSERT_EQ(run.Failures().size(), 1u);
    EXPECT_EQ(run.Failures()[0].name, "xa");
}

TEST_F(BatchChangeTest, NamesThatCannotBeAreRefusedAndNamesThatDoNotChangeAreNoFailure)
{
    struct Case {
        const char* what;
        std::string name;
        B::Options options;
        bool fails;
    };
    // The first four would leave an empty name, a dot, two dots, and a/b, none of which can name a
    // file. In the last two the new name equals the old one, so there is nothing to rename and
    // nothing to report.
    const Case cases[] = {
        {"empty", "abc", Rename(0, B::kRemoveAll, "ABC"), true},
        {"a dot", "x.", Rename(0, B::kRemoveFirst, "x"), true},
        {"two dots", "x..", Rename(0, B::kRemoveFirst, "x"), true},
        {"a slash", "a-b", Rename(0, B::kReplaceFirst, "-", "/"), true},
        {"unchanged", "abc", Rename(0, B::kReplaceFirst, "zzz", "y"), false},
        {"same text", "abc", Rename(0, B::kReplaceFirst, "B", "b"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testfs::TempDir t;
        t.File(c.name, "data");
        host.OpenFolder(t.path());
        B run = Run(c.options);
        EXPECT_EQ(run.Failures().size(), c.fails ? 1u : 0u);
        EXPECT_EQ(t.Read(c.name), "data");
    }
}

// The pane lists again after every item, as a change notice makes it, and a file appears in
// the folder during the run: each item listed at the start is changed once, the renamed ones
// the pane now lists are not changed again, and the new file is left alone.
TEST_F(BatchChangeTest, ThePaneChangingDuringTheRunChangesNoItemTwiceAndNoNewItem)
{
    testfs::TempDir t;
    for (const char* n : {"a", "b", "c", "d"}) t.File(n, n);
    host.OpenFolder(t.path());
    B run(Rename(B::kFilesAndFolders, B::kPrepend, "Z"));
    run.TakeSnapshot(host.PaneItems(*host.FrontBrowserWindow()));
    size_t calls = 0;
    run.Progress = [&](size_t, size_t) {
        if (++calls == 1) t.File("new", "new");
        // A run that read the pane again would find Za here and could make it ZZa.
        host.Reread(*host.FrontBrowserWindow());
    };
    run.Run();
    EXPECT_EQ(calls, 4u);
    EXPECT_EQ(Listing(t.path()), (Names{"Za", "Zb", "Zc", "Zd", "new"}));
    for (const char* n : {"a", "b", "c", "d"}) EXPECT_EQ(t.Read(std::string("Z") + n), n);
    EXPECT_EQ(t.Read("new"), "new");
    EXPECT_TRUE(run.Failures().empty()) << run.Report();
}

// An item is recognised by its file and not only by its path. The file gone no longer exists and
// swapped is now another file under the same name, so both are passed over, and neither counts as
// a failure.
TEST_F(BatchChangeTest, VanishedOrReplacedItemsAreSkipped)
{
    testfs::TempDir t;
    t.File("gone", "1");
    t.File("swapped", "old");
    t.File("kept", "3");
    host.OpenFolder(t.path());
    B run(Rename(B::kFilesAndFolders, B::kAppend, "-x"));
    run.TakeSnapshot(host.PaneItems(*host.FrontBrowserWindow()));
    ASSERT_EQ(::unlink((t / "gone").c_str()), 0);
    // Held open, the old file keeps its inode, so the new one cannot be given the same.
    const int old = ::open((t / "swapped").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(old, 0);
    ASSERT_EQ(::unlink((t / "swapped").c_str()), 0);
    t.File("swapped", "new");
    run.Run();
    ::close(old);
    EXPECT_EQ(Listing(t.path()), (Names{"kept-x", "swapped"}));
    EXPECT_EQ(t.Read("swapped"), "new");
    EXPECT_TRUE(run.Failures().empty());
}

TEST_F(BatchChangeTest, AnEmptyFindTextRenamesNothingButTheOtherChangesApply)
{
    testfs::TempDir t;
    t.File("file", "data");
    t.Dir("folder");
    host.OpenFolder(t.path());
    // An empty text to append means no rename at all, so the comment and the date are the only
    // changes asked for.
    B::Options o = Rename(B::kFilesAndFolders, B::kAppend, "");
    o.comment = "noted";
    o.modDate = fw::New<fw::Date>(2001, 2, 3, 4, 5, 6);
    B run = Run(o);
    EXPECT_TRUE(run.Failures().empty()) << run.Report();
    for (const char* n : {"file", "folder"}) {
        EXPECT_EQ(t.Item(n)->Comment(), "noted") << n;
        EXPECT_EQ(t.Item(n)->ModificationDate()->TotalSeconds(), o.modDate->TotalSeconds()) << n;
    }
}

// Linux has no call that sets the creation time of a file, so the request ends as a failure with
// its own code instead of being dropped silently.
TEST_F(BatchChangeTest, CreationDatesCannotBeSetAndAreReported)
{
    testfs::TempDir t;
    t.File("file", "data");
    host.OpenFolder(t.path());
    B::Options o;
    o.createDate = fw::New<fw::Date>(2001, 2, 3);
    B run = Run(o);
    ASSERT_EQ(run.Failures().size(), 1u);
    EXPECT_EQ(run.Failures()[0].what, Localization::kDateCreated());
    EXPECT_EQ(run.Failures()[0].code, fw::FileError::kNotSupported);
}

TEST_F(BatchChangeTest, FlagsAreWrittenOnOrOffToFilesAndFolders)
{
    testfs::TempDir t;
    t.File("file", "data");
    t.Dir("folder");
    host.OpenFolder(t.path());
    B::Options o;
    o.changeFlags = true;
    o.visible = false;
    o.locked = true;
    B run = Run(o);
    EXPECT_TRUE(run.Failures().empty()) << run.Report();
    for (const char* n : {"file", "folder"}) {
        EXPECT_FALSE(t.Item(n)->Visible()) << n;
        EXPECT_TRUE(t.Item(n)->Locked()) << n;
    }
    // The items stay listed by the pane until it re-reads; the same run unhides and unlocks.
    o.visible = true;
    o.locked = false;
    B again = Run(o);
    EXPECT_TRUE(again.Failures().empty()) << again.Report();
    for (const char* n : {"file", "folder"}) {
        EXPECT_TRUE(t.Item(n)->Visible()) << n;
        EXPECT_FALSE(t.Item(n)->Locked()) << n;
    }
}

// The names of the files renamed into the watched folder since the last call, one per rename.
// The watch takes the moves out as well: the kernel merges a move into the same name with the
// one before it when nothing came between them.
std::vector<std::string> ReplacedNames(int watch)
{
    std::vector<std::string> names;
    // The events are read in place through a pointer cast, so the buffer needs the alignment of
    // inotify_event.
    alignas(inotify_event) char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(watch, buf, sizeof buf);
        // The watch does not block: with no events waiting, read returns -1 and the loop ends.
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
            if ((e->mask & IN_MOVED_TO) && e->len > 0) names.emplace_back(e->name);
            // An event is a fixed header followed by len bytes of name, padding included, so the
            // next one starts after both.
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    return names;
}

// Many items of one folder made invisible, then visible again: the folder's ".hidden" is
// replaced once per run, holds every name once beside the lines that were there, and keeps
// its mode and owner.
TEST_F(BatchChangeTest, TheFoldersHiddenListIsWrittenOncePerRunAndKeepsItsModeAndOwner)
{
    testfs::TempDir t;
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back("item " + std::to_string(i));
    for (const std::string& n : names) t.File(n, n);
    // The name item 7 is listed already and must not be added a second time. The mode here and the
    // owner set below are unusual ones, so a replacement that did not carry them over would show.
    t.File(".hidden", "kept line\nitem 7\n", 0640);
    ASSERT_EQ(::chown((t / ".hidden").c_str(), 4321, 4322), 0);
    host.OpenFolder(t.path());
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // A list that is written under a temporary name and renamed over the old one shows up as one
    // IN_MOVED_TO of .hidden.
    ASSERT_GE(::inotify_add_watch(watch, t.path().c_str(), IN_MOVED_FROM | IN_MOVED_TO), 0);

    const auto expectListKept = [&] {
        struct stat st {};
        ASSERT_EQ(::lstat((t / ".hidden").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
    };
    B::Options o;
    o.changeFlags = true;
    o.visible = false;
    B hide = Run(o);
    EXPECT_TRUE(hide.Failures().empty()) << hide.Report();
    // One replacement serves all 300 items; a list written again for each item would give many
    // names here.
    EXPECT_EQ(ReplacedNames(watch), std::vector<std::string>{".hidden"});
    expectListKept();
    // The line that was there stays where it was; every other name follows once, in the pane's order.
    std::string want = "kept line\nitem 7\n";
    std::vector<std::string> sorted = names;
    // The pane's order here is byte order, so item 10 comes before item 2.
    std::sort(sorted.begin(), sorted.end());
    for (const std::string& n : sorted)
        if (n != "item 7") want += n + "\n";
    EXPECT_EQ(t.Read(".hidden"), want);
    EXPECT_FALSE(t.Item("item 123")->Visible());

    o.visible = true;
    B show = Run(o);
    EXPECT_TRUE(show.Failures().empty()) << show.Report();
    EXPECT_EQ(ReplacedNames(watch), std::vector<std::string>{".hidden"});
    expectListKept();
    // The line for item 7 goes too, although it was there before the first run, because that item
    // was made visible. The text kept line names no item of the run and stays.
    EXPECT_EQ(t.Read(".hidden"), "kept line\n");
    EXPECT_TRUE(t.Item("item 123")->Visible());

    // Nothing to change: the list is not written at all.
    B again = Run(o);
    EXPECT_TRUE(ReplacedNames(watch).empty());
    ::close(watch);
}

// Type and creator are judged one by one: the five-byte type is refused whole and nothing of it is
// stored, while the four-byte creator of the same run is written.
TEST_F(BatchChangeTest, CodesMustFitFourBytes)
{
    testfs::TempDir t;
    t.File("file", "data");
    host.OpenFolder(t.path());
    B::Options o;
    o.changeCodes = true;
    o.type =
        "\xc3\xb1"
        "abc";   // four characters, five bytes
    o.creator = "ttxt";
    B run = Run(o);
    ASSERT_EQ(run.Failures().size(), 1u);
    EXPECT_EQ(run.Failures()[0].what, kCommonStrings::kType());
    EXPECT_EQ(t.Item("file")->MacType(), "");
    EXPECT_EQ(t.Item("file")->MacCreator(), "ttxt");
}

TEST_F(BatchChangeTest, AStopKeyEndsTheRunBetweenItemsAndTheReportSaysHowManyWereLeft)
{
    testfs::TempDir t;
    for (const char* n : {"a", "b", "c", "d", "e"}) t.File(n, n);
    host.OpenFolder(t.path());
    B run(Rename(B::kFilesAndFolders, B::kAppend, "1"));
    run.TakeSnapshot(host.PaneItems(*host.FrontBrowserWindow()));
    run.Progress = [](size_t done, size_t) {
        // Here done counts finished items, so the stop comes after b: two are renamed and 5 - 2 =
        // 3 are left.
        if (done == 2) finder::Operation::Current()->RequestStop();
    };
    run.Run();
    EXPECT_EQ(Listing(t.path()), (Names{"a1", "b1", "c", "d", "e"}));
    EXPECT_EQ(run.Left(), 3u);
    EXPECT_NE(run.Report().find(fw::Replace(Localization::kBatchStoppedLeft(), "^0", "3")), std::string::npos);
}

TEST_F(BatchChangeTest, ALongListOfFailuresEndsWithHowManyMore)
{
    testfs::TempDir t;
    for (int i = 0; i < 25; ++i) {
        t.File("f" + std::to_string(i), "x");
        t.File("g" + std::to_string(i), "y");
    }
    host.OpenFolder(t.path());
    // Each f name meets the g name of the same number, f0 against g0, which gives 25 failures; the
    // g names have no f and do not change. The report names 20 failures and counts the other 25 -
    // 20 = 5.
    B run = Run(Rename(B::kFilesAndFolders, B::kReplaceFirst, "f", "g"));
    ASSERT_EQ(run.Failures().size(), 25u);
    EXPECT_NE(run.Report().find(fw::Replace(Localization::kBatchMoreFailures(), "^0", "5")), std::string::npos);
}

// Locks are the owner-write bit, so they are tried by an ordinary user (root writes anyway).
TEST_F(BatchChangeTest, LockedItemsAsAnOrdinaryUser)
{
    // The parent only starts the child and returns; everything below runs in the child as user
    // 65534, without root's extra groups.
    if (!testfs::InChild()) return testfs::RunInChild({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    if (::geteuid() == 0) return testfs::SkipInChild("still root");
    testfs::TempDir t;
    t.File("locked file", "data");
    t.Dir("folder");
    ASSERT_EQ(::chmod((t / "locked file").c_str(), 0444), 0);

    // Clearing Locked unlocks first, so the rename goes through.
    host.OpenFolder(t.path());
    B::Options unlock = Rename(B::kFilesOnly, B::kAppend, " 2");
    unlock.changeFlags = true;
    unlock.visible = true;
    unlock.locked = false;
    B first = Run(unlock);
    EXPECT_TRUE(first.Failures().empty()) << first.Report();
    EXPECT_EQ(t.Read("locked file 2"), "data");
    EXPECT_FALSE(t.Item("locked file 2")->Locked());

    // Setting Locked locks last, after the type is written.
    host.OpenFolder(t.path());
    B::Options lock;
    lock.changeFlags = true;
    lock.visible = true;
    lock.locked = true;
    lock.changeCodes = true;
    lock.type = "TEXT";
    // Storing the type needs write access to the file, so locking it first would make that step
    // fail.
    B second = Run(lock);
    EXPECT_TRUE(second.Failures().empty()) << second.Report();
    EXPECT_TRUE(t.Item("locked file 2")->Locked());
    EXPECT_EQ(t.Item("locked file 2")->MacType(), "TEXT");

    // A locked item left locked refuses the rename and the comment; both are reported.
    host.OpenFolder(t.path());
    // The system itself would let a read-only file be renamed, as that asks for write access to
    // its folder; the refusal comes from respecting the lock. The files-only scope keeps the
    // locked folder out, so both failures belong to the one file.
    B::Options refused = Rename(B::kFilesOnly, B::kAppend, "x");
    refused.comment = "c";
    B third = Run(refused);
    EXPECT_EQ(third.Failures().size(), 2u) << third.Report();
    EXPECT_EQ(t.Read("locked file 2"), "data");

    // A locked folder's contents cannot change.
    EXPECT_TRUE(t.Item("folder")->Locked());
    EXPECT_FALSE(fw::FolderItem::FromPath(t / "folder/new")->CreateTextFileExclusive());
}

// File systems that refuse: a read-only mount and one without extended attributes.
TEST_F(BatchChangeTest, FileSystemsThatRefuseReportEveryItemAndKeepNamesAndData)
{
    testfs::TempDir outer;
    // unshare -m gives the child its own mount namespace, so its mounts are not seen outside and
    // end with it. DIR hands it the folder made by the parent.
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"}, {{"DIR", outer.path()}});
    const std::string dir = std::getenv("DIR");
    struct Case {
        const char* what;
        bool ramfs;
    };
    for (const Case& c : {Case{"read-only tmpfs", false}, Case{"ramfs", true}}) {
        SCOPED_TRACE(c.what);
        const std::string vol = dir + "/" + (c.ramfs ? "ram" : "ro");
        testfs::MakeDir(vol);
        if (c.ramfs ? !testfs::MountVirtual("ramfs", vol) : !testfs::MountTmpfs(vol))
            return testfs::SkipInChild("cannot mount here");
        // The files have to be written before the remount, after which nothing can be created.
        testfs::WriteFile(vol + "/one", "1");
        testfs::WriteFile(vol + "/two", "2");
        if (!c.ramfs && !testfs::RemountReadOnly(vol)) return testfs::SkipInChild("no read-only remount here");
        host.OpenFolder(vol);
        B::Options o;
        o.comment = "c";
        o.changeCodes = true;
        o.type = "TEXT";
        // ramfs would allow the rename, so there the find text stays empty and no rename is asked
        // for. Two items then fail on comment and type, 2 x 2 = 4; on the read-only mount the
        // rename fails as well, 2 x 3 = 6.
        if (!c.ramfs) o.find = "o";
        o.nameOp = B::kAppend;
        B run = Run(o);
        // Every item: comment and type (and the rename on the read-only mount).
        EXPECT_EQ(run.Failures().size(), c.ramfs ? 4u : 6u) << run.Report();
        EXPECT_NE(run.Report().find("one"), std::string::npos);
        EXPECT_NE(run.Report().find("two"), std::string::npos);
        EXPECT_EQ(testfs::ReadFile(vol + "/one"), "1");
        EXPECT_EQ(testfs::ReadFile(vol + "/two"), "2");
    }
}

}   // namespace

namespace {

TEST_F(BatchChangeTest, TheReportShowsANameThatIsNotUTF8WithAReplacementMark)
{
    testfs::TempDir t;
    const std::string bad("r\xff", 2);
    t.File(bad, "1");
    t.File(bad + " copy", "2");
    host.OpenFolder(t.path());
    B run = Run(Rename(B::kFilesAndFolders, B::kRemoveFirst, " copy"));
    ASSERT_EQ(run.Failures().size(), 1u);
    EXPECT_EQ(run.Failures()[0].name, bad + " copy");
    // EF BF BD is U+FFFD in UTF-8 and takes the place of the 0xff byte. The failure above keeps
    // the raw bytes of the name, so it can still be matched to the file.
    EXPECT_NE(run.Report().find("r\xEF\xBF\xBD copy"), std::string::npos) << run.Report();
    EXPECT_EQ(t.Read(bad), "1");
    EXPECT_EQ(t.Read(bad + " copy"), "2");
}

}   // namespace
