#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <mutex>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/MGlobals.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FastFolderItem.h"
#include "fs/FileCommands.h"
#include "platform/carbon/FileManager.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Exceptions.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/FileViewHarness.h"
#include "support/GuiFixture.h"
#include "support/NoticesHeld.h"
#include "support/ReadsDone.h"
#include "support/StatWatch.h"
#include "support/TestHarness.h"

using fw::New;
using fw::Ref;
using testfs::TempDir;
using Names = std::vector<std::string>;

namespace {

// Makes the folder and any folder above it that is missing.
void Dirs(const TempDir& dir, const std::string& rel)
{
    for (size_t slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', slash + 1))
        if (!dir.Exists(rel.substr(0, slash))) dir.Dir(rel.substr(0, slash));
    if (!dir.Exists(rel)) dir.Dir(rel);
}

std::string Inode(const std::string& path) { return std::to_string(testfs::LStat(path).st_ino); }

// Sets a global for a scope.
class ShowInvisibles {
public:
    explicit ShowInvisibles(bool show) : was_(MGlobals::ShowInvisibles) { MGlobals::ShowInvisibles = show; }
    ~ShowInvisibles() { MGlobals::ShowInvisibles = was_; }

private:
    bool was_;
};

// The folder of a row as the row was listed, as a browser window opens it: its read, on a
// worker, finds it again where it went; nothing is read here.
Ref<fw::FolderItem> ListedFolder(const cFolderLister& tree, int32_t row)
{
    const auto record = tree.Item(row) ? tree.Item(row)->GetNativeFileRecord() : nullptr;
    return record ? fw::FolderItem::FromPath(record->RecordedPath()) : nullptr;
}

// Has the tree's rows read as a browser window does: the row's sub-folders, then, once they
// are in, the folders the row remembers opened again (counted in `listed`).
void ListAsTheWindowDoes(cFolderLister& tree, std::vector<int32_t>* expandEvents = nullptr, int* listed = nullptr)
{
    tree.ExpandRow = [&tree, expandEvents, listed](int32_t row) {
        if (expandEvents) expandEvents->push_back(row);
        tree.ListFolder(ListedFolder(tree, row), row, -1, [listed, then = tree.RememberedFoldersOpener(row)] {
            if (listed) ++*listed;
            then();
        });
    };
}

// The test finding rows by their files reads the disk on the window's thread itself: those
// reads are the test's, not the tree's.
int gTestLooksUp = 0;
struct TestLooksUp {
    TestLooksUp() { ++gTestLooksUp; }
    ~TestLooksUp() { --gTestLooksUp; }
    TestLooksUp(const TestLooksUp&) = delete;
    TestLooksUp& operator=(const TestLooksUp&) = delete;
};

// Holds the first look at a folder on a worker until let go, and counts the reads of it begun. A
// read of the folder, on a worker, looks at it and at the folder above it, where it finds it again
// (its watch going in looks at it alone): each piece of work that looks at both is one read. A
// folder renamed is looked at by each of its names.
class HeldReads {
public:
    HeldReads(std::vector<std::string> names, std::string above) : state_(std::make_shared<State>())
    {
        fw::fsys::SetStatHook([s = state_, names = std::move(names), above = std::move(above),
                               window = std::this_thread::get_id()](const std::string& p) {
            const bool folder = std::find(names.begin(), names.end(), p) != names.end();
            if (std::this_thread::get_id() == window) {
                // On a disk that does not answer the window would wait there.
                if (folder && gTestLooksUp == 0 && s->gate.Holding())
                    ADD_FAILURE() << "the window's thread read " << p << " while its read on a worker waited";
                return;
            }
            if (!folder && p != above) return;
            // Per piece of work, not per thread: a worker runs one piece after another.
            static thread_local uint64_t work = 0;
            static thread_local bool sawFolder = false, sawAbove = false;
            if (work != fw::WorkerWorkNumber()) {
                work = fw::WorkerWorkNumber();
                sawFolder = sawAbove = false;
            }
            const bool read = !(sawFolder && sawAbove);
            (folder ? sawFolder : sawAbove) = true;
            if (read && sawFolder && sawAbove) {
                std::lock_guard<std::mutex> lock(s->m);
                ++s->begun;
                if (s->gate.Holding()) ++s->begunWhileHeld;
            }
            if (folder) s->gate.Wait(true);
        });
    }
    ~HeldReads()
    {
        LetGo();
        fw::fsys::SetStatHook(nullptr);
    }
    HeldReads(const HeldReads&) = delete;
    HeldReads& operator=(const HeldReads&) = delete;

    bool Holding() const { return state_->gate.Holding(); }
    void LetGo() { state_->gate.LetGo(); }
    // The reads begun in all, and those of them begun while the first was held.
    std::pair<int, int> Begun() const
    {
        std::lock_guard<std::mutex> lock(state_->m);
        return {state_->begun, state_->begunWhileHeld};
    }

private:
    struct State {
        std::mutex m;
        int begun = 0, begunWhileHeld = 0;
        testsupport::ReadGate gate;
    };
    std::shared_ptr<State> state_;
};

// A tree of 300 x 400 pixels in the list mode, whose rows are read as a browser window has
// them read.
class TreeTest : public ::testing::Test {
protected:
    TreeTest()
    {
        tree.Width = 300;
        tree.Height = 400;
        tree.IconSize = 16;
        tree.SetListColumns();
        tree.SetView(0);
        ListAsTheWindowDoes(tree, &expandEvents);
    }
    // Expands the row and waits for its rows (and those of the folders it opens again).
    void Expand(int32_t row)
    {
        tree.Expanded(row, true);
        EXPECT_TRUE(testsupport::ReadsDone(tree));
    }
    void ExpandParents(const std::string& rel)
    {
        tree.ExpandParents(dir.Item(rel));
        EXPECT_TRUE(testsupport::ReadsDone(tree));
    }

    // The root open, and its folder "a" (with "x") open above "b". Nothing is drawn: drawing a row
    // has its look read on a worker, which looks at its folder too and would be held in place of
    // a read of it.
    void OpenFolderA()
    {
        for (const char* d : {"a/x", "b"}) Dirs(dir, d);
        tree.NoUpdate = true;
        Root();
        Expand(0);
        Expand(Row("a"));
    }
    // A folder of its own below the temporary folder (a folder made again could take an inode the
    // tree still watches) as the tree's one root, open, with its "a" and "a/x" open and
    // "a/x/deep" selected.
    void OpenDeepFolder(const std::string& top)
    {
        for (const char* d : {"/a/x/deep", "/a/y", "/b"}) Dirs(dir, top + d);
        tree.DeleteAllFiles();
        tree.AddFile(New<FastFolderItem>(dir.Item(top)), 1);
        Expand(0);
        Expand(Row(top + "/a"));
        Expand(Row(top + "/a/x"));
        tree.ListIndex(Row(top + "/a/x/deep"));
    }
    // The temporary folder as the tree's one root.
    void Root()
    {
        tree.DeleteAllFiles();
        tree.AddFile(New<FastFolderItem>(dir.Item()), 1);
    }
    // Each row as its path below the temporary folder (the root is ""), prefixed by its depth.
    Names Rows() const
    {
        Names out;
        for (int32_t i = 0; i <= tree.ListCount(); ++i) {
            auto f = tree.GetFileRef(i);
            std::string p = f ? f->NativePath() : "<gone>";
            p = p.size() >= dir.path().size() ? p.substr(dir.path().size()) : p;
            if (!p.empty() && p[0] == '/') p.erase(0, 1);
            out.push_back(std::to_string(tree.GetItemDepth(i)) + ":" + p);
        }
        return out;
    }
    int32_t Row(const std::string& rel)
    {
        const TestLooksUp test;
        return tree.FindFileInList(0, dir.Item(rel));
    }
    // Every row stands at its index, in its layout cell.
    void ExpectPlaced()
    {
        EXPECT_TRUE(tree.IsConsistent());
        for (int32_t i = 0; i <= tree.ListCount(); ++i) {
            EXPECT_EQ(tree.Item(i)->SortOrder, i);
            EXPECT_EQ(tree.Item(i)->y, tree.Layout().CellRect(i).Top) << i;
        }
    }

    TempDir dir;
    cFolderLister tree;
    std::vector<int32_t> expandEvents;
};

}   // namespace

// ---- inserting a folder's sub-folders --------------------------------------------------------

// Only real folders become rows, in name order as the sorter compares names (case aside);
// invisible ones only while invisibles are shown. Links, packages and files never do.
TEST_F(TreeTest, ExpandingInsertsTheShownSubFoldersInNameOrder)
{
    Dirs(dir, "Gamma");
    Dirs(dir, "Alpha");
    Dirs(dir, "beta");
    Dirs(dir, ".dot");
    Dirs(dir, "listed");
    dir.File(".hidden", "listed\n");
    Dirs(dir, "Tool.app/Contents");
    Dirs(dir, "NotAPackage.app");
    dir.File("file");
    dir.Link(dir / "Alpha", "link-to-folder");
    dir.Link("loop-b", "loop-a");
    dir.Link("loop-a", "loop-b");
    dir.Link("nowhere", "dangling");
    dir.Fifo("fifo");
    struct Case {
        bool show;
        Names rows;
    } cases[] = {
        {false, {"1:", "2:Alpha", "2:beta", "2:Gamma", "2:NotAPackage.app"}},
        {true, {"1:", "2:.dot", "2:Alpha", "2:beta", "2:Gamma", "2:listed", "2:NotAPackage.app"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.show);
        ShowInvisibles show(c.show);
        Root();
        Expand(0);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_TRUE(tree.Expanded(0));
        EXPECT_EQ(expandEvents.back(), 0);
        ExpectPlaced();
    }
}

// Expanding in the middle moves every later row down by the rows inserted; expanding the
// last row only appends. Either way NoUpdate ends as it was found.
TEST_F(TreeTest, RowsBehindTheInsertionAreRenumbered)
{
    for (const char* d : {"a/a1", "a/a2", "b/b1", "c"}) Dirs(dir, d);
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen);
        Root();
        Expand(0);
        ASSERT_EQ(Rows(), (Names{"1:", "2:a", "2:b", "2:c"}));
        const int32_t lastY = tree.Item(3)->y;
        tree.NoUpdate = frozen;
        Expand(Row("a"));
        EXPECT_EQ(tree.NoUpdate, frozen);
        EXPECT_EQ(Rows(), (Names{"1:", "2:a", "3:a/a1", "3:a/a2", "2:b", "2:c"}));
        EXPECT_EQ(tree.Item(5)->y - lastY, 2 * tree.RowHeight);
        Expand(Row("c"));   // no sub-folders: marked expanded, nothing inserted
        EXPECT_TRUE(tree.Expanded(Row("c")));
        Expand(Row("b"));
        EXPECT_EQ(Rows(), (Names{"1:", "2:a", "3:a/a1", "3:a/a2", "2:b", "3:b/b1", "2:c"}));
        EXPECT_EQ(tree.LastAddedY, tree.Item(tree.ListCount())->y);
        ExpectPlaced();
        tree.NoUpdate = false;
    }
}

// However many entries a folder holds, all its sub-folders are read: long names make the
// folder take several directory reads.
TEST_F(TreeTest, AFolderIsReadToItsEnd)
{
    constexpr int32_t kFolders = 600;
    const std::string tail(200, 'x');
    for (int32_t i = 0; i < kFolders; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "d%04d", i);
        Dirs(dir, name + tail);
    }
    Root();
    Expand(0);
    ASSERT_EQ(tree.ListCount(), kFolders);
    EXPECT_EQ(tree.List(1), "d0000" + tail);
    EXPECT_EQ(tree.List(kFolders), "d0599" + tail);
    ExpectPlaced();
}

// A switch of 0 changes nothing, NoUpdate included; a folder of files, links and packages
// inserts nothing and leaves the layout cursor where it was.
TEST_F(TreeTest, NothingToInsertLeavesTheViewAsItWas)
{
    Dirs(dir, "only/Tool.app/Contents");
    dir.File("only/f");
    dir.Link(dir.path(), "only/up");
    Dirs(dir, "other");
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen);
        Root();
        Expand(0);
        const Names before = Rows();
        const int32_t cursor = tree.LastAddedY;
        tree.NoUpdate = frozen;
        tree.InsertFolderContents(0, 2, dir.Item(), 0);
        tree.InsertFolderContents(Row("only"), 3, dir.Item("only"), -1);
        EXPECT_EQ(Rows(), before);
        EXPECT_EQ(tree.LastAddedY, cursor);
        EXPECT_EQ(tree.NoUpdate, frozen);
        tree.NoUpdate = false;
    }
}

// Names that are not UTF-8, of 255 bytes or holding a newline are rows like any other, and
// each row is found again by its folder's identity.
TEST_F(TreeTest, OddNamesAreRowsFoundByIdentity)
{
    const Names odd = {"\xff\xfe", std::string(255, 'n'), "new\nline"};
    for (const auto& name : odd) Dirs(dir, name);
    Root();
    Expand(0);
    ASSERT_EQ(tree.ListCount(), 3);
    for (const auto& name : odd) {
        const int32_t row = Row(name);
        ASSERT_GT(row, 0) << name;
        EXPECT_EQ(tree.GetFileRef(row)->NativePath(), dir / name);
        EXPECT_EQ(tree.List(row), name);
    }
}

// A folder that cannot be read shows its status and inserts nothing; one deleted before
// it is expanded is quietly empty.
TEST_F(TreeTest, AnUnreadableFolderShowsItsStatusAndInsertsNothing)
{
    if (!testfs::InChild()) return testfs::RunInChild({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    if (::geteuid() == 0) return testfs::SkipInChild("still root");
    Dirs(dir, "locked/inside");
    Dirs(dir, "gone");
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0), 0);
    Root();
    Expand(0);
    ASSERT_EQ(Rows(), (Names{"1:", "2:gone", "2:locked"}));
    testfs::DialogRecorder dialogs;
    const int32_t beeps = fw::BeepCount();
    // The folder goes before the tree hears of it; the change notice may come in while the row
    // opens, and takes the row away: either way nothing is told and nothing is inserted.
    ASSERT_EQ(::rmdir((dir / "gone").c_str()), 0);
    Expand(1);
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.All();
    EXPECT_EQ(fw::BeepCount(), beeps);
    Expand(Row("locked"));
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_NE(dialogs.texts[0].find(FileCommands::GetFileSystemError(carbon::permErr)), std::string::npos)
        << dialogs.All();
    EXPECT_EQ(fw::BeepCount(), beeps + 1);
    const Names rows = Rows();
    // The gone folder's row shows no folder (or went with the notice); neither row got rows.
    EXPECT_TRUE(rows == (Names{"1:", "2:<gone>", "2:locked"}) || rows == (Names{"1:", "2:locked"}))
        << ::testing::PrintToString(rows);
    EXPECT_FALSE(tree.NoUpdate);
    ::chmod((dir / "locked").c_str(), 0755);
}

// ".hidden" at a volume's root hides the folders it names, unless invisibles are shown.
TEST_F(TreeTest, TheVolumeRootsHiddenListHidesFolders)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    Dirs(dir, "vol");
    if (!testfs::MountTmpfs(dir / "vol")) return testfs::SkipInChild("tmpfs mount failed");
    Dirs(dir, "vol/keep");
    Dirs(dir, "vol/secret");
    dir.File("vol/.hidden", "secret\n");
    for (bool show : {false, true}) {
        SCOPED_TRACE(show);
        ShowInvisibles shown(show);
        tree.DeleteAllFiles();
        tree.AddFile(New<FastFolderItem>(dir.Item("vol")), 1);
        ASSERT_TRUE(FileCommands::IsVolume(dir.Item("vol")));
        Expand(0);
        const Names expected = show ? Names{"1:vol", "2:vol/keep", "2:vol/secret"} : Names{"1:vol", "2:vol/keep"};
        EXPECT_EQ(Rows(), expected);
    }
}

// ---- the roots ---------------------------------------------------------------------------------

// The roots are the mounted volumes, "/" first and a new mount among them, then the Trash,
// whose folder is made when it is not there yet.
TEST_F(TreeTest, RootsAreTheVolumesThenTheTrash)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    Dirs(dir, "vol");
    if (!testfs::MountTmpfs(dir / "vol")) return testfs::SkipInChild("tmpfs mount failed");
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    tree.ListSpecialFolder();
    ASSERT_TRUE(testsupport::ReadsDone(tree));
    Names paths;
    for (int32_t i = 0; i <= tree.ListCount(); ++i) {
        EXPECT_EQ(tree.GetItemDepth(i), 1) << i;
        auto f = tree.GetFileRef(i);
        paths.push_back(f ? f->NativePath() : "");
    }
    ASSERT_EQ(static_cast<int32_t>(paths.size()), fw::VolumeCount() + 1);
    EXPECT_EQ(paths.front(), "/");
    EXPECT_NE(std::find(paths.begin(), paths.end() - 1, dir / "vol"), paths.end() - 1);
    EXPECT_EQ(paths.back(), dir / "data/Trash/files");
    EXPECT_FALSE(tree.NoUpdate);
}

// ---- collapsing and expanding again -------------------------------------------------------------

// Collapsing remembers the open folders of every depth below the row, in row order, as
// "inode," each, and removes the rows; expanding again opens them again and forgets them.
TEST_F(TreeTest, CollapseRemembersTheOpenFoldersAndExpansionReopensThem)
{
    for (const char* d : {"a/a1/deep", "a/a2", "b/b1", "c"}) Dirs(dir, d);
    Root();
    Expand(0);
    for (const char* d : {"a", "a/a1", "b"}) Expand(Row(d));
    const Names open = Rows();
    ASSERT_EQ(open, (Names{"1:", "2:a", "3:a/a1", "4:a/a1/deep", "3:a/a2", "2:b", "3:b/b1", "2:c"}));

    tree.Expanded(0, false);
    EXPECT_EQ(Rows(), Names{"1:"});
    EXPECT_FALSE(tree.Expanded(0));
    EXPECT_EQ(tree.GetSubDirs(0), Inode(dir / "a") + "," + Inode(dir / "a/a1") + "," + Inode(dir / "b") + ",");

    expandEvents.clear();
    Expand(0);
    EXPECT_EQ(Rows(), open);
    EXPECT_EQ(tree.GetSubDirs(0), "");
    EXPECT_EQ(expandEvents.size(), 4u);
    ExpectPlaced();

    // A row with nothing open below remembers nothing.
    tree.Expanded(Row("c"), false);
    tree.Expanded(Row("b"), false);
    EXPECT_EQ(tree.GetSubDirs(Row("b")), "");
}

// A remembered folder that no longer exists is passed over; the others open.
TEST_F(TreeTest, AVanishedRememberedFolderIsSkipped)
{
    for (const char* d : {"a/a1", "b/b1"}) Dirs(dir, d);
    Root();
    Expand(0);
    Expand(Row("a"));
    Expand(Row("b"));
    tree.Expanded(0, false);
    ASSERT_EQ(tree.GetSubDirs(0), Inode(dir / "a") + "," + Inode(dir / "b") + ",");
    ASSERT_EQ(std::system(("rm -r '" + dir / "a" + "'").c_str()), 0);
    Expand(0);
    EXPECT_EQ(Rows(), (Names{"1:", "2:b", "3:b/b1"}));
}

// A row above the opening one goes or comes before its rows are in, as when the view drops a
// row whose folder went, or the pane adds a folder: the files move between the cells, each
// cell keeping its SubDirs. The folders that were open below the opening row still open
// again, below that row.
TEST_F(TreeTest, RememberedFoldersOpenAgainWhenRowsAboveMoveDuringTheRead)
{
    // The rows move only as the test moves them: a notice of a folder made or removed here
    // would read the root again, and a read begun before a folder was made leaves its row out.
    testsupport::NoticesHeld notices;
    struct Case {
        const char* what;
        std::function<void()> move;
        Names rows;
    };
    const Case cases[] = {
        {"a row above dropped",
         [&] {
             const int32_t row = Row("0");
             ASSERT_EQ(::rmdir((dir / "0").c_str()), 0);
             tree.RemoveFile(row);
         },
         {"1:", "2:a", "3:a/x", "4:a/x/deep", "2:b"}},
        {"a row above added",
         [&] {
             Dirs(dir, "00");
             tree.InsertFile(dir.Item("00"), Row("0") + 1, 2);
         },
         {"1:", "2:0", "2:00", "2:a", "3:a/x", "4:a/x/deep", "2:b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* d : {"0", "a/x/deep", "b"}) Dirs(dir, d);
        Root();
        Expand(0);
        Expand(Row("a"));
        Expand(Row("a/x"));
        tree.Expanded(Row("a"), false);
        ASSERT_EQ(tree.GetSubDirs(Row("a")), Inode(dir / "a/x") + ",");

        // The read cannot come in before the event loop runs.
        tree.Expanded(Row("a"), true);
        c.move();
        EXPECT_TRUE(testsupport::ReadsDone(tree));
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(tree.GetSubDirs(Row("a")), "");
        ExpectPlaced();
        std::filesystem::remove_all(dir / "00");
    }
}

// A selected row inside the collapsed part hands the selection to the collapsed row, which
// is announced through Change; with NoUpdate raised by the caller neither happens.
TEST_F(TreeTest, CollapsingOverTheSelectionSelectsTheRow)
{
    Dirs(dir, "a/a1");
    struct Case {
        bool frozen;
        int32_t selected;
        int32_t changes;
    } cases[] = {{false, 1, 1}, {true, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frozen);
        Root();
        Expand(0);
        Expand(Row("a"));
        tree.ListIndex(Row("a/a1"));
        std::vector<std::string> changed;
        tree.Change = [&](Ref<fw::FolderItem> f) { changed.push_back(f ? f->NativePath() : ""); };
        tree.NoUpdate = c.frozen;
        tree.Expanded(Row("a"), false);
        EXPECT_EQ(tree.NoUpdate, c.frozen);
        EXPECT_EQ(tree.ListIndex(), c.selected);
        ASSERT_EQ(static_cast<int32_t>(changed.size()), c.changes);
        if (c.changes) {
            EXPECT_EQ(changed[0], dir / "a");
        }
        EXPECT_TRUE(tree.IsConsistent());
        tree.NoUpdate = false;
        tree.Change = nullptr;
    }
}

// Expanding an expanded row, collapsing a collapsed one or any row outside the tree does
// nothing and raises nothing.
TEST_F(TreeTest, RequestsThatChangeNothingRaiseNothing)
{
    Dirs(dir, "a/a1");
    Root();
    Expand(0);
    expandEvents.clear();
    const Names rows = Rows();
    int32_t changes = 0;
    tree.Change = [&](Ref<fw::FolderItem>) { ++changes; };
    tree.Expanded(0, true);
    tree.Expanded(1, false);
    tree.Expanded(-1, true);
    tree.Expanded(99, true);
    EXPECT_EQ(Rows(), rows);
    EXPECT_TRUE(expandEvents.empty());
    EXPECT_EQ(changes, 0);
    for (int32_t i : {-1, tree.ListCount() + 1}) EXPECT_FALSE(tree.Expanded(i)) << i;
}

// A failure while a row expands beeps and stops there; the drawing switch and the wait
// cursor are back as they were either way.
TEST_F(TreeTest, AFailingExpansionRestoresTheViewState)
{
    Dirs(dir, "a");
    Root();
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen);
        tree.ExpandRow = [this](int32_t) {
            tree.NoUpdate = true;
            throw fw::NilObjectException();
        };
        tree.NoUpdate = frozen;
        const int32_t beeps = fw::BeepCount();
        Expand(0);
        EXPECT_EQ(fw::BeepCount(), beeps + 1);
        EXPECT_EQ(tree.NoUpdate, frozen);
        EXPECT_TRUE(fw::AutoWaitCursorEnabled());
        tree.Item(0)->Expanded = false;
    }
    tree.NoUpdate = false;
}

// A tree row that is removed (its folder gone) takes the rows below it along.
TEST_F(TreeTest, RemovingAnExpandedRowRemovesItsSubFolders)
{
    for (const char* d : {"a/a1", "b"}) Dirs(dir, d);
    Root();
    Expand(0);
    Expand(Row("a"));
    tree.RemoveFile(Row("a"));
    EXPECT_EQ(Rows(), (Names{"1:", "2:b"}));
    ExpectPlaced();
}

TEST_F(TreeTest, SubDirsOutsideTheRowsRaise)
{
    Root();
    try {
        tree.GetSubDirs(1);
        FAIL() << "GetSubDirs(1) answered";
    } catch (fw::OutOfBoundsException& e) {
        EXPECT_NE(e.Trail.find("DragCanvas.GetSubDirs"), std::string::npos);
    }
    EXPECT_THROW(tree.SetSubDirs(-1, "1,"), fw::OutOfBoundsException);
    EXPECT_THROW(tree.ListFolder(dir.Item(), 5, -1), fw::NilObjectException);
}

// ---- following the disk ---------------------------------------------------------------------------

// The rows as their records were read, by name: looks at nothing on disk.
Names RecordedRows(cFolderLister& tree)
{
    Names out;
    for (int32_t i = 0; i <= tree.ListCount(); ++i) {
        const auto record = tree.Item(i)->GetNativeFileRecord();
        out.push_back(std::to_string(tree.GetItemDepth(i)) + ":" + (record ? record->Name : "?"));
    }
    return out;
}

// Whether one of the rows is that one, as RecordedRows names it.
bool HasRecordedRow(cFolderLister& tree, const std::string& row)
{
    const Names rows = RecordedRows(tree);
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// A change to an open folder is read on a worker and merged: the window's thread reads the
// status of nothing on disk meanwhile, and the rows end as a listing shows the folders.
TEST_F(TreeTest, AChangeToAnOpenFolderIsReadOnAWorker)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        Names rows;
    };
    const Case cases[] = {
        {"a folder made", [&] { dir.Dir("b2"); }, {"1:", "2:a", "3:a/x", "2:b", "2:b2", "2:c"}},
        {"a folder removed", [&] { ASSERT_EQ(::rmdir((dir / "c").c_str()), 0); }, {"1:", "2:a", "3:a/x", "2:b"}},
        {"a folder made in the open sub-folder",
         [&] { dir.Dir("a/y"); },
         {"1:", "2:a", "3:a/x", "3:a/y", "2:b", "2:c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* d : {"a/x", "b", "c"}) Dirs(dir, d);
        for (const char* d : {"a/y", "b2"}) ::rmdir((dir / d).c_str());
        Root();
        Expand(0);
        Expand(Row("a"));
        ASSERT_EQ(Rows(), (Names{"1:", "2:a", "3:a/x", "2:b", "2:c"}));

        Names names;
        for (const auto& row : c.rows) names.push_back(row.substr(0, 2) + row.substr(row.find_last_of(":/") + 1));
        names[0] = "1:" + dir.Item()->Name();
        std::vector<std::string> read;
        {
            // Drawn afterwards: drawing a row looks at its folder, which is not the merge.
            tree.NoUpdate = true;
            testsupport::StatWatch watch;
            c.change();
            EXPECT_TRUE(testsupport::WaitUntil([&] { return RecordedRows(tree) == names; }))
                << ::testing::PrintToString(RecordedRows(tree));
            read = watch.OnWindowThread();
        }
        tree.NoUpdate = false;
        EXPECT_EQ(read, std::vector<std::string>{});
        EXPECT_EQ(Rows(), c.rows);
        ExpectPlaced();
    }
}

// A read that no longer fits the tree when it comes in is dropped: its row was closed meanwhile
// (nothing is put under it), or closed and opened again (its rows are there once).
TEST_F(TreeTest, AReadTheTreeMovedOnFromIsDropped)
{
    for (bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "closed and opened again" : "closed");
        for (const char* d : {"a/x", "b"}) Dirs(dir, d);
        ::rmdir((dir / "a/y").c_str());
        Root();
        Expand(0);
        Expand(Row("a"));

        // Found before the disk stops answering: finding a row reads its folder.
        const int32_t a = Row("a");
        testsupport::StatWatch watch(dir / "a");
        bool acted = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (acted || !watch.Holding()) return;
            acted = true;
            poll.stop();
            tree.Expanded(a, false);
            if (reopened) tree.Expanded(a, true);
            watch.LetGo();
        });
        poll.start(1);
        dir.Dir("a/y");
        EXPECT_TRUE(testsupport::WaitUntil([&] { return acted; })) << "the read was never held";
        EXPECT_TRUE(testsupport::ReadsDone(tree));
        const Names expected = reopened ? Names{"1:", "2:a", "3:a/x", "3:a/y", "2:b"} : Names{"1:", "2:a", "2:b"};
        EXPECT_EQ(Rows(), expected);
        ExpectPlaced();
    }
}

// A folder that changes faster than it can be read still gets its rows: a change reported while
// a read of it is under way is read once that read is in, and that read is merged meanwhile.
TEST_F(TreeTest, AChangeDuringAReadIsReadAfterItAndTheReadIsMerged)
{
    OpenFolderA();
    // The changes are reported by the test alone: the folder's own notices would read it again.
    testsupport::NoticesHeld notices;

    // Holds the first look at the folder in each of the first two reads of it, until let go.
    struct Holds {
        std::mutex m;
        std::condition_variable cv;
        size_t readers = 0;
        bool letGo[2] = {false, false};
        bool Holding(size_t n)
        {
            std::lock_guard<std::mutex> lock(m);
            return readers > n && !letGo[n];
        }
        void LetGo(size_t n)
        {
            std::lock_guard<std::mutex> lock(m);
            letGo[n] = true;
            cv.notify_all();
        }
    };
    auto holds = std::make_shared<Holds>();
    fw::fsys::SetStatHook([holds, path = dir / "a", window = std::this_thread::get_id()](const std::string& p) {
        if (p != path || std::this_thread::get_id() == window) return;
        // Per piece of work, not per thread: a worker runs one read after another.
        static thread_local uint64_t heldIn = 0;
        if (heldIn == fw::WorkerWorkNumber()) return;
        heldIn = fw::WorkerWorkNumber();
        std::unique_lock<std::mutex> lock(holds->m);
        if (holds->readers >= 2) return;
        const size_t n = holds->readers++;
        holds->cv.wait(lock, [&] { return holds->letGo[n]; });
    });
    struct Unhook {
        std::shared_ptr<Holds> holds;
        ~Unhook()
        {
            holds->LetGo(0);
            holds->LetGo(1);
            fw::fsys::SetStatHook(nullptr);
        }
    } unhook{holds};

    dir.Dir("a/y");
    tree.FollowFolder(dir.Item("a"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return holds->Holding(0); })) << "the folder was not read on a worker";
    dir.Dir("a/z");
    tree.FollowFolder(dir.Item("a"));
    holds->LetGo(0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Row("a/y") >= 0; })) << "the first read was not merged";
    EXPECT_TRUE(testsupport::WaitUntil([&] { return holds->Holding(1); })) << "the change was not read again";
    holds->LetGo(1);
    EXPECT_TRUE(testsupport::ReadsDone(tree));
    tree.NoUpdate = false;
    EXPECT_EQ(Rows(), (Names{"1:", "2:a", "3:a/x", "3:a/y", "3:a/z", "2:b"}));
    ExpectPlaced();
}

// A folder whose read waits on its disk is read once at a time: a change reported for it, its
// row closed and opened again twice (each opening a listing of it) and a change in the folder
// above start no second read of it while that one waits. Once it is in, the row's listing reads
// it once more (its watch went in after the read under way began), its rows show every change
// and what the owner runs once listed runs, once.
TEST_F(TreeTest, AFolderWhoseReadWaitsIsReadOnceAtATime)
{
    OpenFolderA();
    testsupport::NoticesHeld notices;
    int listed = 0;
    ListAsTheWindowDoes(tree, nullptr, &listed);
    // The first look at the folder waits until let go; the reads begun meanwhile count.
    HeldReads reads({dir / "a"}, dir.path());

    dir.Dir("a/y");
    tree.FollowFolder(dir.Item("a"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return reads.Holding(); })) << "the folder was not read on a worker";
    dir.Dir("a/z");
    tree.FollowFolder(dir.Item("a"));
    for (int i = 0; i < 2; ++i) {
        tree.Expanded(Row("a"), false);
        tree.Expanded(Row("a"), true);
    }
    dir.Dir("c");
    tree.FollowFolder(dir.Item());
    // What was asked for meanwhile that does not read the held folder (the folder above's read)
    // comes in while it waits.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Row("c") >= 0; })) << "the folder above was not read";
    EXPECT_EQ(listed, 0) << "the row was listed before its folder's read came in";
    reads.LetGo();
    EXPECT_TRUE(testsupport::ReadsDone(tree));
    tree.NoUpdate = false;
    EXPECT_EQ(Rows(), (Names{"1:", "2:a", "3:a/x", "3:a/y", "3:a/z", "2:b", "2:c"}));
    EXPECT_EQ(listed, 1);
    // Every read begun has looked at both folders by the time the work on the workers ended.
    EXPECT_TRUE(fw::AwaitWorkerWork(std::chrono::minutes(10)));
    EXPECT_EQ(reads.Begun().second, 0) << "the folder was read again while its read waited";
    EXPECT_EQ(reads.Begun().first, 2) << "the held read and the listing asked for meanwhile";
    ExpectPlaced();
}

// A row's folder that changes around its first read shows every change: the first two looks at
// it on workers (its watch going in, its read) each make a folder in it, and both folders come,
// whichever look the folder was made at.
TEST_F(TreeTest, AFolderMadeAroundARowsFirstReadShows)
{
    for (const char* d : {"a/x", "b"}) Dirs(dir, d);
    tree.NoUpdate = true;
    Root();
    Expand(0);

    struct Made {
        std::mutex m;
        int count = 0;
    };
    auto made = std::make_shared<Made>();
    fw::fsys::SetStatHook([made, path = dir / "a", window = std::this_thread::get_id()](const std::string& p) {
        if (p != path || std::this_thread::get_id() == window) return;
        static thread_local uint64_t madeIn = 0;
        if (madeIn == fw::WorkerWorkNumber()) return;
        madeIn = fw::WorkerWorkNumber();
        std::lock_guard<std::mutex> lock(made->m);
        if (made->count >= 2) return;
        ++made->count;
        ::mkdir((path + "/n" + std::to_string(made->count)).c_str(), 0755);
    });
    struct Unhook {
        ~Unhook() { fw::fsys::SetStatHook(nullptr); }
    } unhook;

    Expand(Row("a"));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Row("a/n1") >= 0 && Row("a/n2") >= 0; }))
        << ::testing::PrintToString(Rows());
    EXPECT_TRUE(testsupport::ReadsDone(tree));
    tree.NoUpdate = false;
    EXPECT_EQ(Rows(), (Names{"1:", "2:a", "3:a/n1", "3:a/n2", "3:a/x", "2:b"}));
    ExpectPlaced();
}

// ---- a disk that does not answer ---------------------------------------------------------------

// A folder read held on the disk holds nothing of the window: whether a row was opened or a change
// reported for an open one, a click posted meanwhile is handled and the window closes; once the
// read is let go, its rows come in.
TEST_F(TreeTest, AReadHeldOnTheDiskHoldsNoInput)
{
    struct Case {
        const char* what;
        bool expand;   // else the row is open and a folder made in it is followed
        bool close;
    };
    const Case cases[] = {
        {"a row expanded", true, false},
        {"a row expanded, the window closed", true, true},
        {"a change followed", false, false},
        {"a change followed, the window closed", false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own for each case, so that no watch of an earlier tree reports it.
        const std::string top = "held" + std::to_string(n++);
        for (const char* d : {"/a/x", "/b"}) Dirs(dir, top + d);
        auto w = New<EmptyWindow>(300, 400);
        const std::weak_ptr<cFolderLister> weak = Put<cFolderLister>(*w, 0, 0, 300, 400).shared();
        cFolderLister& t = *weak.lock();
        ListAsTheWindowDoes(t);
        t.AddFile(New<FastFolderItem>(dir.Item(top)), 1);
        t.Expanded(0, true);
        ASSERT_TRUE(testsupport::ReadsDone(t));
        const auto rowOf = [&](const std::string& rel) { return t.FindFileInList(0, dir.Item(top + rel)); };
        if (!c.expand) {
            t.Expanded(rowOf("/a"), true);
            ASSERT_TRUE(testsupport::ReadsDone(t));
        }
        bool clicked = false;
        t.fw::RectControl::MouseDown = [&](int32_t, int32_t) {
            clicked = true;
            if (c.close) w->Close();
            return true;
        };

        // Found before the disk stops answering: finding a row reads its folder.
        const int32_t a = rowOf("/a");
        testsupport::StatWatch watch(dir / (top + "/a"));
        // Lets go of a read that the window's thread itself waits for, which no click can
        // reach: the case then fails instead of hanging.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] { watch.LetGo(); });
        guard.start(20000);
        dir.Dir(top + "/a/y");
        if (c.expand) t.Expanded(a, true);
        else t.FollowFolder(dir.Item(top + "/a"));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return watch.Holding(); })) << "the folder was not read on a worker";

        fw::test::PostClick(*w, 150, 390);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return clicked; }));
        EXPECT_TRUE(watch.Holding()) << "the click was handled only after the read";
        if (c.close) {
            w = nullptr;
            EXPECT_TRUE(testsupport::WaitUntil([&] { return weak.expired(); }));
            watch.LetGo();
            continue;
        }
        watch.LetGo();
        EXPECT_TRUE(testsupport::ReadsDone(t));
        Names rows;
        for (int32_t i = 0; i <= t.ListCount(); ++i)
            rows.push_back(std::to_string(t.GetItemDepth(i)) + ":" + t.GetFileRef(i)->NativePath());
        EXPECT_EQ(rows, (Names{"1:" + dir / top, "2:" + dir / (top + "/a"), "3:" + dir / (top + "/a/x"),
                               "3:" + dir / (top + "/a/y"), "2:" + dir / (top + "/b")}));
        w->Close();
    }
}

// ---- an open folder renamed ------------------------------------------------------------------

// The folders open below an open folder renamed are read again under the new name on a worker:
// while that read waits on the disk the window's thread goes on (a posted event runs) and the
// window closes; the tree goes with it.
TEST_F(TreeTest, ARenamedFoldersOpenSubFoldersAreReadOffTheWindowsThread)
{
    for (const char* d : {"a/x/deep", "b"}) Dirs(dir, d);
    auto w = New<EmptyWindow>(300, 400);
    const std::weak_ptr<cFolderLister> tree = Put<cFolderLister>(*w, 0, 0, 300, 400).shared();
    cFolderLister& t = *tree.lock();
    t.ExpandRow = [&t](int32_t row) { t.ListFolder(ListedFolder(t, row), row, -1); };
    t.AddFile(New<FastFolderItem>(dir.Item()), 1);
    for (const std::string rel : {"", "a", "a/x"}) {
        t.Expanded(t.FindFileInList(0, dir.Item(rel)), true);
        ASSERT_TRUE(testsupport::ReadsDone(t));
    }
    // Not drawn: drawing a row takes a renamed folder over before the change is merged.
    t.NoUpdate = true;

    testsupport::StatWatch watch(dir / "z/x");
    ASSERT_EQ(::rename((dir / "a").c_str(), (dir / "z").c_str()), 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return watch.Holding(); }))
        << "the open sub-folder was not read on a worker";
    bool ran = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ran = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return ran; }));

    w->Close();
    w = nullptr;
    EXPECT_TRUE(testsupport::WaitUntil([&] { return tree.expired(); }));
    watch.LetGo();
}

// A tree that goes without its window closing (its owner let go of it) ends its reads first:
// while the one that waits on the disk ends, the other's rows, already read, come in to no
// tree (before, to a tree whose members were gone).
TEST_F(TreeTest, ATreeThatGoesEndsEveryReadBeforeItsRowsGo)
{
    for (const char* d : {"a/x", "b/y"}) Dirs(dir, d);
    auto t = New<cFolderLister>();
    bool listedAfter = false, gone = false;
    t->ExpandRow = [view = t.get(), &listedAfter, &gone](int32_t row) {
        view->ListFolder(ListedFolder(*view, row), row, -1, [&] { listedAfter = gone; });
    };
    t->AddFile(New<FastFolderItem>(dir.Item()), 1);
    t->Expanded(0, true);
    ASSERT_TRUE(testsupport::ReadsDone(*t));

    // The rows are found before the disk stops answering: finding one reads its folder.
    const int32_t a = t->FindFileInList(0, dir.Item("a")), b = t->FindFileInList(0, dir.Item("b"));
    testsupport::StatWatch watch(dir / "a");
    t->Expanded(a, true);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return watch.Holding(); }));
    t->Expanded(b, true);
    gone = true;
    t = nullptr;
    // The held read goes on to its end, to no tree.
    watch.LetGo();
    testsupport::RunEventsFor(300);
    EXPECT_FALSE(listedAfter);
}

// A tree that goes while a read waits on the disk ends that read while it is still whole: the
// events that run meanwhile may still reach it, as the redraw that takes away an open row whose
// folder went, and collapses it.
TEST_F(TreeTest, ATreeThatGoesIsWholeWhileItsReadsEnd)
{
    for (const char* d : {"g", "z"}) Dirs(dir, d);
    auto t = New<cFolderLister>();
    t->Width = 300;
    t->Height = 400;
    t->IconSize = 16;
    t->SetListColumns();
    t->SetView(0);
    ListAsTheWindowDoes(*t);
    t->AddFile(New<FastFolderItem>(dir.Item()), 1);
    t->Expanded(0, true);
    ASSERT_TRUE(testsupport::ReadsDone(*t));
    const int32_t g = t->FindFileInList(0, dir.Item("g")), z = t->FindFileInList(0, dir.Item("z"));
    ASSERT_TRUE(g > 0 && z > g);
    t->Expanded(g, true);
    ASSERT_TRUE(testsupport::ReadsDone(*t));
    ASSERT_EQ(t->WatchedFolders(), 2u);

    testsupport::StatWatch watch(dir / "z");
    t->Expanded(z, true);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return watch.Holding(); }));
    // The open row's folder goes; drawing has its look read, which finds it gone while the
    // tree ends the held read.
    ASSERT_EQ(::rmdir((dir / "g").c_str()), 0);
    t->Update();
    t = nullptr;
    watch.LetGo();
}

// Once read, the folders that were open below the renamed one are open again under its new
// name, and the row selected below it is selected again; renamed a second time while the first
// read waits, the rows come from the read of the second name.
TEST_F(TreeTest, ARenamedFoldersOpenSubFoldersOpenAgainUnderTheNewName)
{
    struct Case {
        const char* what;
        const char* second;   // renamed again to this while the first read waits; "" not
        Names rows;           // below the case's own folder, the tree's root
    };
    const Case cases[] = {
        {"renamed once", "", {"b", "z", "z/x", "z/x/deep", "z/y"}},
        {"renamed again while the read waits", "w", {"b", "w", "w/x", "w/x/deep", "w/y"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string top = "case" + std::to_string(n++);
        OpenDeepFolder(top);
        ASSERT_EQ(Rows(), (Names{"1:" + top, "2:" + top + "/a", "3:" + top + "/a/x", "4:" + top + "/a/x/deep",
                                 "3:" + top + "/a/y", "2:" + top + "/b"}));

        Names rows{"1:" + top}, names{"1:" + top};
        for (const auto& row : c.rows) {
            const std::string depth = std::to_string(2 + std::count(row.begin(), row.end(), '/')) + ":";
            rows.push_back(depth + top + "/" + row);
            names.push_back(depth + row.substr(row.find_last_of('/') + 1));
        }
        {
            // Not drawn: drawing a row takes a renamed folder over before the change is merged.
            tree.NoUpdate = true;
            testsupport::StatWatch watch(*c.second ? dir / (top + "/z/x") : std::string());
            ASSERT_EQ(::rename((dir / (top + "/a")).c_str(), (dir / (top + "/z")).c_str()), 0);
            if (*c.second) {
                ASSERT_TRUE(testsupport::WaitUntil([&] { return watch.Holding(); }));
                ASSERT_EQ(::rename((dir / (top + "/z")).c_str(), (dir / (top + "/" + c.second)).c_str()), 0);
                // The folder is read under its latest name once the read under way is in.
                ASSERT_TRUE(testsupport::WaitUntil([&] { return HasRecordedRow(tree, std::string("2:") + c.second); }));
                watch.LetGo();
            }
            EXPECT_TRUE(testsupport::WaitUntil([&] { return RecordedRows(tree) == names; }))
                << ::testing::PrintToString(RecordedRows(tree));
        }
        tree.NoUpdate = false;
        EXPECT_EQ(Rows(), rows);
        const std::string renamed = top + "/" + c.rows[1];
        for (const auto& open : {renamed, renamed + "/x"}) EXPECT_TRUE(tree.Expanded(Row(open))) << open;
        EXPECT_FALSE(tree.Expanded(Row(renamed + "/y")));
        EXPECT_EQ(tree.ListIndex(), Row(renamed + "/x/deep"));
        EXPECT_EQ(tree.SelCount(), 1);
        ExpectPlaced();
    }
}

// A renamed open folder is read once at a time as well. While the read of its rows under the new
// name waits on its disk, the folder renamed again, a change reported for it or its row closed
// and opened start no second read of it; nor does a rename while a read of it waits start the
// read under the new name. Once the read under way is in, what was asked meanwhile is read: the
// rows show under the folder's latest name, with the sub-folders that were open below it open and
// the row that was selected selected, and the listing asked for runs once.
TEST_F(TreeTest, ARenamedFolderWhoseReadWaitsIsReadOnceAtATime)
{
    testsupport::NoticesHeld notices;
    int listed = 0;
    ListAsTheWindowDoes(tree, nullptr, &listed);
    struct Case {
        const char* what;
        bool readFirst;   // a read of the folder is held before the rename, else the read after it
        std::function<void(const std::string& top)> meanwhile;
        const char* name;   // the folder's name then
        Names rows;         // below the case's own folder, the tree's root
        int listings;
    };
    const Case cases[] = {
        {"renamed again while its rows are read",
         false,
         [&](const std::string& top) {
             ASSERT_EQ(::rename((dir / (top + "/z")).c_str(), (dir / (top + "/w")).c_str()), 0);
             tree.FollowFolder(dir.Item(top));
         },
         "w",
         {"b", "c", "w", "w/x", "w/x/deep", "w/y"},
         0},
        {"a change in it while its rows are read",
         false,
         [&](const std::string& top) {
             dir.Dir(top + "/z/n");
             tree.FollowFolder(dir.Item(top + "/z"));
         },
         "z",
         {"b", "c", "z", "z/n", "z/x", "z/x/deep", "z/y"},
         0},
        {"its row closed and opened while its rows are read",
         false,
         [&](const std::string& top) {
             tree.Expanded(Row(top + "/z"), false);
             tree.Expanded(Row(top + "/z"), true);
         },
         "z",
         {"b", "c", "z", "z/x", "z/x/deep", "z/y"},
         1},
        {"renamed while a read of it waits",
         true,
         [](const std::string&) {},
         "z",
         {"b", "c", "z", "z/x", "z/x/deep", "z/y"},
         0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Not drawn: drawing a row looks at its folder, which would be held in place of a read.
        tree.NoUpdate = true;
        const std::string top = "held" + std::to_string(n++);
        OpenDeepFolder(top);
        listed = 0;

        const auto named = [&](const char* name) { return HasRecordedRow(tree, std::string("2:") + name); };
        HeldReads reads({dir / (top + "/a"), dir / (top + "/z"), dir / (top + "/w")}, dir / top);
        if (c.readFirst) {
            tree.FollowFolder(dir.Item(top + "/a"));
            ASSERT_TRUE(testsupport::WaitUntil([&] { return reads.Holding(); })) << "the folder was not read";
        }
        ASSERT_EQ(::rename((dir / (top + "/a")).c_str(), (dir / (top + "/z")).c_str()), 0);
        tree.FollowFolder(dir.Item(top));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return reads.Holding() && named("z"); }))
            << ::testing::PrintToString(RecordedRows(tree));
        c.meanwhile(top);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return named(c.name); }))
            << ::testing::PrintToString(RecordedRows(tree));
        // What does not read the held folder (the folder above's read) comes in while it waits.
        dir.Dir(top + "/c");
        tree.FollowFolder(dir.Item(top));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return named("c"); })) << "the folder above was not read";
        EXPECT_TRUE(reads.Holding());
        reads.LetGo();
        EXPECT_TRUE(testsupport::ReadsDone(tree));
        // Every read begun has looked at both folders by the time the work on the workers ended.
        EXPECT_TRUE(fw::AwaitWorkerWork(std::chrono::minutes(10)));
        EXPECT_EQ(reads.Begun().second, 0) << "the folder was read again while its read waited";
        EXPECT_EQ(reads.Begun().first, 2) << "the held read and the one asked for meanwhile";

        tree.NoUpdate = false;
        Names rows{"1:" + top};
        for (const auto& row : c.rows)
            rows.push_back(std::to_string(2 + std::count(row.begin(), row.end(), '/')) + ":" + top + "/" + row);
        EXPECT_EQ(Rows(), rows);
        const std::string renamed = top + "/" + c.name;
        for (const auto& open : {renamed, renamed + "/x"}) EXPECT_TRUE(tree.Expanded(Row(open))) << open;
        EXPECT_FALSE(tree.Expanded(Row(renamed + "/y")));
        EXPECT_EQ(tree.ListIndex(), Row(renamed + "/x/deep"));
        EXPECT_EQ(tree.SelCount(), 1);
        EXPECT_EQ(listed, c.listings);
        ExpectPlaced();
    }
}

// ---- finding a folder's row ------------------------------------------------------------------

// ExpandParents opens every level down to the folder and selects its row; a level that has
// no row (invisible while invisibles are hidden) is passed over, and then the folder has
// no row either.
TEST_F(TreeTest, ExpandParentsOpensThePathAndSelectsTheFolder)
{
    Dirs(dir, "a/b/c/d");
    Dirs(dir, ".h/x");
    Dirs(dir, "z");
    struct Case {
        std::string folder;
        bool show;
        Names rows;
        std::string selected;
    } cases[] = {
        {"a/b/c", false, {"1:", "2:a", "3:a/b", "4:a/b/c", "5:a/b/c/d", "2:z"}, "a/b/c"},
        {".h/x", false, {"1:", "2:a", "2:z"}, ""},
        {".h/x", true, {"1:", "2:.h", "3:.h/x", "2:a", "2:z"}, ".h/x"},
        {"missing", false, {"1:"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        ShowInvisibles show(c.show);
        Root();
        ExpandParents(c.folder);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(tree.ListIndex(), c.selected.empty() ? -1 : Row(c.selected));
        EXPECT_FALSE(tree.NoUpdate);
        ExpectPlaced();
    }
}

// A folder made a moment before the path to it is opened is not among the rows of its open
// folder yet (its change is reported ~150 ms later): the open folder is read again for it, and
// the path opens down to it all the same.
TEST_F(TreeTest, ExpandParentsFindsAFolderMadeSinceItsFolderWasListed)
{
    struct Case {
        const char* what;
        std::string made, folder;
        Names rows;
    } cases[] = {
        {"in an open folder", "a/n", "a/n", {"1:", "2:a", "3:a/n", "3:a/x", "2:z"}},
        {"two levels down", "a/n/m", "a/n/m", {"1:", "2:a", "3:a/n", "4:a/n/m", "3:a/x", "2:z"}},
        {"in the root", "n", "n", {"1:", "2:a", "3:a/x", "2:n", "2:z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* d : {"a/x", "z"}) Dirs(dir, d);
        Root();
        Expand(0);
        Expand(Row("a"));
        // Only the opening reads the folders again: their own notices are held back.
        testsupport::NoticesHeld notices;
        Dirs(dir, c.made);
        ExpandParents(c.folder);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(tree.ListIndex(), Row(c.folder));
        EXPECT_TRUE(tree.Expanded(Row(c.folder)));
        ExpectPlaced();
        std::filesystem::remove_all(dir / c.made.substr(0, c.made.find('/', 2)));
    }
}

// A path opening that waits for a folder's read ends where the user moved on to another row.
// Rows that come or go above the selected one meanwhile move it to another cell of the view,
// which is not the user moving on: the opening still opens and selects its folder.
TEST_F(TreeTest, ExpandParentsSelectsTheFolderWhenRowsAboveTheSelectionMove)
{
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        std::string selected;
    };
    const Case cases[] = {
        {"a row above goes",
         [&] {
             // As a row is dropped once its folder is found gone.
             const int32_t gone = Row("0a");
             ASSERT_EQ(::rmdir((dir / "0a").c_str()), 0);
             tree.RemoveFile(gone);
         },
         "c"},
        {"a row comes above",
         [&] {
             Dirs(dir, "0b");
             tree.InsertFile(dir.Item("0b"), Row("b"), 2);
         },
         "c"},
        {"another row is selected", [&] { tree.ListIndex(Row("0a")); }, "0a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* d : {"0a", "b", "c/x"}) Dirs(dir, d);
        std::filesystem::remove_all(dir / "0b");
        Root();
        Expand(0);
        tree.ListIndex(Row("b"));
        // Only the test changes the rows: the folders' own notices are held back.
        testsupport::NoticesHeld notices;
        {
            testsupport::StatWatch watch(dir / "c");
            tree.ExpandParents(dir.Item("c"));
            ASSERT_TRUE(testsupport::WaitUntil([&] { return watch.Holding(); })) << "the folder was not read";
            c.meanwhile();
            watch.LetGo();
        }
        EXPECT_TRUE(testsupport::ReadsDone(tree));
        EXPECT_EQ(tree.ListIndex(), Row(c.selected)) << ::testing::PrintToString(Rows());
        EXPECT_NE(Row("c/x"), -1) << "the folder's row was not opened";
        ExpectPlaced();
    }
}

// The variant that only marks the folder's row expanded, without listing below it. The row
// is answered when a row shows the folder already; else it is selected when the reads came in.
TEST_F(TreeTest, ExpandParentsAndSelectFolderLeavesTheFolderUnlisted)
{
    Dirs(dir, "a/b/c");
    Root();
    EXPECT_EQ(tree.ExpandParentsAndSelectFolder(dir.Item("a/b")), -1);
    EXPECT_TRUE(testsupport::ReadsDone(tree));
    EXPECT_EQ(Rows(), (Names{"1:", "2:a", "3:a/b"}));
    EXPECT_EQ(tree.ListIndex(), 2);
    EXPECT_TRUE(tree.Expanded(2));
    tree.ListIndex(-1);
    EXPECT_EQ(tree.ExpandParentsAndSelectFolder(dir.Item("a/b")), 2);
    EXPECT_EQ(tree.ListIndex(), 2);
    // A folder that is not there is found missing on a worker; then nothing is selected.
    EXPECT_EQ(tree.ExpandParentsAndSelectFolder(dir.Item("nope")), -1);
    EXPECT_TRUE(testsupport::ReadsDone(tree));
    EXPECT_EQ(tree.ListIndex(), -1);
}

TEST_F(TreeTest, FindRevItemSearchesUpwards)
{
    for (const char* d : {"a", "b", "c"}) Dirs(dir, d);
    Root();
    Expand(0);
    const int32_t b = Row("b");
    struct Case {
        int32_t start;
        int32_t found;
    } cases[] = {{b, b}, {b + 1, b}, {99, b}, {b - 1, -1}, {-1, -1}};
    for (const auto& c : cases) EXPECT_EQ(tree.FindRevItem(c.start, dir.Item("b")), c.found) << c.start;
}

// ---- for a look ----------------------------------------------------------------------------------

// A tree three levels deep, one level open inside another, with a selected row.
TEST_F(TreeTest, RendersATreeForALook)
{
    for (const char* d : {"Applications", "Documents/Letters/2024", "Documents/Taxes", "Music", "Pictures"})
        Dirs(dir, d);
    dir.File("Documents/readme.txt");
    auto w = New<fw::test::FileViewHarness>(0, 320, 260, 16);
    DragCanvas& v = *w->View;
    v.AddFile(New<FastFolderItem>(dir.Item()), 1);
    const auto expand = [&](int32_t row) {
        v.Item(row)->Expanded = true;
        v.InsertFolderContents(row, v.GetItemDepth(row) + 1, v.GetFileRef(row), -1);
    };
    expand(0);
    expand(v.FindFileInList(0, dir.Item("Documents")));
    expand(v.FindFileInList(0, dir.Item("Documents/Letters")));
    v.HasFocus = true;
    v.ListIndex(v.FindFileInList(0, dir.Item("Documents/Taxes")));
    ASSERT_EQ(v.ListCount(), 7);
    w->PaintView();
    const std::string path = QCoreApplication::applicationDirPath().toStdString() + "/../fileview-tree.png";
    EXPECT_TRUE(v.BackingImage().save(QString::fromStdString(path))) << path;
    w->Close();
}

// Draws the tree until every row's look is in and none found its folder gone.
bool DrawnAndLooked(cFolderLister& tree)
{
    return testsupport::WaitUntil([&] {
        tree.Update();
        for (int32_t i = 0; i <= tree.ListCount(); ++i)
            if (tree.Item(i)->LookPending() || tree.Item(i)->LookedGone()) return false;
        return true;
    });
}

// The rows as RecordedRows names them, an open one marked "+".
Names OpenRecordedRows(cFolderLister& tree)
{
    Names out = RecordedRows(tree);
    for (int32_t i = 0; i <= tree.ListCount(); ++i)
        if (tree.Expanded(i)) out[static_cast<size_t>(i)] += "+";
    return out;
}

// A tree in a window showing `top`/P ("a/x/deep", "b", "c" and "m" in it) with "P", "a" and "a/x"
// open, every row drawn; nil when it is not so.
Ref<cFolderLister> TreeOpenDownToX(EmptyWindow& w, const std::string& top)
{
    const Ref<cFolderLister> t = Put<cFolderLister>(w, 0, 0, 300, 400);
    ListAsTheWindowDoes(*t);
    t->AddFile(New<FastFolderItem>(fw::FolderItem::FromPath(top + "/P")), 1);
    for (const std::string rel : {"", "/a", "/a/x"}) {
        const TestLooksUp test;
        t->Expanded(t->FindFileInList(0, fw::FolderItem::FromPath(top + "/P" + rel)), true);
        if (!testsupport::ReadsDone(*t)) return nullptr;
    }
    if (OpenRecordedRows(*t) != Names{"1:P+", "2:a+", "3:x+", "4:deep", "2:b", "2:c", "2:m"}) return nullptr;
    return DrawnAndLooked(*t) ? t : nullptr;
}

// Folders renamed from a shell, one command line at a time, below the open folder "P" whose "a"
// and "a/x" are open ("x" holds "deep"): once the tree has caught up, every folder that was open
// is open under its new name and "deep" shows, while a folder removed stays gone. So whether the
// tree read the changes before it drew its rows or drew them first (drawing takes a row renamed
// in its folder over under its new name, and drops one whose folder is no longer where it was
// read, as a folder below a renamed one), whether each command was read as it came or the line
// all at once, and while a read of the folder waits on the disk; then no folder is read twice at
// once either.
TEST_F(TreeTest, FoldersOpenBelowARenamedFolderStayOpenWhateverThePace)
{
    enum class Pace {
        ReadFirst,    // the watches report the line, the tree reads it, then draws
        DrawnFirst,   // the rows are drawn before the tree reads the line
        EachStep,     // each command read before the next runs
        ReadHeld,     // the line runs while a read of "a" waits on the disk
    };
    struct Round {
        const char* what;
        Names steps;   // the line's commands, run beside "P"
        Names rows;    // below "P"
    };
    const Round rounds[] = {
        {"renamed once", {"mv P/a P/k"}, {"2:b", "2:c", "2:k+", "3:x+", "4:deep", "2:m"}},
        {"its open sub-folder removed", {"rm -r P/a/x"}, {"2:a+", "2:b", "2:c", "2:m"}},
        {"renamed twice, a folder made and one removed",
         {"mv P/a P/e", "mkdir P/n", "mv P/e P/k", "rmdir P/c"},
         {"2:b", "2:k+", "3:x+", "4:deep", "2:m", "2:n"}},
        {"its open sub-folder renamed twice, then it",
         {"mv P/a/x P/a/v", "mv P/a/v P/a/w", "mv P/a P/k"},
         {"2:b", "2:c", "2:k+", "3:w+", "4:deep", "2:m"}},
    };
    const std::pair<Pace, const char*> paces[] = {{Pace::ReadFirst, "read first"},
                                                  {Pace::DrawnFirst, "drawn first"},
                                                  {Pace::EachStep, "each step read"},
                                                  {Pace::ReadHeld, "while a read of it waits"}};
    int n = 0;
    for (const auto& [pace, how] : paces)
        for (const Round& r : rounds) {
            SCOPED_TRACE(std::string(r.what) + ", " + how);
            const std::string name = "line" + std::to_string(n++), top = dir / name;
            for (const char* d : {"/a/x/deep", "/b", "/c", "/m"}) Dirs(dir, name + "/P" + d);
            auto w = New<EmptyWindow>(300, 400);
            const Ref<cFolderLister> t = TreeOpenDownToX(*w, top);
            ASSERT_TRUE(t);
            const auto drawn = [&] { return DrawnAndLooked(*t); };
            const auto run = [&](const Names& commands) {
                std::string line;
                for (const auto& c : commands) line += (line.empty() ? "" : " && ") + c;
                ASSERT_EQ(std::system(("cd '" + top + "' && " + line).c_str()), 0) << line;
            };
            Names rows{"1:P+"};
            rows.insert(rows.end(), r.rows.begin(), r.rows.end());

            if (pace == Pace::ReadFirst) {
                t->NoUpdate = true;
                run(r.steps);
                EXPECT_TRUE(testsupport::WaitUntil([&] { return OpenRecordedRows(*t) == rows; }))
                    << ::testing::PrintToString(OpenRecordedRows(*t));
                EXPECT_TRUE(testsupport::ReadsDone(*t));
                t->NoUpdate = false;
            } else {
                // What the folders' watches report is followed as the test says.
                testsupport::NoticesHeld notices;
                if (pace == Pace::DrawnFirst) {
                    run(r.steps);
                    // Drawing finds the change before the tree reads it.
                    EXPECT_TRUE(testsupport::WaitUntil([&] {
                        t->Update();
                        return RecordedRows(*t) != Names{"1:P", "2:a", "3:x", "4:deep", "2:b", "2:c", "2:m"};
                    }));
                    EXPECT_TRUE(drawn());
                    t->FollowAllFolders();
                    EXPECT_TRUE(testsupport::ReadsDone(*t));
                } else if (pace == Pace::EachStep) {
                    for (const auto& step : r.steps) {
                        run({step});
                        t->FollowAllFolders();
                        EXPECT_TRUE(testsupport::ReadsDone(*t));
                        EXPECT_TRUE(drawn());
                    }
                } else {
                    // Not drawn while held: drawing a row looks at its folder.
                    t->NoUpdate = true;
                    HeldReads reads({top + "/P/a", top + "/P/e", top + "/P/k"}, top + "/P");
                    t->FollowFolder(fw::FolderItem::FromPath(top + "/P/a"));
                    ASSERT_TRUE(testsupport::WaitUntil([&] { return reads.Holding(); })) << "the folder was not read";
                    run(r.steps);
                    t->FollowAllFolders();
                    // The folder above is not held: its read shows the folder renamed.
                    EXPECT_TRUE(testsupport::WaitUntil([&] {
                        return std::find(r.rows.begin(), r.rows.end(), "2:a+") != r.rows.end() ||
                               !HasRecordedRow(*t, "2:a");
                    })) << ::testing::PrintToString(OpenRecordedRows(*t));
                    EXPECT_TRUE(reads.Holding());
                    reads.LetGo();
                    EXPECT_TRUE(testsupport::ReadsDone(*t));
                    EXPECT_TRUE(fw::AwaitWorkerWork(std::chrono::minutes(10)));
                    EXPECT_EQ(reads.Begun().second, 0) << "the folder was read again while its read waited";
                    t->NoUpdate = false;
                }
            }
            EXPECT_TRUE(drawn());
            EXPECT_TRUE(testsupport::ReadsDone(*t));
            EXPECT_EQ(OpenRecordedRows(*t), rows);
            EXPECT_TRUE(t->IsConsistent());
            w->Close();
        }
}

// A renamed folder whose rows are being read again under its new name when a drawing takes it
// over under a second one, before the tree read that rename, gets its rows from a read under the
// second name: the folders open below it are open again.
TEST_F(TreeTest, ARenamedFolderDrawnUnderANewerNameWhileItsRowsAreReadGetsThem)
{
    for (const char* d : {"taken/P/a/x/deep", "taken/P/b", "taken/P/c", "taken/P/m"}) Dirs(dir, d);
    const std::string p = dir / "taken/P";
    testsupport::NoticesHeld notices;
    auto w = New<EmptyWindow>(300, 400);
    const Ref<cFolderLister> t = TreeOpenDownToX(*w, dir / "taken");
    ASSERT_TRUE(t);
    {
        // The read of the rows under the new name waits at the folder open below it.
        testsupport::StatWatch watch(p + "/k/x");
        ASSERT_EQ(::rename((p + "/a").c_str(), (p + "/k").c_str()), 0);
        t->FollowFolder(fw::FolderItem::FromPath(p));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return watch.Holding(); }));
        ASSERT_EQ(::rename((p + "/k").c_str(), (p + "/z").c_str()), 0);
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            t->Update();
            return HasRecordedRow(*t, "2:z");
        })) << ::testing::PrintToString(OpenRecordedRows(*t));
        watch.LetGo();
        EXPECT_TRUE(testsupport::ReadsDone(*t));
    }
    t->FollowAllFolders();
    EXPECT_TRUE(testsupport::ReadsDone(*t));
    EXPECT_TRUE(DrawnAndLooked(*t));
    EXPECT_TRUE(testsupport::ReadsDone(*t));
    EXPECT_EQ(OpenRecordedRows(*t), (Names{"1:P+", "2:b", "2:c", "2:m", "2:z+", "3:x+", "4:deep"}));
    w->Close();
}

// What the tree keeps of open rows that went is bounded by their number: of more open folders
// moved at once into a closed one than it keeps, the first ones that went show closed when that
// folder is opened, the others open as they were, with their own open folders below them.
TEST_F(TreeTest, WhatIsKeptOfOpenRowsThatWentIsBoundedByTheirNumber)
{
    const size_t moved = cFolderLister::kDroppedKept + 2;
    const auto name = [](size_t i) {
        char text[8];
        std::snprintf(text, sizeof text, "d%02zu", i);
        return std::string(text);
    };
    for (size_t i = 0; i < moved; ++i) Dirs(dir, "bound/P/" + name(i) + "/x/deep");
    Dirs(dir, "bound/Q");
    const std::string top = dir / "bound";
    testsupport::NoticesHeld notices;
    auto w = New<EmptyWindow>(300, 400);
    const Ref<cFolderLister> t = Put<cFolderLister>(*w, 0, 0, 300, 400);
    ListAsTheWindowDoes(*t);
    t->NoUpdate = true;
    t->AddFile(New<FastFolderItem>(fw::FolderItem::FromPath(top)), 1);
    const auto open = [&](const std::string& rel) {
        const TestLooksUp test;
        t->Expanded(t->FindFileInList(0, fw::FolderItem::FromPath(top + rel)), true);
        return testsupport::ReadsDone(*t);
    };
    ASSERT_TRUE(open(""));
    ASSERT_TRUE(open("/P"));
    for (size_t i = 0; i < moved; ++i) {
        ASSERT_TRUE(open("/P/" + name(i)));
        ASSERT_TRUE(open("/P/" + name(i) + "/x"));
    }

    ASSERT_EQ(testfs::RunProgram({"sh", "-c", "mv '" + top + "/P'/d* '" + top + "/Q/'"}), 0);
    t->FollowFolder(fw::FolderItem::FromPath(top + "/P"));
    ASSERT_TRUE(testsupport::ReadsDone(*t));
    ASSERT_EQ(OpenRecordedRows(*t), (Names{"1:bound+", "2:P+", "2:Q"}));
    ASSERT_TRUE(open("/Q"));
    // The rows went in name order: the first two are forgotten.
    Names rows{"1:bound+", "2:P+", "2:Q+"};
    for (size_t i = 0; i < moved; ++i) {
        if (i < 2) {
            rows.push_back("3:" + name(i));
            continue;
        }
        for (const std::string& row : {"3:" + name(i) + "+", std::string("4:x+"), std::string("5:deep")})
            rows.push_back(row);
    }
    EXPECT_EQ(OpenRecordedRows(*t), rows);
    EXPECT_TRUE(t->IsConsistent());
    w->Close();
}
