// A listed folder changes and the pane is told: it comes to show exactly the folder's shown
// entries, keeps what travels with each file (selection, size, thumbnail), and stays quiet
// about failures.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fileview/ListingTestSupport.h"
#include "fileview/model/DragPic.h"
#include "fileview/model/FileColumns.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/gui/Picture.h"
#include "support/FileFixture.h"

using fw::New;
using fw::Ref;
using listingtest::Rows;
using listingtest::SelectedNames;
using testfs::TempDir;
using Names = std::vector<std::string>;

namespace {

// A pane three rows high, so most of a ten-entry folder is out of view.
class FolderChangeTest : public listingtest::ListingGlobals {
protected:
    // With folders sorted among the files, a row's place depends on the sort column alone, and the
    // tests can list expected rows in plain name order.
    void SetUp() override
    {
        mPreferences::SortFoldersFirst = false;
        listingtest::Prepare(view, 0, 300, 48);
        // The callback also tests the moment at which it is called: the new folder must have its
        // row by then, or FindFileInList gives a negative index.
        view.NewDirectoryAdded = [this](Ref<fw::FolderItem> folder, Ref<fw::FolderItem> added) {
            EXPECT_TRUE(FileCommands::EqualMBS(folder, dir.Item()));
            // The view is whole when its owner hears of the folder.
            EXPECT_TRUE(view.IsConsistent());
            EXPECT_GE(view.FindFileInList(0, added), 0);
            newFolders.push_back(added->Name());
        };
    }
    // Rows shift as entries come and go, so an index fetched here holds only until the next
    // change.
    void Index(const std::string& name, int32_t& at) { at = view.FindFileInList(0, dir.Item(name)); }
    void Changed()
    {
        view.FolderChanged(dir.Item());
        EXPECT_TRUE(view.IsConsistent());
    }

    // Members are destroyed in reverse order, so the pane goes before the folder it lists.
    TempDir dir;
    cFileLister view;
    Names newFolders;
};

struct ChangeCase {
    const char* what;
    // Give these names in sorted order: they are also the rows expected of the first listing.
    Names before;
    std::function<void(const TempDir&)> change;
    Names rows;
    Names newFolders;
    // One less than the number of entries in the folder, with invisible ones counted. Adding .b to
    // a and c leaves two rows but expects 2 here, and a thousand files beside a expect 1000.
    int32_t totalFiles;
};

// Zero padding makes name order equal number order, so the result serves both as files to create
// and as expected rows. The width must cover n - 1: 1000 names need 4 digits to run from 0000 to
// 0999 at one length.
Names Numbered(const std::string& prefix, int n, int width = 2)
{
    Names out;
    for (int i = 0; i < n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%0*d", prefix.c_str(), width, i);
        out.push_back(name);
    }
    return out;
}

Names Concat(Names a, const Names& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(FolderChangeTest, ThePaneComesToShowTheFoldersShownEntries)
{
    const Names ten = Numbered("f", 10);
    // The hard link gives b the same inode as a, so file identity alone cannot tell two entries
    // apart. The rename is the opposite case, one identity under a new name, and its row has to
    // move from the middle to the end.
    const std::vector<ChangeCase> cases = {
        {"one file", {"a", "c"}, [](const TempDir& d) { d.File("b"); }, {"a", "b", "c"}, {}, 2},
        {"one folder", {"a", "c"}, [](const TempDir& d) { d.Dir("b"); }, {"a", "b", "c"}, {"b"}, 2},
        {"an invisible entry", {"a", "c"}, [](const TempDir& d) { d.File(".b"); }, {"a", "c"}, {}, 2},
        {"one deleted out of view and two added",
         ten,
         [](const TempDir& d) {
             ::unlink((d / "f09").c_str());
             // One newcomer belongs in the middle, right after f05, and the other at the end,
             // where f09 has just gone.
             d.File("f05x");
             d.File("g");
         },
         {"f00", "f01", "f02", "f03", "f04", "f05", "f05x", "f06", "f07", "f08", "g"},
         {},
         10},
        {"a thousand at once",
         {"a"},
         [](const TempDir& d) {
             for (const auto& n : Numbered("n", 1000, 4)) d.File(n);
         },
         Concat({"a"}, Numbered("n", 1000, 4)),
         {},
         1000},
        {"only removals", {"a", "b", "c"}, [](const TempDir& d) { ::unlink((d / "b").c_str()); }, {"a", "c"}, {}, 1},
        {"a rename in place",
         {"a", "b", "c"},
         [](const TempDir& d) { ::rename((d / "b").c_str(), (d / "d").c_str()); },
         {"a", "c", "d"},
         {},
         2},
        {"a second name of the same file",
         {"a", "c"},
         [](const TempDir& d) { ::link((d / "a").c_str(), (d / "b").c_str()); },
         {"a", "b", "c"},
         {},
         2},
        {"links that lead nowhere or in a loop",
         {"a"},
         [](const TempDir& d) {
             // Following either link fails, for want of a target or for too many levels, but the
             // entries themselves exist and must have rows.
             d.Link("nowhere", "dangling");
             d.Link(d / "loop", "loop");
         },
         {"a", "dangling", "loop"},
         {},
         2},
        {"nothing", {"a", "b"}, [](const TempDir&) {}, {"a", "b"}, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        for (const auto& n : c.before) d.File(n);
        cFileLister pane;
        listingtest::Prepare(pane, 0, 300, 48);
        Names added;
        pane.NewDirectoryAdded = [&](Ref<fw::FolderItem>, Ref<fw::FolderItem> f) { added.push_back(f->Name()); };
        pane.ListFolderContents(d.Item());
        ASSERT_EQ(Rows(pane), c.before);
        c.change(d);
        // The first round brings the change in. The second, with NoUpdate on, finds the folder
        // already shown: it must add no rows and report no folder again, and it must leave
        // NoUpdate as the caller set it.
        for (bool drawingOff : {false, true}) {
            pane.NoUpdate = drawingOff;
            pane.FolderChanged(d.Item());
            EXPECT_EQ(pane.NoUpdate, drawingOff);
        }
        pane.NoUpdate = false;
        EXPECT_EQ(Rows(pane), c.rows);
        EXPECT_EQ(added, c.newFolders);
        EXPECT_EQ(pane.TotalFiles(), c.totalFiles);
        EXPECT_TRUE(pane.IsConsistent());
    }
}

TEST_F(FolderChangeTest, DescendingOrderTakesTheNewEntriesInPlace)
{
    for (const char* n : {"a", "c", "e"}) dir.File(n);
    view.HeadingIndex = 0;
    view.DescendingSort = true;
    view.ListFolderContents(dir.Item());
    ASSERT_EQ(Rows(view), (Names{"e", "c", "a"}));
    // The newcomers belong at three places: f before e, b between c and a, and 0 last. Neither
    // appending them nor inserting them together at one spot would pass.
    dir.File("b");
    dir.File("f");
    dir.File("0");
    Changed();
    EXPECT_EQ(Rows(view), (Names{"f", "e", "c", "b", "a", "0"}));
}

// The selection, a folder's computed size and a thumbnail stay with their files while
// others come and go around them.
TEST_F(FolderChangeTest, WhatTravelsWithAFileStaysWithIt)
{
    for (const char* n : {"b", "d", "f", "h"}) dir.File(n);
    dir.Dir("m");
    view.ListFolderContents(dir.Item());
    int32_t f = -1, b = -1, m = -1;
    Index("f", f);
    Index("b", b);
    Index("m", m);
    // f is selected before b, and the check below expects SelectedNames to keep that order through
    // the change, although b has the lower row.
    view.Selected(f, true);
    view.Selected(b, true);
    // The size and the thumbnail are set on m alone. The loop below then looks at each row, so a
    // value that slid to a neighbour shows up as well as one that was lost.
    view.Item(m)->FileSize = 4096;
    view.SetThumbnailPic(m, fw::NewPicture(16, 16, 32));

    ::unlink((dir / "d").c_str());
    for (const char* n : {"a", "c", "e", "g", "z"}) dir.File(n);
    Changed();
    ASSERT_EQ(Rows(view), (Names{"a", "b", "c", "e", "f", "g", "h", "m", "z"}));
    EXPECT_EQ(SelectedNames(view), (Names{"f", "b"}));
    // ListCount is the index of the last row, hence the inclusive bound here and in the later
    // loops.
    for (int32_t i = 0; i <= view.ListCount(); ++i) {
        SCOPED_TRACE(view.List(i));
        const bool isM = view.List(i) == "m";
        EXPECT_EQ(view.Item(i)->FileSize == 4096, isM);
        EXPECT_EQ(view.Item(i)->GetThumbnailPic() != nullptr, isM);
    }

    // A selected file renamed stays selected under its new name.
    ::rename((dir / "f").c_str(), (dir / "y").c_str());
    Changed();
    EXPECT_EQ(Rows(view), (Names{"a", "b", "c", "e", "g", "h", "m", "y", "z"}));
    const Names selected = SelectedNames(view);
    // Compared as sets, since the renamed file's place in the order of selection is left open.
    EXPECT_EQ(std::set<std::string>(selected.begin(), selected.end()), (std::set<std::string>{"b", "y"}));
}

// A notice that names a folder other than the listed one, even a subfolder of it, is answered with
// one beep. The file b is on disk by then, yet it must not get a row.
TEST_F(FolderChangeTest, AnotherFolderBeepsAndChangesNothing)
{
    dir.File("a");
    dir.Dir("other");
    view.ListFolderContents(dir.Item());
    dir.File("b");
    const int32_t beeps = fw::BeepCount();
    view.FolderChanged(dir.Item("other"));
    EXPECT_EQ(fw::BeepCount(), beeps + 1);
    EXPECT_EQ(Rows(view), (Names{"a", "other"}));
}

// The folder cannot be read any more (its owner took the rights away): nothing changes,
// nothing is shown or sounded, and the view draws again.
TEST_F(FolderChangeTest, AFolderThatCannotBeReadChangesNothingAndStaysQuiet)
{
    // Root can read a folder whatever its permission bits say, so the test runs itself again in a
    // child process under user and group 65534. If the child is still root, chmod would block
    // nothing and the test is skipped.
    if (!testfs::InChild()) return testfs::RunInChild({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    if (::geteuid() == 0) return testfs::SkipInChild("still root");
    dir.File("a");
    dir.File("b");
    view.ListFolderContents(dir.Item());
    ::unlink((dir / "b").c_str());
    dir.File("c");
    // Both changes are made before the rights go, so an update that still got through would show c
    // in place of b.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0), 0);
    testfs::DialogRecorder dialogs;
    const int32_t beeps = fw::BeepCount();
    view.FolderChanged(dir.Item());
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(Rows(view), (Names{"a", "b"}));
    EXPECT_FALSE(view.NoUpdate);
    EXPECT_TRUE(view.IsConsistent());
    EXPECT_EQ(fw::BeepCount(), beeps);
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.All();
}

TEST_F(FolderChangeTest, ShowingInvisiblesTakesInvisibleNewcomers)
{
    // Set before the first listing, so that the listing and the later notice work under the same
    // rule. With the setting off, the invisible entry in the table of cases expects no row.
    MGlobals::ShowInvisibles = true;
    dir.File("a");
    view.ListFolderContents(dir.Item());
    dir.File(".b");
    Changed();
    EXPECT_EQ(Rows(view), (Names{".b", "a"}));
}

// What a record says of its file, for comparing records made different ways.
std::string Describe(const FastFolderItem& r)
{
    const auto key = r.NodeKey();
    const auto id = r.Identity();
    char text[512];
    std::snprintf(text, sizeof text,
                  "dir=%d volume=%d package=%d visible=%d alias=%d size=%.0f mod=%.4f created=%.4f file=%u parent=%u "
                  "vol=%d key=%llu/%llu kind=%d birth=%lld modified=%lld",
                  r.Directory, r.IsVolume, r.Package, r.Visible, r.Alias, r.FileSize, r.ModificationSeconds,
                  r.CreationSeconds, r.FileID, r.ParentID, r.VolumeID, static_cast<unsigned long long>(key.dev),
                  static_cast<unsigned long long>(key.ino), static_cast<int>(id.kind), static_cast<long long>(id.birth),
                  static_cast<long long>(id.modified));
    return r.Name + ": " + text;
}

// The records come in row order, so comparing two panes compares their sorting too.
std::vector<std::string> Records(const DragCanvas& view)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i <= view.ListCount(); ++i) out.push_back(Describe(*view.Item(i)->GetNativeFileRecord()));
    return out;
}

// Entries that come into a listed folder, renamed ones among them, get the records a new
// listing of the folder makes and those the file's own read makes: the same names, flags
// (invisible by the name, by ".hidden" or by Finder information), package, alias, sizes,
// dates and identity.
TEST_F(FolderChangeTest, NewEntriesGetTheRecordsAListingMakes)
{
    for (const bool showInvisibles : {false, true}) {
        SCOPED_TRACE(showInvisibles ? "invisibles shown" : "invisibles hidden");
        MGlobals::ShowInvisibles = showInvisibles;
        TempDir d;
        d.File("old", "12345");
        d.File("kept");
        cFileLister pane;
        listingtest::Prepare(pane, 0, 300, 48);
        pane.ListFolderContents(d.Item());
        ASSERT_EQ(Rows(pane), (Names{"kept", "old"}));

        // The rename and ten new entries all come before a single notice, so the pane has to sort
        // them out in one pass, with kept as the only entry left alone.
        ASSERT_EQ(::rename((d / "old").c_str(), (d / "renamed").c_str()), 0);
        d.File(".dot");
        d.File("listed hidden", "abc");
        // This file is an entry too, and its own leading dot makes it invisible.
        d.File(".hidden", "listed hidden\n");
        d.Dir("Tool.app");
        d.Dir("Tool.app/Contents");
        d.Dir("Plain.app");   // no Contents: a folder like any other
        d.Link("kept", "link");
        d.Link("nowhere", "dangling");
        d.Fifo("pipe");
        // The bytes ff and fe never occur in valid UTF-8. The name must come through unchanged,
        // because it is used below to find the file again.
        d.File("bad\xff\xfe name", "xyz");
        d.File("finder invisible");
        char finderInfo[32] = {};
        finderInfo[8] = 0x40;   // the invisible flag
        // Not every file system takes user attributes, so the check on this entry's row is made
        // only if the attribute could be written.
        const bool attrs = ::setxattr((d / "finder invisible").c_str(), "user.com.apple.FinderInfo", finderInfo,
                                      sizeof finderInfo, 0) == 0;
        pane.FolderChanged(d.Item());
        EXPECT_TRUE(pane.IsConsistent());

        cFileLister fresh;
        listingtest::Prepare(fresh, 0, 300, 48);
        // This pane lists the finished folder from nothing, so equal records show that coming in
        // through FolderChanged leaves no trace in them.
        fresh.ListFolderContents(d.Item());
        EXPECT_EQ(Rows(pane), Rows(fresh));
        EXPECT_EQ(Records(pane), Records(fresh));
        if (attrs) {
            const Names rows = Rows(pane);
            EXPECT_EQ(std::count(rows.begin(), rows.end(), "finder invisible"), showInvisibles ? 1 : 0);
        }
        // And what the file's own read gives.
        for (int32_t i = 0; i <= pane.ListCount(); ++i) {
            const Ref<FastFolderItem> rec = pane.Item(i)->GetNativeFileRecord();
            EXPECT_EQ(Describe(*rec), Describe(FastFolderItem(d.Item()->TrueChild(rec->Name))));
        }
        // The folder holds twelve entries: kept, renamed and the ten new ones. Four are invisible,
        // namely .dot, .hidden, listed hidden and finder invisible, which leaves eight. Contents
        // lies inside Tool.app and has no row here.
        EXPECT_EQ(pane.ListCount() + 1, showInvisibles ? 12 : 8) << ::testing::PrintToString(Rows(pane));
    }
}

}   // namespace

// A folder given a new name is the same folder: the owner hears of no new one.
TEST_F(FolderChangeTest, ARenamedFolderIsNoNewFolder)
{
    dir.Dir("k");
    dir.File("a");
    view.ListFolderContents(dir.Item());
    // Both n and m are names the pane has not shown before. Only the identity of the folder behind
    // the name tells that n is the old k and that m alone is new.
    ASSERT_EQ(::rename((dir / "k").c_str(), (dir / "n").c_str()), 0);
    dir.Dir("m");
    Changed();
    EXPECT_EQ(Rows(view), (Names{"a", "m", "n"}));
    EXPECT_EQ(newFolders, (Names{"m"}));
}

// A notice that the shown entries changed brings their dates and sizes in, each row at its
// place in the order of the sort column, with its selection.
TEST_F(FolderChangeTest, ChangedEntriesShowTheirNewInformationInOrder)
{
    // Sets the access and modification times alike, in whole seconds. ASSERT needs a function that
    // returns nothing, and a failure leaves only this lambda, not the test.
    auto dated = [&](const std::string& name, time_t seconds) {
        const struct timeval at[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimes((dir / name).c_str(), at), 0);
    };
    const time_t year = 365 * 24 * 3600;
    for (const char* n : {"a", "b", "c"}) dir.File(n, "1");
    dated("a", 31 * year);
    dated("b", 30 * year);
    dated("c", 32 * year);
    view.HeadingIndex = FileColumns::kDateModified;
    view.ListFolderContents(dir.Item());
    // The dates put b first, which differs from name order, so this also shows that the date
    // column is the one in use.
    ASSERT_EQ(Rows(view), (Names{"b", "a", "c"}));
    int32_t b = -1;
    Index("b", b);
    view.Selected(b, true);

    dated("b", 33 * year);
    // Writing sets the modification time to now, so the old date is put back afterwards. That
    // leaves a with a new size, 4 bytes for 1, and an unchanged date, while b changes its date
    // only.
    dir.File("a", "4444");
    dated("a", 31 * year);
    // No name has come or gone, so the same three rows must stay and only change their contents
    // and order.
    view.NotifyOfChange(true);

    EXPECT_EQ(Rows(view), (Names{"a", "c", "b"}));
    EXPECT_EQ(SelectedNames(view), (Names{"b"}));
    for (int32_t i = 0; i <= view.ListCount(); ++i) {
        SCOPED_TRACE(view.List(i));
        const auto shown = view.Item(i)->GetNativeFileRecord();
        const FastFolderItem onDisk(dir.Item(view.List(i)));
        EXPECT_EQ(shown->ModificationSeconds, onDisk.ModificationSeconds);
        EXPECT_EQ(shown->FileSize, onDisk.FileSize);
        // The size is held both in the record and in the item itself, and both must be renewed.
        EXPECT_EQ(view.Item(i)->FileSize, onDisk.FileSize);
    }
    EXPECT_TRUE(view.IsConsistent());
}
