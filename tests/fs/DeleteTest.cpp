/*
 * Deletes real trees in temporary folders and checks three results of a run: the returned flag,
 * the dialog texts caught by a recorder, and what is left on disk. Snapshots taken before and
 * after a delete show that content which had to stay is unchanged. The cases that need private
 * mounts or slowed system calls start the same test again in a child process under a helper
 * program and do their work there. Stopping is tested by posting key events to the Qt queue, which
 * the delete has to read while it runs.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include <QTimer>

#include "fs/CopyWND.h"
#include "fs/FileCommandsMove.h"
#include "support/FileFixture.h"

using namespace testfs;

namespace {
fw::Ref<fw::FolderItem> Item(const std::string& path) { return fw::FolderItem::FromPath(path); }
}   // namespace

TEST(DeleteTest, ATreeWithALinkOutsideLeavesTheOutsideFolderUntouched)
{
    TempDir dir;
    MakeDir(dir / "outside");
    WriteFile(dir / "outside/keep", "keep");
    MakeDir(dir / "outside/deeper");
    MakeDir(dir / "t");
    MakeDir(dir / "t/sub");
    // The name ends in a byte that is not valid UTF-8, so the walk has to carry names as raw
    // bytes. A lossy conversion would look for another name and leave the file, and with it the
    // folder, behind.
    WriteFile(dir / "t/sub/f\xff", "x");
    // A walk that followed this link would empty the outside folder. Both links have to be removed
    // as entries of their own, without visiting what they point to.
    MakeLink(dir / "outside", dir / "t/sub/out");
    MakeLink(dir / "outside/keep", dir / "t/file-link");
    // Opening a FIFO for reading normally blocks until a writer comes, so this entry has to be
    // removed by name.
    MakeFifo(dir / "t/fifo");
    Snapshot outside = Snap(dir / "outside");
    DialogRecorder dialogs;
    EXPECT_TRUE(FileCommands::DeleteItem(Item(dir / "t")));
    EXPECT_FALSE(Exists(dir / "t"));
    EXPECT_EQ(Diff(outside, Snap(dir / "outside")), "");
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.All();
}

TEST(DeleteTest, SingleItemsAndMissingItems)
{
    TempDir dir;
    WriteFile(dir / "one", "1");
    WriteFile(dir / "two", "2");
    MakeLink(dir / "two", dir / "link");
    DialogRecorder dialogs;
    EXPECT_TRUE(FileCommands::DeleteItem(Item(dir / "one")));
    EXPECT_TRUE(FileCommands::DeleteItem(fw::FolderItem::FromPath(dir / "link")));
    EXPECT_EQ(ReadFile(dir / "two"), "2") << "a link is deleted, not its target";
    EXPECT_FALSE(FileCommands::DeleteItem(Item(dir / "missing")));
    // The two deletes that succeed show nothing, so the one text belongs to the missing item. The
    // assertion also guards the index below.
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_EQ(dialogs.texts[0], "File does not exist\n");
}

TEST(DeleteTest, AnUndeletableEntryIsReportedAndTheResultFalse)
{
    // The parent gets no further than this line. The child has its own mount namespace, so the
    // tmpfs mounted below does not appear in the rest of the system.
    if (!InChild()) return RunInChild({"unshare", "-m"});
    TempDir dir;
    if (!MountTmpfs(dir.path(), "size=4m")) return SkipInChild("tmpfs mount failed");
    MakeDir(dir / "t");
    WriteFile(dir / "t/a", "a");
    WriteFile(dir / "t/locked", "l");
    // The immutable flag stops an unlink even for root, which permission bits would not do.
    if (RunProgram({"chattr", "+i", dir / "t/locked"}) != 0) return SkipInChild("chattr +i not supported");
    DialogRecorder dialogs;
    EXPECT_FALSE(FileCommands::DeleteItem(Item(dir / "t")));
    // The folder also stays, because it still holds the locked file, but it gets no message of its
    // own.
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_NE(dialogs.texts[0].find("The item 'locked' can not be deleted"), std::string::npos) << dialogs.All();
    EXPECT_TRUE(Exists(dir / "t/locked"));
    EXPECT_FALSE(Exists(dir / "t/a")) << "what can go still goes";
    EXPECT_TRUE(Exists(dir / "t"));
    // The file cannot be removed while the flag is set, so it is cleared before the test ends.
    RunProgram({"chattr", "-i", dir / "t/locked"});
}

TEST(DeleteTest, StopKeysDuringTheWalkDeleteNothing)
{
    TempDir dir;
    MakeDir(dir / "t");
    for (int i = 0; i < 50; ++i) WriteFile(dir / ("t/f" + std::to_string(i)), "x");
    Snapshot before = Snap(dir / "t");
    // The key is queued before the delete starts and waits until the command lets Qt handle
    // events. The queue owns the event, so it has to come from new.
    QCoreApplication::postEvent(qApp, new QKeyEvent(QEvent::KeyPress, Qt::Key_Period, Qt::ControlModifier, "."));
    DialogRecorder dialogs;
    EXPECT_FALSE(FileCommands::DeleteItem(Item(dir / "t")));
    // An empty difference over 50 files shows that the stop was noticed before the first removal,
    // not partway through.
    EXPECT_EQ(Diff(before, Snap(dir / "t")), "");
    EXPECT_TRUE(dialogs.texts.empty());
}

TEST(DeleteTest, ALongDeleteShowsProgressAndCanBeStopped)
{
    // The injected delay holds back each unlinkat by 5000 microseconds. At one call per file, 400
    // files take at least 2 seconds, long enough for the progress window to open and the timer to
    // fire.
    if (!InChild())
        return RunInChild(
            {"strace", "-f", "-o", "/dev/null", "-e", "trace=unlinkat", "-e", "inject=unlinkat:delay_exit=5000"});
    TempDir dir;
    MakeDir(dir / "t");
    for (int i = 0; i < 400; ++i) WriteFile(dir / ("t/f" + std::to_string(i)), "x");
    // Esc once the progress window shows.
    QTimer poke;
    bool sent = false;
    std::string title;
    // This runs inside the delete call, whenever that call processes events. The flag keeps a
    // later tick from posting a second key.
    QObject::connect(&poke, &QTimer::timeout, [&] {
        if (sent || !CopyWND::InstanceOpen()) return;
        sent = true;
        title = CopyWND::Instance()->Title;
        QCoreApplication::postEvent(qApp, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    poke.start(5);
    DialogRecorder dialogs;
    EXPECT_FALSE(FileCommands::DeleteItem(Item(dir / "t")));
    EXPECT_TRUE(sent) << "the progress window appeared";
    EXPECT_EQ(title, "Delete");
    size_t left = Snap(dir / "t").size();
    // The bounds count the folder itself as one entry: 401 would mean that nothing was deleted, 1
    // that just the empty folder is left.
    EXPECT_GT(left, 1u) << "stopped before the end";
    EXPECT_LT(left, 401u) << "some files were deleted";
    EXPECT_FALSE(CopyWND::InstanceOpen());
}

// Deleting a folder never reaches into another mount inside it: the mounted folder is named
// as an item that could not go and keeps all it holds, and the rest of the tree goes.
TEST(DeleteTest, AMountInsideTheTreeIsReportedAndKeepsWhatItHolds)
{
    if (!InChild()) return RunInChild({"unshare", "-m"});
    struct Row {
        const char* what;
        bool bind;   // a bind mount of a folder on the same file system, else a tmpfs
    } rows[] = {{"tmpfs", false}, {"bind mount of a folder outside", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TempDir dir;
        MakeDir(dir / "t");
        MakeDir(dir / "t/a");
        WriteFile(dir / "t/a/f", "a");
        MakeDir(dir / "t/a/mnt");
        MakeDir(dir / "outside");
        if (r.bind) {
            // A bind mount has the same device number as the tree around it, so comparing device
            // numbers alone would not notice this border, and the delete would reach the outside
            // folder.
            if (!BindMount(dir / "outside", dir / "t/a/mnt")) return SkipInChild("bind mount failed");
        } else if (!MountTmpfs(dir / "t/a/mnt", "size=1m")) {
            return SkipInChild("tmpfs mount failed");
        }
        MakeDir(dir / "t/a/mnt/inner");
        WriteFile(dir / "t/a/mnt/inner/keep", "keep");
        WriteFile(dir / "t/a/mnt/top", "top");
        Snapshot mounted = Snap(dir / "t/a/mnt");
        DialogRecorder dialogs;
        EXPECT_FALSE(FileCommands::DeleteItem(Item(dir / "t")));
        // The folders above the mount stay too, but the mount is the one item reported.
        ASSERT_EQ(dialogs.texts.size(), 1u);
        EXPECT_NE(dialogs.texts[0].find("'mnt'"), std::string::npos) << dialogs.All();
        EXPECT_EQ(Diff(mounted, Snap(dir / "t/a/mnt")), "");
        EXPECT_FALSE(Exists(dir / "t/a/f")) << "the rest of the tree still goes";
        EXPECT_TRUE(Exists(dir / "t/a"));
    }
}
