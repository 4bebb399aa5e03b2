// Drops on a folder pane over real folders, through the harness: what the keys choose, what
// each kind of target does with the dropped files, drops from other programs, and the
// folders told afterwards.
#include <gtest/gtest.h>

#include <QMimeData>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "fileview/DropTestSupport.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/pluginkit/FolderChangedNotificationMBS.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"

using fw::New;
using fw::Ref;
using testfs::TempDir;
using namespace droptest;

namespace {

// Fixes the keys the drop reads for one scope.
class KeysHeld {
public:
    explicit KeysHeld(Qt::KeyboardModifiers keys) { fw::SetModifiersForTesting(keys); }
    ~KeysHeld() { fw::SetModifiersForTesting(std::nullopt); }
};

// A pane window over `folder` that counts the view's drop events.
struct Pane {
    explicit Pane(const std::string& folder)
    {
        win = New<OwnerWindow>();
        win->Pane->ListFolderContents(New<fw::FolderItem>(folder));
        win->Pane->DropFile = [this](Ref<fw::FolderItem> item, int32_t row, Ref<fw::FolderItem> dest, int32_t) {
            dropped.push_back({item ? item->Name() : std::string(), row, dest ? dest->NativePath() : std::string()});
        };
        win->Pane->FileDroppingDone = [this] { ++done; };
    }
    // Drops the files on the row named `target` ("" for the empty space below the rows).
    int32_t DropOn(const std::string& target, const std::vector<std::string>& files)
    {
        auto [x, y] = target.empty() ? std::pair<int32_t, int32_t>{30, 280} : RowPoint(*win->Pane, Row(target));
        const int32_t action = fw::test::DropAt(*win, x, y, FileDrag(files), fw::kDragActionDefault);
        EXPECT_TRUE(DropEnded(*win->Pane));
        return action;
    }
    int32_t Row(const std::string& name) const { return IndexOf(*win->Pane, name); }

    struct Dropped {
        std::string name;
        int32_t row;
        std::string dest;
    };
    Ref<OwnerWindow> win;
    std::vector<Dropped> dropped;
    int done = 0;
};

bool IsLink(const std::string& path) { return S_ISLNK(testfs::LStat(path).st_mode); }

class DropTest : public ShellTest {};

// The keys table, into a folder of the same volume and, when `otherVolume`, of a tmpfs.
void CheckKeysTable(const std::string& root, bool otherVolume)
{
    struct Case {
        const char* name;
        Qt::KeyboardModifiers keys;
        int32_t action;
        bool sourceKept;
        bool link;
    } cases[] = {
        {"no key moves", Qt::NoModifier, fw::kDragActionMove, false, false},
        {"Ctrl copies", Qt::ControlModifier, fw::kDragActionCopy, true, false},
        {"Ctrl+Shift makes an alias", Qt::ControlModifier | Qt::ShiftModifier, fw::kDragActionLink, true, true},
        {"Shift moves", Qt::ShiftModifier, fw::kDragActionMove, false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (otherVolume ? " (other volume)" : ""));
        const std::string src = root + "/src" + std::to_string(n), pane = root + "/vol/pane" + std::to_string(n++);
        testfs::MakeDir(src);
        testfs::MakeDir(pane);
        testfs::MakeDir(pane + "/dest");
        testfs::WriteFile(src + "/doc.txt", "payload");
        Pane p(pane);
        KeysHeld keys(c.keys);
        EXPECT_EQ(p.DropOn("dest", {src + "/doc.txt"}), c.action);
        EXPECT_EQ(testfs::Exists(src + "/doc.txt"), c.sourceKept);
        ASSERT_EQ(p.dropped.size(), 1u);
        const std::string made = pane + "/dest/" + p.dropped[0].name;
        EXPECT_EQ(IsLink(made), c.link);
        EXPECT_EQ(testfs::ReadFile(made), "payload");
        EXPECT_EQ(p.dropped[0].row, p.Row("dest"));
        EXPECT_EQ(p.dropped[0].dest, pane + "/dest");
        EXPECT_EQ(p.done, 1);
        EXPECT_FALSE(p.win->Pane->NoUpdate);
        p.win->Close();
    }
}

TEST_F(DropTest, TheKeysChooseMoveCopyOrAliasAndTheDropsAction)
{
    TempDir t;
    t.Dir("vol");
    app->Dragged = "2/1,";
    CheckKeysTable(t.path(), false);
    EXPECT_EQ(app->Dragged, "");
}

TEST_F(DropTest, TheKeysTableHoldsAcrossVolumes)
{
    if (!testfs::InChild()) {
        TempDir t;
        t.Dir("vol");
        return testfs::RunInChild({"unshare", "-m"}, {{"DIR", t.path()}});
    }
    const std::string root = std::getenv("DIR");
    ASSERT_TRUE(testfs::MountTmpfs(root + "/vol"));
    CheckKeysTable(root, true);
}

// Each kind of target, from a fresh folder: pane/{dir/sub, doc.txt, tool.app and tool (executables),
// editor.desktop (a desktop entry), notes.app (a plain file),
// into (a link to dir/sub), todir (a link to dir), broken (a dangling link)} and the dragged
// files outside it.
TEST_F(DropTest, EachKindOfTargetTakesTheDropAsItShould)
{
    struct Case {
        const char* name;
        const char* target;
        std::vector<std::string> dragged;   // relative to the fixture
        const char* selected;               // selected in the pane before the drop
        const char* arrives;                // where the first dragged file must be after, "" none
        bool alert;
        bool launched;
    } cases[] = {
        {"a folder", "dir", {"out/a.txt"}, "", "pane/dir/a.txt", false, false},
        {"a document: its folder", "doc.txt", {"out/a.txt"}, "", "pane/a.txt", false, false},
        {"empty space: the pane's folder", "", {"out/a.txt"}, "", "pane/a.txt", false, false},
        {"an application opens the file", "tool.app", {"out/a.txt"}, "", "", false, true},
        {"a desktop entry opens the file", "editor.desktop", {"out/a.txt"}, "", "", false, true},
        {"an executable without extension opens the file", "tool", {"out/a.txt"}, "", "", false, true},
        {"a plain file named .app is a document", "notes.app", {"out/a.txt"}, "", "pane/a.txt", false, false},
        {"a folder onto itself", "dir", {"pane/dir"}, "", "", false, false},
        {"a folder below itself through a link", "into", {"pane/dir"}, "", "", false, false},
        {"a selected item", "dir", {"out/a.txt"}, "dir", "", false, false},
        {"a selected alias, though its folder is not", "into", {"out/a.txt"}, "into", "", false, false},
        {"an alias whose folder is selected", "todir", {"out/a.txt"}, "dir", "pane/dir/a.txt", false, false},
        {"a broken alias", "broken", {"out/a.txt"}, "", "", true, false},
        {"the pane's own folder gone", "", {"out/a.txt"}, "", "", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir t;
        t.Dir("out");
        t.File("out/a.txt", "a");
        t.Dir("pane");
        t.Dir("pane/dir");
        t.Dir("pane/dir/sub");
        t.File("pane/doc.txt", "doc");
        t.File("pane/tool.app", "#!/bin/sh\n", 0755);
        t.File("pane/tool", "#!/bin/sh\n", 0755);
        t.File("pane/editor.desktop", "[Desktop Entry]\nType=Application\nExec=true %f\n");
        t.File("pane/notes.app", "notes");
        t.Link(t / "pane/dir/sub", "pane/into");
        t.Link(t / "pane/dir", "pane/todir");
        t.Link(t / "nowhere", "pane/broken");
        std::vector<std::vector<std::string>> launches;
        fw::SetLaunchHandler([&](const std::vector<std::string>& argv) {
            launches.push_back(argv);
            return 0;
        });
        testfs::DialogRecorder alerts;
        Pane p(t / "pane");
        if (*c.selected) p.win->Pane->Selected(p.Row(c.selected), true);
        std::vector<std::string> dragged;
        for (const auto& d : c.dragged) dragged.push_back(t / d);
        // The drag rests on the target, then "gone" goes, then the drop.
        auto drag = FileDrag(dragged);
        auto [x, y] = *c.target ? RowPoint(*p.win->Pane, p.Row(c.target)) : std::pair<int32_t, int32_t>{30, 280};
        ASSERT_TRUE(fw::test::DragOverAt(*p.win, x, y, drag));
        if (c.alert && !*c.target) {
            ASSERT_EQ(testfs::RunProgram({"rm", "-r", t / "pane"}), 0);
        }
        const testfs::Snapshot before = testfs::Snap(t.path());
        fw::test::DropAt(*p.win, x, y, drag);
        EXPECT_TRUE(DropEnded(*p.win->Pane));
        fw::SetLaunchHandler(nullptr);

        if (*c.arrives) {
            EXPECT_TRUE(testfs::Exists(t / c.arrives));
            EXPECT_FALSE(testfs::Exists(dragged[0]));
        } else {
            EXPECT_EQ(testfs::Diff(before, testfs::Snap(t.path())), "");
            EXPECT_TRUE(p.dropped.empty());
        }
        EXPECT_EQ(alerts.All().find("Destination folder not found") != std::string::npos, c.alert) << alerts.All();
        if (c.launched) {
            ASSERT_EQ(launches.size(), 1u);
            const std::string app = t / (std::string("pane/") + c.target);
            const std::vector<std::string> viaDesktopEntry{"gio", "launch", app, dragged[0]};
            const std::vector<std::string> direct{app, dragged[0]};
            EXPECT_EQ(launches[0], app.ends_with(".desktop") ? viaDesktopEntry : direct);
            EXPECT_EQ(p.done, 1);
        } else {
            EXPECT_TRUE(launches.empty());
        }
        EXPECT_FALSE(p.win->Pane->NoUpdate);
        p.win->Close();
    }
}

// A drop from another program: each file:// entry reaches exactly its own file, whatever
// bytes its name holds; other hosts and schemes are ignored, a vanished entry is skipped.
TEST_F(DropTest, ADropFromAnotherProgramTakesExactlyItsLocalFiles)
{
    TempDir t;
    t.Dir("out");
    t.Dir("pane");
    const std::string odd = "caf\xE9 \"q\" $(touch pwned)\nx";
    t.File("out/" + odd, "odd");
    t.File("out/plain.txt", "plain");
    const auto uri = [](const std::string& path) {
        return "file://" + QByteArray(path.data(), static_cast<qsizetype>(path.size())).toPercentEncoding("/");
    };
    QMimeData mime;
    mime.setData("text/uri-list", uri(t / "out/vanished.txt") + "\r\n" + uri(t / ("out/" + odd)) + "\r\n" +
                                      "http://example.com/plain.txt\r\n" + "file://otherhost" +
                                      QByteArray((t / "out/plain.txt").c_str()) + "\r\n" + uri(t / "out/plain.txt") +
                                      "\r\n");
    Ref<fw::DragItem> drag = fw::DragItem::FromMimeData(mime);
    Pane p(t / "pane");
    KeysHeld copy(Qt::ControlModifier);
    EXPECT_EQ(fw::test::DropAt(*p.win, 30, 280, drag, fw::kDragActionDefault), fw::kDragActionCopy);
    ASSERT_TRUE(DropEnded(*p.win->Pane));
    EXPECT_EQ(t.Read("pane/" + odd), "odd");
    EXPECT_EQ(t.Read("pane/plain.txt"), "plain");
    EXPECT_EQ(p.dropped.size(), 2u);
    EXPECT_FALSE(testfs::Exists(t / "pane/pwned"));
    EXPECT_FALSE(testfs::Exists("pwned"));
}

// Each source folder hears of the drop, not only the last one's. A copy changes nothing in
// the sources on disk, so only the program's own notice reaches their watchers.
TEST_F(DropTest, EverySourceFolderIsToldOnceThenTheDestination)
{
    TempDir t;
    for (const char* d : {"one", "two", "pane", "pane/dest"}) t.Dir(d);
    t.File("one/a.txt", "a");
    t.File("one/b.txt", "b");
    t.File("two/c.txt", "c");
    std::map<std::string, int> heard;
    std::vector<std::unique_ptr<pluginkit::FolderChangedNotificationMBS>> watches;
    for (const char* d : {"one", "two", "pane/dest"}) {
        auto w = std::make_unique<pluginkit::FolderChangedNotificationMBS>();
        ASSERT_TRUE(w->Subscribe(t.Item(d)));
        w->DirectoryChanged = [&heard, d](int32_t, int32_t) { ++heard[d]; };
        watches.push_back(std::move(w));
    }
    Pane p(t / "pane");
    KeysHeld copy(Qt::ControlModifier);
    p.DropOn("dest", {t / "one/a.txt", t / "two/c.txt", t / "one/b.txt"});
    EXPECT_EQ(p.dropped.size(), 3u);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return heard.size() == 3; }, 3000));
    testsupport::RunEventsFor(300);
    EXPECT_EQ(heard["one"], 1);
    EXPECT_EQ(heard["two"], 1);
    EXPECT_GE(heard["pane/dest"], 1);
}

// A destination that refuses the files: the file command reports it, the sources stay, the
// view draws again and hears that the drop is done.
TEST_F(DropTest, AFailingItemLeavesTheSourceAndTheViewDrawing)
{
    if (!testfs::InChild()) {
        TempDir t;
        t.Dir("vol");
        return testfs::RunInChild({"unshare", "-m"}, {{"DIR", t.path()}});
    }
    const std::string root = std::getenv("DIR");
    testfs::MakeDir(root + "/out");
    testfs::WriteFile(root + "/out/a.txt", "a");
    testfs::WriteFile(root + "/out/b.txt", "b");
    ASSERT_TRUE(testfs::MountTmpfs(root + "/vol"));
    testfs::MakeDir(root + "/vol/pane");
    testfs::MakeDir(root + "/vol/pane/dest");
    ASSERT_TRUE(testfs::RemountReadOnly(root + "/vol"));
    testfs::DialogRecorder alerts;
    Pane p(root + "/vol/pane");
    p.DropOn("dest", {root + "/out/a.txt", root + "/out/b.txt"});
    EXPECT_EQ(testfs::ReadFile(root + "/out/a.txt"), "a");
    EXPECT_EQ(testfs::ReadFile(root + "/out/b.txt"), "b");
    EXPECT_TRUE(p.dropped.empty());
    EXPECT_FALSE(alerts.texts.empty());
    EXPECT_EQ(p.done, 1);
    EXPECT_FALSE(p.win->Pane->NoUpdate);
}

// A drop that comes while an operation holds the input (a copy begun while the drag rested) is
// refused, and the view still hears the drag end: the folder it rested on shows it no more, and
// nothing moves.
TEST_F(DropTest, ADropRefusedWhileAnOperationRunsLeavesNoFolderShowingTheDrag)
{
    TempDir t;
    t.Dir("out");
    t.File("out/a.txt", "a");
    t.Dir("pane");
    t.Dir("pane/dir");
    Pane p(t / "pane");
    const auto [x, y] = RowPoint(*p.win->Pane, p.Row("dir"));
    fw::test::DragSession drag(*p.win, FileDrag({t / "out/a.txt"}), fw::kDragActionDefault);
    ASSERT_TRUE(drag.MoveTo(x, y));
    const auto row = p.win->Pane->Item(p.Row("dir"));
    ASSERT_TRUE(row->DropTarget);
    {
        fw::OperationInputHold operation([] {});
        EXPECT_EQ(drag.Drop(), fw::kDragActionDefault);
    }
    EXPECT_FALSE(row->DropTarget) << "the folder still shows the drag resting on it";
    EXPECT_TRUE(DropEnded(*p.win->Pane));
    EXPECT_TRUE(testfs::Exists(t / "out/a.txt"));
    EXPECT_FALSE(testfs::Exists(t / "pane/dir/a.txt"));
    p.win->Close();
}

}   // namespace
