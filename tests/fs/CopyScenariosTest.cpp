#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

#include <atomic>

#include <sys/stat.h>
#include <unistd.h>

#include "fs/FileCommandsCopy.h"
#include "fs/FileCommandsMove.h"
#include "platform/finder/FileOps.h"
#include "platform/finder/Operation.h"
#include "support/FileFixture.h"

using namespace testfs;

namespace {
fw::Ref<fw::FolderItem> Item(const std::string& path) { return fw::FolderItem::FromPath(path); }
constexpr int32_t kReplace = 3;
}   // namespace

// A link moved onto its own folder, a file moved onto its own hard link: refused, nothing changed.
// A file moved over a link to itself: the link is replaced and the bytes survive exactly once.
TEST(CopyScenariosTest, MovingOntoItselfThroughLinksLosesNothing)
{
    TempDir dir;
    MakeDir(dir / "a");
    MakeDir(dir / "b");
    WriteFile(dir / "a/f", "payload");
    MakeLink("f", dir / "a/s");
    ASSERT_EQ(::link((dir / "a/f").c_str(), (dir / "b/f").c_str()), 0);
    Snapshot before = Snap(dir.path());
    DialogRecorder dialogs(kReplace);
    fw::Ref<fw::FolderItem> result = Item("/unchanged");
    EXPECT_FALSE(FileCommands::FSCatMove(Item(dir / "a/s"), Item(dir / "a"), result)) << "link onto itself";
    EXPECT_FALSE(result);
    result = Item("/unchanged");
    EXPECT_FALSE(FileCommands::FSCatMove(Item(dir / "a/f"), Item(dir / "b"), result)) << "file onto its hard link";
    EXPECT_FALSE(result);
    EXPECT_EQ(Diff(before, Snap(dir.path())), "");

    // b/f becomes a link to a/f; moving a/f over it must not delete the data through the link.
    ASSERT_EQ(::unlink((dir / "b/f").c_str()), 0);
    MakeLink(dir / "a/f", dir / "b/f");
    DialogRecorder replace(kReplace);
    result = nullptr;
    bool moved = FileCommands::FSCatMove(Item(dir / "a/f"), Item(dir / "b"), result);
    Snapshot after = Snap(dir.path());
    EXPECT_EQ(CountContent({dir.path()}, "payload"), 1) << replace.All();
    if (moved) {
        EXPECT_EQ(after["b/f"].type, 'f');
        EXPECT_EQ(after["b/f"].content, "payload");
        EXPECT_FALSE(Exists(dir / "a/f"));
    } else {
        EXPECT_EQ(after["a/f"].content, "payload");
        EXPECT_EQ(after["b/f"].type, 'l');
    }
}

// Nothing is ever written through a destination link: a copy beside a dangling link makes
// nothing at the link's target; a cross-volume move over a link replaces the link only.
TEST(CopyScenariosTest, DestinationLinksAreNeverWrittenThrough)
{
    if (!InChild()) return RunInChild({"unshare", "-m"});
    TempDir a, b;
    if (!MountTmpfs(a.path()) || !MountTmpfs(b.path())) return SkipInChild("tmpfs mount failed");
    WriteFile(a / "f", "local");
    MakeDir(b / "d");
    MakeLink(b / "d/no-such", b / "d/f");
    DialogRecorder dialogs(kReplace);
    fw::Ref<fw::FolderItem> result;
    EXPECT_TRUE(FileCommands::CopyFolder(Item(a / "f"), Item(b / "d"), result)) << dialogs.All();
    EXPECT_FALSE(Exists(b / "d/no-such")) << "written through the dangling link";
    EXPECT_EQ(Snap(b / "d")["f"].type, 'l');
    ASSERT_TRUE(result);
    EXPECT_NE(result->NativePath(), b / "d/f");
    EXPECT_EQ(ReadFile(result->NativePath()), "local");

    WriteFile(b / "x", "remote");
    MakeLink(b / "x", b / "f");
    result = nullptr;
    EXPECT_TRUE(FileCommands::FSCatMove(Item(a / "f"), Item(b.path()), result)) << dialogs.All();
    Snapshot after = Snap(b.path());
    EXPECT_EQ(after["f"].type, 'f') << "the link became the moved file";
    EXPECT_EQ(after["f"].content, "local");
    EXPECT_EQ(ReadFile(b / "x"), "remote");
    EXPECT_FALSE(Exists(a / "f"));
}

// An immutable empty folder is reported; every other entry is still deleted; the answer is False.
TEST(CopyScenariosTest, AnImmutableEmptyFolderIsReportedAndTheRestDeleted)
{
    if (!InChild()) return RunInChild({"unshare", "-m"});
    TempDir dir;
    if (!MountTmpfs(dir.path(), "size=4m")) return SkipInChild("tmpfs mount failed");
    MakeDir(dir / "t");
    WriteFile(dir / "t/x", "x");
    WriteFile(dir / "t/y", "y");
    MakeDir(dir / "t/E");
    WriteFile(dir / "t/z", "z");
    if (RunProgram({"chattr", "+i", dir / "t/E"}) != 0) return SkipInChild("chattr +i not supported");
    DialogRecorder dialogs;
    EXPECT_FALSE(FileCommands::DeleteItem(Item(dir / "t")));
    ASSERT_EQ(dialogs.texts.size(), 1u) << dialogs.All();
    EXPECT_NE(dialogs.texts[0].find("'E'"), std::string::npos) << dialogs.All();
    for (const char* n : {"x", "y", "z"}) EXPECT_FALSE(Exists(dir / "t/" + n)) << n;
    EXPECT_TRUE(Exists(dir / "t/E"));
    RunProgram({"chattr", "-i", dir / "t/E"});
}

// A cross-volume move stopped at its first copied bytes leaves no partial destination and,
// when it was replacing, the old destination byte-identical.
TEST(CopyScenariosTest, AMoveStoppedAtFirstProgressLeavesTheDestinationAsItWas)
{
    if (!InChild()) return RunInChild({"unshare", "-m"});
    for (bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "replacing" : "new name");
        TempDir a, b;
        if (!MountTmpfs(a.path(), "size=128m") || !MountTmpfs(b.path(), "size=128m"))
            return SkipInChild("tmpfs mount failed");
        // Larger than one copy chunk, so a stop between chunks is possible.
        WriteFile(a / "big", std::string(40 << 20, 'q') + RandomBytes(4096, overwrite ? 4 : 6));
        if (overwrite) WriteFile(b / "big", RandomBytes(300 << 10, 5));
        Snapshot beforeA = Snap(a.path()), beforeB = Snap(b.path());
        // The copy waits after its first chunk until the stop is in, however fast it would go.
        std::atomic<bool> held{false}, released{false};
        finder::SetChunkCopiedHookForTesting([&] {
            if (!held.exchange(true)) released.wait(false);
        });
        // Esc once the copy waits with bytes on the destination; the copy goes on once the
        // operation has taken the stop.
        QTimer poke;
        bool sent = false, partial = false;
        QObject::connect(&poke, &QTimer::timeout, [&] {
            if (!held || released) return;
            if (!sent) {
                for (auto& [rel, node] : Snap(b.path()))
                    partial = partial || (node.type == 'f' && node.size > 0 && !(overwrite && rel == "big"));
                sent = true;
                QCoreApplication::postEvent(qApp, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
                return;
            }
            if (const auto* op = finder::Operation::Current(); op && op->StopFlag()->load()) {
                released = true;
                released.notify_all();
            }
        });
        poke.start(2);
        DialogRecorder dialogs(kReplace);
        fw::Ref<fw::FolderItem> result = Item("/unchanged");
        ::alarm(60);
        EXPECT_FALSE(FileCommands::FSCatMove(Item(a / "big"), Item(b.path()), result));
        ::alarm(0);
        poke.stop();
        finder::SetChunkCopiedHookForTesting(nullptr);
        EXPECT_TRUE(released) << "the copy was stopped at its first chunk";
        EXPECT_TRUE(partial) << "the copy had bytes on the destination then";
        EXPECT_FALSE(result);
        EXPECT_EQ(Diff(beforeA, Snap(a.path())), "");
        EXPECT_EQ(Diff(beforeB, Snap(b.path())), "") << "no partial or temporary file left";
        EXPECT_EQ(dialogs.texts.size(), overwrite ? 1u : 0u) << dialogs.All();
    }
}

// Two items moved one after the other onto a volume with room for one: the first arrives, the
// second stays whole at its source with nothing partial left on the destination.
TEST(CopyScenariosTest, TheItemThatDoesNotFitStaysAtItsSource)
{
    if (!InChild()) return RunInChild({"unshare", "-m"});
    TempDir a, b;
    if (!MountTmpfs(a.path()) || !MountTmpfs(b.path(), "size=1m")) return SkipInChild("tmpfs mount failed");
    const std::string bytesA = RandomBytes(600 << 10, 1), bytesB = RandomBytes(600 << 10, 2);
    WriteFile(a / "a", bytesA);
    WriteFile(a / "b", bytesB);
    DialogRecorder dialogs;
    fw::Ref<fw::FolderItem> result;
    EXPECT_TRUE(FileCommands::FSCatMove(Item(a / "a"), Item(b.path()), result)) << dialogs.All();
    EXPECT_FALSE(FileCommands::FSCatMove(Item(a / "b"), Item(b.path()), result));
    EXPECT_FALSE(result);
    EXPECT_EQ(ReadFile(b / "a"), bytesA);
    EXPECT_FALSE(Exists(a / "a"));
    EXPECT_EQ(ReadFile(a / "b"), bytesB);
    Snapshot rest = Snap(b.path());
    EXPECT_EQ(rest.size(), 2u) << "only 'a' on the destination: " << Diff(rest, Snapshot{});
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_NE(dialogs.texts[0].find("Not enough free space"), std::string::npos) << dialogs.All();
}
