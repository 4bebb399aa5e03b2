// The folder pane's listing of real folders: what it shows and counts, its order, its
// threads, unreadable and vanishing folders, and odd names.
#include <gtest/gtest.h>

#include <QObject>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fileview/ListingTestSupport.h"
#include "fs/FileCommands.h"
#include "fs/FileList.h"
#include "platform/carbon/FileManager.h"
#include "platform/fw/runtime/EventLoop.h"
#include "support/FileFixture.h"

using fw::New;
using fw::Ref;
using listingtest::ListsFolder;
using listingtest::Rows;
using testfs::TempDir;
using Names = std::vector<std::string>;

namespace {

class ListingTest : public listingtest::ListingGlobals {
protected:
    void SetUp() override { mPreferences::SortFoldersFirst = false; }

    // Lists the folder and checks what every listing leaves, whatever the folder held.
    static void List(cFileLister& view, const Ref<fw::FolderItem>& folder)
    {
        if (!view.cWidths) listingtest::Prepare(view);
        view.ListFolderContents(folder);
        EXPECT_FALSE(view.NoUpdate);
        EXPECT_TRUE(view.IsConsistent());
    }
};

struct ShownCase {
    const char* what;
    std::function<void(const TempDir&)> make;
    bool showInvisibles;
    Names rows;
    int32_t totalFiles;
};

TEST_F(ListingTest, ShowsTheVisibleEntriesAndCountsThemAll)
{
    const auto abAndDot = [](const TempDir& d) {
        d.File("b");
        d.File(".dot");
        d.File("a");
    };
    const std::vector<ShownCase> cases = {
        {"invisible entries are hidden yet counted", abAndDot, false, {"a", "b"}, 2},
        {"invisible entries shown when asked", abAndDot, true, {".dot", "a", "b"}, 2},
        {"a name on a line of .hidden is hidden",
         [](const TempDir& d) {
             d.File(".hidden", "b\n");
             d.File("a");
             d.File("b");
         },
         false,
         {"a"},
         2},
        {"links and a FIFO are listed as entries, never opened or followed",
         [](const TempDir& d) {
             d.Link("nowhere", "dangling");
             d.Link(d / "loop2", "loop1");
             d.Link(d / "loop1", "loop2");
             d.Fifo("x.png");
         },
         false,
         {"dangling", "loop1", "loop2", "x.png"},
         3},
        {"an empty folder", [](const TempDir&) {}, false, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        c.make(d);
        MGlobals::ShowInvisibles = c.showInvisibles;
        cFileLister view;
        const int32_t beeps = fw::BeepCount();
        List(view, d.Item());
        EXPECT_EQ(Rows(view), c.rows);
        EXPECT_EQ(view.TotalFiles(), c.totalFiles);
        EXPECT_TRUE(ListsFolder(view, d.Item()));
        EXPECT_EQ(fw::BeepCount(), beeps);
    }
}

TEST_F(ListingTest, LinksAreMarkedAsAliases)
{
    TempDir d;
    d.File("plain");
    d.Link("nowhere", "dangling");
    d.Link(d / "self", "self");
    cFileLister view;
    List(view, d.Item());
    ASSERT_EQ(Rows(view), (Names{"dangling", "plain", "self"}));
    EXPECT_TRUE(view.Item(0)->GetNativeFileRecord()->Alias);
    EXPECT_FALSE(view.Item(1)->GetNativeFileRecord()->Alias);
    EXPECT_TRUE(view.Item(2)->GetNativeFileRecord()->Alias);
}

// A missing folder leaves the view empty and the view's folder as it was, silently.
TEST_F(ListingTest, MissingFoldersLeaveTheViewEmptyAndItsFolderAsItWas)
{
    TempDir d;
    d.Dir("before");
    d.File("before/x");
    struct Case {
        const char* what;
        Ref<fw::FolderItem> folder;
    };
    const std::vector<Case> cases = {
        {"nil", nullptr},
        {"never there", d.Item("absent")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cFileLister view;
        List(view, d.Item("before"));
        ASSERT_EQ(Rows(view), Names{"x"});
        testfs::DialogRecorder dialogs;
        const int32_t beeps = fw::BeepCount();
        List(view, c.folder);
        EXPECT_EQ(Rows(view), Names{});
        EXPECT_EQ(view.TotalFiles(), -1);
        EXPECT_TRUE(ListsFolder(view, d.Item("before")));
        EXPECT_EQ(fw::BeepCount(), beeps);
        EXPECT_TRUE(dialogs.texts.empty()) << dialogs.All();
    }
}

TEST_F(ListingTest, DescendingOrderIsKeptForTheNextFolder)
{
    TempDir d;
    d.Dir("one");
    d.Dir("two");
    for (const char* n : {"one/b", "one/a", "one/c", "two/y", "two/x", "two/z"}) d.File(n);
    cFileLister view;
    view.HeadingIndex = 0;
    view.DescendingSort = true;
    List(view, d.Item("one"));
    EXPECT_EQ(Rows(view), (Names{"c", "b", "a"}));
    List(view, d.Item("two"));
    EXPECT_EQ(Rows(view), (Names{"z", "y", "x"}));
    EXPECT_TRUE(view.DescendingSort);
}

// A large folder's rows take the items the read made, in the read's order, and the view's
// array of rows is made once to their count: growing it row by row would leave it up to
// twice the size, and write a spare array ahead as well.
TEST_F(ListingTest, ALargeFolderHoldsJustItsRows)
{
    constexpr int kEntries = 20000;
    TempDir d;
    for (int i = kEntries; i-- > 0;) d.File("f" + std::to_string(100000 + i));
    cFileLister view;
    List(view, d.Item());
    ASSERT_EQ(view.ListCount() + 1, kEntries);
    EXPECT_EQ(view.mPics.vec().capacity(), static_cast<size_t>(kEntries));
    for (int i = 0; i < kEntries; i += 997) {
        SCOPED_TRACE(i);
        EXPECT_EQ(view.List(i), "f" + std::to_string(100000 + i));
        EXPECT_EQ(view.Item(i)->SortOrder, i);
        if (i > 0) {
            EXPECT_GT(view.Item(i)->y, view.Item(i - 1)->y);
        }
    }
}

// Every column orders a listing as the view's own sort orders the same items.
TEST_F(ListingTest, EachColumnOrdersTheListingAsTheViewsSortDoes)
{
    TempDir d;
    const char* names[] = {"b.txt", "A.png", "c", "a.txt", "B.PNG", "sub.d", "Zed.txt"};
    for (int i = 0; i < 7; ++i) {
        d.File(names[i], std::string(static_cast<size_t>(7 - i) * 100, 'x'));
        testfs::SetMtime(d / names[i], 1000000000 + (i * 7919) % 13);
    }
    d.Dir("folder");
    for (bool foldersFirst : {false, true})
        for (int32_t column : {0, 1, 2, 3, 4})
            for (bool descending : {false, true}) {
                SCOPED_TRACE(std::to_string(column) + (descending ? " descending" : "") +
                             (foldersFirst ? " folders first" : ""));
                mPreferences::SortFoldersFirst = foldersFirst;
                cFileLister view;
                view.HeadingIndex = column;
                view.DescendingSort = descending;
                List(view, d.Item());
                // The view's sort of the same records, in the order the folder gives them.
                DragCanvas sorted;
                listingtest::Prepare(sorted);
                FileList entries(d.Item(), FastFolderItem::kCatalogBitmap);
                for (int32_t i = 0; i < entries.Count(); ++i) sorted.AddFile(entries.Item(i), 0);
                sorted.Sort(column, 0, descending, true);
                ASSERT_EQ(sorted.ListCount(), 7);
                EXPECT_EQ(Rows(view), Rows(sorted));
            }
}

// The folder-size thread runs in the details view for a folder with entries; the thumbnail
// thread in the thumbnail view whatever the folder held, but not for a spring-loaded view.
TEST_F(ListingTest, StartsTheThreadsItsModeAsksFor)
{
    struct Case {
        const char* what;
        int32_t mode;
        bool sizes;
        const char* folder;
        bool springLoaded;
        bool sizeThread;
        int thumbnailStarts;
    };
    const std::vector<Case> cases = {
        {"details, sizes on", 2, true, "full", false, true, 0},
        {"details, sizes on, empty folder", 2, true, "empty", false, false, 0},
        {"details, sizes off", 2, false, "full", false, false, 0},
        {"list", 0, true, "full", false, false, 0},
        {"thumbnails", 3, false, "full", false, false, 1},
        {"thumbnails, empty folder", 3, false, "empty", false, false, 1},
        {"thumbnails, missing folder", 3, false, "absent", false, false, 1},
        {"thumbnails, spring loaded", 3, false, "full", true, false, 0},
    };
    TempDir d;
    d.Dir("full");
    d.Dir("full/sub");
    d.File("full/f", "12345");
    d.Dir("empty");
    d.Dir("home");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mPreferences::CalculateFolderSize = c.sizes;
        // Held by reference, as a window holds it: a thumbnail thread is handed the view.
        auto held = New<cFileLister>();
        cFileLister& view = *held;
        listingtest::Prepare(view, c.mode);
        view.Folder = FileCommands::CreateAliasRecord(d.Item("home"));
        view.SpringLoaded = c.springLoaded;
        List(view, d.Item(c.folder));
        EXPECT_EQ(view.FolderCalc != nullptr, c.sizeThread);
        // No folder here holds a picture, so a started thread never lets go of itself.
        EXPECT_EQ(view.Thumbnails ? 1 : 0, c.thumbnailStarts);
        if (c.springLoaded) {
            EXPECT_TRUE(ListsFolder(view, d.Item("home")));
        }
        view.KillFolderSizeCounter();
        view.KillThumbnailThread();
    }
}

// The volume-root ".hidden" of a tmpfs mounted for the test hides what it names.
TEST_F(ListingTest, VolumeRootHiddenNamesAreHidden)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    TempDir d;
    d.Dir("vol");
    if (!testfs::MountTmpfs(d / "vol", "size=1m")) return testfs::SkipInChild("tmpfs mount failed");
    ASSERT_TRUE(FileCommands::IsVolume(d.Item("vol")));
    d.File("vol/.hidden", "secret\nalso gone\n");
    d.File("vol/secret");
    d.File("vol/also gone");
    d.File("vol/open");
    cFileLister view;
    List(view, d.Item("vol"));
    EXPECT_EQ(Rows(view), Names{"open"});
    EXPECT_EQ(view.TotalFiles(), 3);
    MGlobals::ShowInvisibles = true;
    List(view, d.Item("vol"));
    EXPECT_EQ(Rows(view), (Names{".hidden", "also gone", "open", "secret"}));
}

// Root reads every folder, so the unreadable one is made by an ordinary user.
TEST_F(ListingTest, AnUnreadableFolderShowsItsStatusAndAnEmptyView)
{
    if (!testfs::InChild()) return testfs::RunInChild({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    if (::geteuid() == 0) return testfs::SkipInChild("still root");
    TempDir d;
    d.Dir("locked");
    d.File("locked/inside");
    d.File("readable");
    ASSERT_EQ(::chmod((d / "locked").c_str(), 0), 0);
    cFileLister view;
    List(view, d.Item());
    ASSERT_EQ(Rows(view), (Names{"locked", "readable"}));

    testfs::DialogRecorder dialogs;
    List(view, d.Item("locked"));
    EXPECT_EQ(Rows(view), Names{});
    EXPECT_EQ(view.TotalFiles(), -1);
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_NE(dialogs.texts[0].find(FileCommands::GetFileSystemError(carbon::permErr)), std::string::npos)
        << dialogs.All();
    // Nothing is left frozen: the next listing works.
    ::chmod((d / "locked").c_str(), 0755);
    List(view, d.Item("locked"));
    EXPECT_EQ(Rows(view), Names{"inside"});
}

// Names that are not UTF-8, as long as a name can be, or holding a line end are listed with
// their own bytes and found again by their file.
TEST_F(ListingTest, OddNamesAreListedAndMatchedByTheirBytes)
{
    const Names odd = {std::string("bad\xff\xfe", 5), std::string(255, 'n'), "two\nlines", "caf\xc3\xa9"};
    TempDir d;
    for (const auto& n : odd) d.File(n, n);
    cFileLister view;
    List(view, d.Item());
    const Names rows = Rows(view);
    EXPECT_EQ(std::multiset<std::string>(rows.begin(), rows.end()), std::multiset<std::string>(odd.begin(), odd.end()));
    for (const auto& n : odd) {
        SCOPED_TRACE(n);
        const int32_t at = view.FindFileInList(0, d.Item(n));
        ASSERT_GE(at, 0);
        EXPECT_EQ(view.List(at), n);
        EXPECT_EQ(testfs::ReadFile(view.GetFileRef(at)->NativePath()), n);
    }
}

// A folder deleted before, during or after its listing: nothing breaks and nothing beeps.
TEST_F(ListingTest, AFolderDeletedAroundItsListingLeavesAConsistentView)
{
    enum class When { Before, During, After };
    for (When when : {When::Before, When::During, When::After}) {
        SCOPED_TRACE(static_cast<int>(when));
        TempDir d;
        d.Dir("gone");
        for (int i = 0; i < 300; ++i) d.File("gone/f" + std::to_string(i));
        const auto folder = d.Item("gone");
        const auto remove = [&] { std::filesystem::remove_all(d / "gone"); };
        cFileLister view;
        testfs::DialogRecorder dialogs;
        const int32_t beeps = fw::BeepCount();
        if (when == When::Before) remove();
        if (when == When::During) {
            fw::HoldWorkerAt(100);
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (!fw::WorkerHeld()) return;
                poll.stop();
                remove();
                fw::ReleaseWorker();
            });
            poll.start(1);
            List(view, folder);
            fw::ReleaseWorker();
        } else {
            List(view, folder);
        }
        if (when == When::After) {
            EXPECT_EQ(view.ListCount(), 299);
            remove();
            view.FolderChanged(folder);
        }
        EXPECT_TRUE(view.IsConsistent());
        EXPECT_FALSE(view.NoUpdate);
        EXPECT_EQ(fw::BeepCount(), beeps);
        EXPECT_TRUE(dialogs.texts.empty()) << dialogs.All();
    }
}

}   // namespace
