#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMainWindow>
#include <QKeyEvent>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include "fs/CopyWND.h"
#include "fs/FileCommandsCopy.h"
#include "fs/FileCommandsMove.h"
#include "platform/fw/fsys/Paths.h"
#include "support/FileFixture.h"

using namespace testfs;

namespace {

fw::Ref<fw::FolderItem> Item(const std::string& path) { return fw::FolderItem::FromPath(path); }

enum class Op { Copy, Move };
const char* Name(Op op) { return op == Op::Copy ? "copy" : "move"; }

bool CopyOrMove(Op op, const std::string& item, const std::string& into, fw::Ref<fw::FolderItem>& result)
{
    return op == Op::Copy ? FileCommands::CopyFolder(Item(item), Item(into), result)
                          : FileCommands::FSCatMove(Item(item), Item(into), result);
}

bool ValidUtf8(const std::string& s)
{
    QByteArray b(s.data(), static_cast<qsizetype>(s.size()));
    return QString::fromUtf8(b).toUtf8() == b;
}

}   // namespace

TEST(CopyTest, DuplicatesGetTheFirstFreeCopyName)
{
    TempDir dir;
    DialogRecorder dialogs;
    const std::string longBase = [] {
        std::string s;
        for (int i = 0; i < 125; ++i) s += "\xc3\xa9";   // 250 bytes of "é"
        return s;
    }();
    struct Row {
        std::string name;
        bool folder;
        std::vector<std::string> expected;   // names of the first, second... duplicate
    } rows[] = {
        {"Report.txt", false, {"Report copy 1.txt", "Report copy 2.txt"}},
        {"Photos", true, {"Photos copy 1", "Photos copy 2"}},
        {"notes.txt.txt", false, {"notes copy 1.txt"}},
        {"archive.backupfile", false, {"archive.backupfile copy 1"}},
    };
    for (auto& r : rows) {
        if (r.folder) MakeDir(dir / r.name);
        else WriteFile(dir / r.name, "body of " + r.name);
        for (auto& want : r.expected) {
            fw::Ref<fw::FolderItem> result;
            ASSERT_TRUE(FileCommands::CopyFolder(Item(dir / r.name), Item(dir.path()), result)) << dialogs.All();
            ASSERT_TRUE(result);
            EXPECT_EQ(result->Name(), want);
            if (!r.folder) {
                EXPECT_EQ(ReadFile(dir / want), "body of " + r.name);
            }
        }
    }
    // A long UTF-8 name still gives a name of at most 255 bytes, cut between characters.
    WriteFile(dir / (longBase.substr(0, 246) + ".txt"), "long");
    fw::Ref<fw::FolderItem> result;
    ASSERT_TRUE(FileCommands::CopyFolder(Item(dir / (longBase.substr(0, 246) + ".txt")), Item(dir.path()), result));
    std::string name = result->Name();
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(ValidUtf8(name));
    EXPECT_EQ(name.substr(name.size() - 11), " copy 1.txt");
    EXPECT_EQ(ReadFile(dir / name), "long");
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.All();
}

TEST(CopyTest, WhenAllThousandNamesAreTakenNothingIsWritten)
{
    TempDir dir;
    WriteFile(dir / "x", "x");
    for (int i = 1; i <= 1000; ++i) WriteFile(dir / ("x copy " + std::to_string(i)), "");
    Snapshot before = Snap(dir.path());
    DialogRecorder dialogs;
    fw::Ref<fw::FolderItem> result = Item("/keep");
    EXPECT_FALSE(FileCommands::CopyFolder(Item(dir / "x"), Item(dir.path()), result));
    EXPECT_EQ(result->NativePath(), "/keep") << "result keeps the caller's value";
    EXPECT_EQ(Diff(before, Snap(dir.path())), "");
    EXPECT_EQ(dialogs.texts.size(), 1u) << "the user is told";
}

// A folder of odd entries arrives on another volume byte for byte, hard links still one file;
// a copy leaves the source as it was, a move removes it only after it arrived.
TEST(CopyAndMoveTest, AFolderArrivesByteForByteOnAnotherVolume)
{
    if (!InChild()) return RunInChild({"unshare", "-m"});
    for (Op op : {Op::Copy, Op::Move}) {
        SCOPED_TRACE(Name(op));
        TempDir a, b;
        if (!MountTmpfs(a.path()) || !MountTmpfs(b.path())) return SkipInChild("tmpfs mount failed");
        BuildOddTree(a / "t");
        Snapshot before = Snap(a / "t");
        DialogRecorder dialogs;
        fw::Ref<fw::FolderItem> result;
        ::alarm(60);   // a FIFO opened by mistake would block forever
        ASSERT_TRUE(CopyOrMove(op, a / "t", b.path(), result)) << dialogs.All();
        ::alarm(0);
        EXPECT_EQ(result->NativePath(), b / "t");
        Snapshot after = Snap(b / "t");
        EXPECT_EQ(Diff(before, after), "");
        EXPECT_EQ(after["h1"].inode, after["h2"].inode) << "hard links stay one file";
        if (op == Op::Copy) EXPECT_EQ(Diff(before, Snap(a / "t")), "");
        else EXPECT_FALSE(Exists(a / "t"));
        EXPECT_FALSE(CopyWND::InstanceOpen()) << "the progress window is closed";
    }
}

TEST(CopyAndMoveTest, IntoItselfOrADescendantIsRefusedAndChangesNothing)
{
    TempDir dir;
    MakeDir(dir / "d");
    MakeDir(dir / "d/sub");
    WriteFile(dir / "d/sub/f", "f");
    MakeLink(dir / "d", dir / "link");
    Snapshot before = Snap(dir.path());
    for (Op op : {Op::Copy, Op::Move}) {
        for (std::string into : {dir / "d", dir / "d/sub", dir / "link/sub"}) {
            SCOPED_TRACE(std::string(Name(op)) + " into " + into);
            DialogRecorder dialogs;
            fw::Ref<fw::FolderItem> result;
            EXPECT_FALSE(CopyOrMove(op, dir / "d", into, result));
            EXPECT_FALSE(result);
            EXPECT_EQ(dialogs.texts.size(), 1u) << dialogs.All();
        }
    }
    EXPECT_EQ(Diff(before, Snap(dir.path())), "");
}

TEST(CopyTest, AnUnreadableFileIsReportedTheRestCopiedAndTheResultFalse)
{
    if (!InChild()) return RunInChild({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    if (::geteuid() == 0) return SkipInChild("still root");
    TempDir src, dst;
    MakeDir(src / "t");
    WriteFile(src / "t/a", "a");
    WriteFile(src / "t/secret", "s", 0000);
    WriteFile(src / "t/z", "z");
    DialogRecorder dialogs;
    fw::Ref<fw::FolderItem> result;
    EXPECT_FALSE(FileCommands::CopyFolder(Item(src / "t"), Item(dst.path()), result));
    EXPECT_FALSE(result);
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_NE(dialogs.texts[0].find(src / "t/secret"), std::string::npos) << dialogs.All();
    EXPECT_EQ(ReadFile(dst / "t/a"), "a");
    EXPECT_EQ(ReadFile(dst / "t/z"), "z");
    EXPECT_FALSE(Exists(dst / "t/secret"));
}

// A folder that does not fit: the disk-full status is named and the source stays whole. A
// copy keeps the file that fit (whole, never partial); a move leaves nothing on the
// destination. A single file that does not fit leaves nothing either way.
TEST(CopyAndMoveTest, ADiskFullMidwayIsReportedAndTheSourceStaysIntact)
{
    if (!InChild()) return RunInChild({"unshare", "-m"});
    for (Op op : {Op::Copy, Op::Move}) {
        SCOPED_TRACE(Name(op));
        TempDir a, b;
        if (!MountTmpfs(a.path()) || !MountTmpfs(b.path(), "size=1m")) return SkipInChild("tmpfs mount failed");
        MakeDir(a / "t");
        WriteFile(a / "t/a", RandomBytes(600 << 10, 1));
        WriteFile(a / "t/b", RandomBytes(600 << 10, 2));
        WriteFile(a / "single", RandomBytes(2 << 20, 3));
        Snapshot before = Snap(a.path());
        DialogRecorder dialogs;
        fw::Ref<fw::FolderItem> result = Item("/unchanged");
        EXPECT_FALSE(CopyOrMove(op, a / "t", b.path(), result));
        if (op == Op::Move) {
            EXPECT_FALSE(result);
        }
        ASSERT_EQ(dialogs.texts.size(), 1u);
        EXPECT_NE(dialogs.texts[0].find("Not enough free space"), std::string::npos)
            << "the disk-full status is named: " << dialogs.All();
        for (const char* n : {"a", "b"})
            if (Exists(b / "t/" + n)) {
                EXPECT_EQ(ReadFile(b / "t/" + n), ReadFile(a / "t/" + n));
            }
        const int arrived =
            CountContent({b.path()}, ReadFile(a / "t/a")) + CountContent({b.path()}, ReadFile(a / "t/b"));
        EXPECT_EQ(arrived, op == Op::Copy ? 1 : 0);
        if (op == Op::Move) {
            EXPECT_EQ(Snap(b.path()).size(), 1u) << "nothing left on the destination";
        }

        EXPECT_FALSE(CopyOrMove(op, a / "single", b.path(), result));
        EXPECT_FALSE(Exists(b / "single"));
        EXPECT_EQ(Diff(before, Snap(a.path())), "");
    }
}

TEST(CopyTest, StopKeysEndTheCopyLeavingOnlyWholeFiles)
{
    if (!InChild())
        return RunInChild({"strace", "-f", "-o", "/dev/null", "-e", "trace=copy_file_range", "-e",
                           "inject=copy_file_range:delay_exit=20000"});
    TempDir src, dst;
    MakeDir(src / "t");
    for (int i = 0; i < 40; ++i) WriteFile(src / ("t/f" + std::to_string(i)), RandomBytes(64 << 10, i));
    Snapshot before = Snap(src / "t");
    // Ctrl+. once the bar shows the first copied file.
    QTimer poke;
    bool sent = false;
    QObject::connect(&poke, &QTimer::timeout, [&] {
        if (sent || !CopyWND::InstanceOpen() || CopyWND::Instance()->bar()->Value() < 1) return;
        sent = true;
        QCoreApplication::postEvent(qApp, new QKeyEvent(QEvent::KeyPress, Qt::Key_Period, Qt::ControlModifier, "."));
    });
    poke.start(1);
    DialogRecorder dialogs;
    fw::Ref<fw::FolderItem> result;
    EXPECT_TRUE(FileCommands::CopyFolder(Item(src / "t"), Item(dst.path()), result))
        << "a stopped file phase keeps its copy";
    EXPECT_TRUE(sent);
    Snapshot copy = Snap(dst / "t");
    EXPECT_GT(copy.size(), 1u);
    EXPECT_LT(copy.size(), before.size()) << "the copy stopped early";
    for (auto& [rel, node] : copy)
        if (!rel.empty()) {
            EXPECT_EQ(node.content, before[rel].content) << rel;
        }
    EXPECT_EQ(Diff(before, Snap(src / "t")), "");
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.All();
}

// A single large file (four chunks, each slowed down): while it is copied the window names it,
// not "Preparing to copy...", and its bar stands part way, moved by the bytes copied.
TEST(CopyTest, OneLargeFileShowsItsNameAndItsBytesOnTheBar)
{
    if (!InChild())
        return RunInChild({"strace", "-f", "-o", "/dev/null", "-e", "trace=copy_file_range", "-e",
                           "inject=copy_file_range:delay_exit=300000"},
                          {}, false);
    TempDir src, dst;
    // Six whole chunks and a bit: the close, taken once the first is in, has the other five
    // delays to land in even on a loaded machine.
    const int64_t size = (int64_t(6) << 25) + 4096;
    ASSERT_EQ(RunProgram({"truncate", "-s", std::to_string(size), src / "big.bin"}), 0);
    struct Seen {
        std::string line;
        int32_t value, maximum;
    };
    std::vector<Seen> seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!CopyWND::InstanceOpen()) return;
        auto w = CopyWND::Instance();
        Seen now{w->s2()->Text(), w->bar()->Value(), w->bar()->Maximum()};
        if (seen.empty() || seen.back().line != now.line || seen.back().value != now.value) seen.push_back(now);
    });
    watch.start(0);
    DialogRecorder dialogs;
    fw::Ref<fw::FolderItem> result;
    ASSERT_TRUE(FileCommands::CopyFolder(Item(src / "big.bin"), Item(dst.path()), result));
    watch.stop();
    EXPECT_EQ(LStat(dst / "big.bin").st_size, size);
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.All();

    const std::string copying = "Copying big.bin to " + fw::fsys::DisplayText(fw::fsys::BaseName(dst.path()));
    bool partWay = false;
    std::string all;
    for (const Seen& s : seen) {
        all += s.line + " " + std::to_string(s.value) + "/" + std::to_string(s.maximum) + "\n";
        if (s.line == copying && s.value > 0 && s.value < s.maximum) partWay = true;
    }
    EXPECT_TRUE(partWay) << all;
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().line, copying) << all;
}

// Closing the progress window while a large file is copied stops the copy as a stop key does:
// the partly copied file is removed, the source stays as it was, and nothing is reported.
TEST(CopyTest, ClosingTheWindowStopsTheCopy)
{
    if (!InChild())
        return RunInChild({"strace", "-f", "-o", "/dev/null", "-e", "trace=copy_file_range", "-e",
                           "inject=copy_file_range:delay_exit=300000"},
                          {}, false);
    TempDir src, dst;
    // Six whole chunks and a bit: the close, taken once the first is in, has the other five
    // delays to land in even on a loaded machine.
    const int64_t size = (int64_t(6) << 25) + 4096;
    ASSERT_EQ(RunProgram({"truncate", "-s", std::to_string(size), src / "big.bin"}), 0);
    const Snapshot before = Snap(src.path());
    // The close box, once the bar stands part way: bytes are copied and more are to come.
    QTimer watch;
    bool closed = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (closed || !CopyWND::InstanceOpen()) return;
        auto w = CopyWND::Instance();
        if (w->bar()->Value() <= 0 || w->bar()->Value() >= w->bar()->Maximum()) return;
        closed = true;
        QCloseEvent close;
        QCoreApplication::sendEvent(w->host(), &close);
    });
    watch.start(0);
    DialogRecorder dialogs;
    fw::Ref<fw::FolderItem> result;
    EXPECT_FALSE(FileCommands::CopyFolder(Item(src / "big.bin"), Item(dst.path()), result));
    watch.stop();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(CopyWND::InstanceOpen());
    EXPECT_EQ(Snap(dst.path()).size(), 1u) << "no partial copy: " << Diff(Snapshot{}, Snap(dst.path()));
    EXPECT_EQ(Diff(before, Snap(src.path())), "");
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.All();
}

TEST(CopyTest, EscDuringTheWalkCopiesNothing)
{
    TempDir src, dst;
    MakeDir(src / "t");
    WriteFile(src / "t/f", "f");
    QCoreApplication::postEvent(qApp, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    DialogRecorder dialogs;
    fw::Ref<fw::FolderItem> result;
    EXPECT_FALSE(FileCommands::CopyFolder(Item(src / "t"), Item(dst.path()), result));
    EXPECT_EQ(Snap(dst.path()).size(), 1u);
    EXPECT_FALSE(CopyWND::InstanceOpen());
}
