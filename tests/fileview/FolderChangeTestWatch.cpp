// The folder pane follows its folder through the real watch: other programs' changes,
// bursts, moves in and out, the folder going away, the watch limits, and the program's own
// copies.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fileview/ListingTestSupport.h"
#include "fs/FileCommandsCopy.h"
#include "platform/fw/fsys/Directory.h"
#include "platform/fw/fsys/Stat.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"

using fw::Ref;
using listingtest::Rows;
using listingtest::SelectedNames;
using testfs::TempDir;
using Names = std::vector<std::string>;

namespace {

// The folder's names as the pane orders them here (plain ASCII names: byte order).
Names SortedEntries(const std::string& path)
{
    std::vector<fw::fsys::DirEntry> entries;
    EXPECT_TRUE(fw::fsys::ReadDirectory(path, entries));
    Names out;
    for (const auto& e : entries)
        if (e.name[0] != '.') out.push_back(e.name);
    std::sort(out.begin(), out.end());
    return out;
}

void MakeFiles(const std::string& dir, const std::string& prefix, int n)
{
    for (int i = 0; i < n; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s/%s%05d", dir.c_str(), prefix.c_str(), i);
        const int fd = ::open(name, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
}

class FolderWatchTest : public listingtest::ListingGlobals {
protected:
    void SetUp() override { mPreferences::SortFoldersFirst = false; }
    // A pane listing `folder`, set up as its window would.
    static std::unique_ptr<cFileLister> Pane(const Ref<fw::FolderItem>& folder)
    {
        auto pane = std::make_unique<cFileLister>();
        listingtest::Prepare(*pane);
        pane->ListFolderContents(folder);
        return pane;
    }
    static bool Shows(const cFileLister& pane, const Names& rows)
    {
        return testsupport::WaitUntil([&] { return Rows(pane) == rows; }, 5000);
    }
};

// N3: a burst larger than the kernel's event queue, made while the GUI thread is busy.
TEST_F(FolderWatchTest, ABurstBeyondTheEventQueueEndsWithTheFoldersEntries)
{
    TempDir d;
    auto pane = Pane(d.Item());
    MakeFiles(d.path(), "n", 20000);
    EXPECT_TRUE(Shows(*pane, SortedEntries(d.path()))) << pane->ListCount();
    EXPECT_TRUE(pane->IsConsistent());
}

// N4: a rename inside keeps the selection on the file; moves out and in remove and add.
TEST_F(FolderWatchTest, MovesInsideOutAndInAreShown)
{
    TempDir d, elsewhere;
    d.File("a");
    d.File("x");
    elsewhere.File("y");
    auto pane = Pane(d.Item());
    pane->Selected(0, true);
    ASSERT_EQ(SelectedNames(*pane), Names{"a"});
    ASSERT_EQ(::rename((d / "a").c_str(), (d / "b").c_str()), 0);
    ASSERT_EQ(::rename((d / "x").c_str(), (elsewhere / "x").c_str()), 0);
    ASSERT_EQ(::rename((elsewhere / "y").c_str(), (d / "y").c_str()), 0);
    EXPECT_TRUE(Shows(*pane, (Names{"b", "y"}))) << testing::PrintToString(Rows(*pane));
    EXPECT_EQ(SelectedNames(*pane), Names{"b"});
    EXPECT_TRUE(pane->IsConsistent());
}

// N5: the shown folder goes away in three ways; the view stays whole and quiet.
TEST_F(FolderWatchTest, TheShownFolderGoingAwayLeavesAConsistentView)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    TempDir d;
    d.Dir("parent");
    d.Dir("parent/shown");
    d.File("parent/shown/a");
    d.Dir("mnt");
    if (!testfs::MountTmpfs(d / "mnt", "size=1m")) return testfs::SkipInChild("tmpfs mount failed");
    d.File("mnt/a");
    testfs::DialogRecorder dialogs;
    const int32_t beeps = fw::BeepCount();

    // Its parent renamed (taking the pane elsewhere is its window's part).
    auto renamed = Pane(d.Item("parent/shown"));
    ASSERT_EQ(::rename((d / "parent").c_str(), (d / "moved").c_str()), 0);
    d.File("moved/shown/b");
    renamed->NotifyOfChange();
    testsupport::RunEventsFor(400);
    EXPECT_TRUE(renamed->IsConsistent());
    EXPECT_FALSE(renamed->NoUpdate);

    // Deleted.
    std::filesystem::remove_all(d / "moved");
    testsupport::RunEventsFor(400);
    EXPECT_TRUE(renamed->IsConsistent());
    EXPECT_FALSE(renamed->NoUpdate);

    // Unmounted under it.
    auto unmounted = Pane(d.Item("mnt"));
    ASSERT_EQ(Rows(*unmounted), Names{"a"});
    ASSERT_EQ(::umount2((d / "mnt").c_str(), MNT_DETACH), 0);
    d.File("mnt/under");
    unmounted->NotifyOfChange();
    testsupport::RunEventsFor(400);
    EXPECT_TRUE(unmounted->IsConsistent());
    EXPECT_FALSE(unmounted->NoUpdate);

    EXPECT_EQ(fw::BeepCount(), beeps);
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.All();
}

// N1: with ten watches allowed, twelve panes: the live ones see another program's change,
// and every pane sees the program's own announcement. N2: with one watcher instance
// allowed, panes still watch.
TEST_F(FolderWatchTest, WatchLimitsLeaveEveryPaneUpToDate)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-U", "-r"}, {}, false);
    for (const char* limit : {"/proc/sys/user/max_inotify_watches", "/proc/sys/user/max_inotify_instances"}) {
        std::ofstream out(limit);
        out << (std::string(limit).find("watches") != std::string::npos ? 10 : 1);
        out.close();
        if (!out) return testfs::SkipInChild("cannot lower the inotify limits here");
    }
    TempDir d;
    std::vector<std::unique_ptr<cFileLister>> panes;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "d" + std::to_string(i);
        d.Dir(name);
        panes.push_back(Pane(d.Item(name)));
    }
    // Each watch is set up on a worker: a pane's is in once it is live, or polled where the
    // limit left it none.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        return std::all_of(panes.begin(), panes.end(),
                           [](const auto& p) { return p->DirChanged->IsLive() || p->DirChanged->IsPolled(); });
    }));
    int live = 0;
    for (auto& p : panes) live += p->DirChanged->IsLive() ? 1 : 0;
    EXPECT_EQ(live, 10);
    for (int i = 0; i < 12; ++i) d.File("d" + std::to_string(i) + "/outside");
    for (auto& p : panes) {
        if (p->DirChanged->IsLive()) {
            EXPECT_TRUE(Shows(*p, Names{"outside"}));
        }
    }
    for (auto& p : panes) p->NotifyOfChange();
    for (auto& p : panes) EXPECT_TRUE(Shows(*p, Names{"outside"}));
}

// A pane that counts the changes its watch hands it, while held and while free to merge.
class CountingPane : public cFileLister {
public:
    int held = 0;
    int merged = 0;
    void FolderChanged(const Ref<fw::FolderItem>& folder) override
    {
        ++(NoUpdate ? held : merged);
        cFileLister::FolderChanged(folder);
    }
};

// A pane held by NoUpdate through two bursts of changes shows its old rows and merges
// nothing; let go, told or only updated, it merges once at once and shows the folder in
// order with the selection on its renamed file. A second pane on the folder, not held, shows that the
// watch did deliver meanwhile.
TEST_F(FolderWatchTest, AHeldPaneMergesOnceAfterwards)
{
    struct Case {
        const char* how;
        bool notify;
    };
    for (const Case& c : {Case{"told", true}, Case{"updated only", false}}) {
        SCOPED_TRACE(c.how);
        TempDir d;
        for (const char* n : {"b1", "b2", "b3", "c"}) d.File(n);
        auto witness = Pane(d.Item());
        CountingPane pane;
        listingtest::Prepare(pane);
        pane.ListFolderContents(d.Item());
        pane.Selected(1, true);
        ASSERT_EQ(SelectedNames(pane), Names{"b2"});
        pane.NoUpdate = true;

        ASSERT_EQ(::rename((d / "b1").c_str(), (d / "a1").c_str()), 0);
        ASSERT_EQ(::rename((d / "b2").c_str(), (d / "d2").c_str()), 0);
        ASSERT_TRUE(Shows(*witness, (Names{"a1", "b3", "c", "d2"})));
        d.File("e");
        ASSERT_EQ(::rename((d / "c").c_str(), (d / "cc").c_str()), 0);
        const Names after{"a1", "b3", "cc", "d2", "e"};
        ASSERT_TRUE(Shows(*witness, after));
        pane.Update();
        EXPECT_EQ(Rows(pane), (Names{"b1", "b2", "b3", "c"}));
        EXPECT_GE(pane.held, 1);
        EXPECT_EQ(pane.merged, 0);

        // Merged before anything draws the old rows.
        pane.NoUpdate = false;
        if (c.notify) pane.NotifyOfChange();
        pane.Update();
        EXPECT_EQ(Rows(pane), after);
        EXPECT_EQ(pane.merged, 1);
        EXPECT_EQ(SelectedNames(pane), Names{"d2"});
        EXPECT_TRUE(pane.IsConsistent());
        // Nothing the watch gathered is left to deliver to it, so no second merge follows. The
        // merge reads on workers while events run: the view's own notice may reach its watch
        // meanwhile, and merges nothing new.
        if (!c.notify) {
            EXPECT_TRUE(pane.DirChanged->Quiet());
        }
        ASSERT_TRUE(testsupport::WaitUntil([&] { return pane.DirChanged->Quiet(); }));
        testsupport::RunEventsFor(300);
        EXPECT_EQ(Rows(pane), after);
        EXPECT_EQ(SelectedNames(pane), Names{"d2"});
    }
}

// The items a pane hands out name the files it shows with the identities it holds; a row
// whose file went since the last merge is looked up again by its identity.
TEST_F(FolderWatchTest, PaneItemsNameTheShownFilesAndFindARenamedOne)
{
    TempDir d;
    for (const char* n : {"a", "b", "c"}) d.File(n);
    auto pane = Pane(d.Item());
    pane->Selected(2, true);
    auto names = [](const std::vector<BrowserHost::PaneItem>& items) {
        Names out;
        for (const auto& item : items) out.push_back(item.file ? item.file->Name() : "<nil>");
        return out;
    };
    const std::vector<BrowserHost::PaneItem> quiet = pane->PaneItems();
    EXPECT_EQ(names(quiet), (Names{"a", "b", "c"}));
    for (const auto& item : quiet) {
        const fw::fsys::Stat st = fw::fsys::StatPath(item.file->NativePath(), false);
        EXPECT_EQ(item.device, st.dev) << item.file->Name();
        EXPECT_EQ(item.inode, st.ino) << item.file->Name();
        EXPECT_EQ(item.selected, item.file->Name() == "c");
    }

    pane->NoUpdate = true;
    ASSERT_EQ(::rename((d / "b").c_str(), (d / "z").c_str()), 0);
    const std::vector<BrowserHost::PaneItem> stale = pane->PaneItems();
    EXPECT_EQ(Rows(*pane), (Names{"a", "b", "c"}));
    EXPECT_EQ(names(stale), (Names{"a", "z", "c"}));
    EXPECT_EQ(stale[1].inode, quiet[1].inode);
    pane->NoUpdate = false;
}

// N7: the program's own copies into a watched folder: each file once.
TEST_F(FolderWatchTest, TheProgramsOwnCopiesShowEachFileOnce)
{
    TempDir source, target;
    MakeFiles(source.path(), "c", 1000);
    auto pane = Pane(target.Item());
    testfs::DialogRecorder dialogs;
    for (const auto& name : SortedEntries(source.path())) {
        Ref<fw::FolderItem> copy;
        ASSERT_TRUE(FileCommands::CopyFolder(source.Item(name), target.Item(), copy)) << name;
    }
    EXPECT_TRUE(Shows(*pane, SortedEntries(source.path()))) << pane->ListCount();
    EXPECT_TRUE(pane->IsConsistent());
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.All();
}

}   // namespace
