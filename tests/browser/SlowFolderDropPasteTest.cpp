// Pasting into a folder and dragging files over and onto it read it only on workers: with every
// status read of the folder held on the disk (a network mount that stopped answering), Ctrl+V
// into it (shown in the pane, or selected in the tree), a drag moving over its row and a drop on
// the row keep the window painting and taking keys, the window's thread never reads it, and
// once the disk answers the files are where the command put them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BrowserWorld.h"
#include "ViewRows.h"
#include "SlowFolderWindow.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/Keyboard.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/ReadsDone.h"
#include "support/StatWatch.h"
#include "support/TestHarness.h"

namespace {

class SlowFolderDropPasteTest : public BrowserWorld {
protected:
    void TearDown() override
    {
        fw::SetModifiersForTesting(std::nullopt);
        MGlobals::ToPaste.Clear();
        BrowserWorld::TearDown();
    }
};

// P holds the folder `slow` and the folder `src` with the file and the folder moved or copied,
// f.txt and sub (holding f.txt too).
struct World {
    std::string p, slow, file;
};

struct Case {
    const char* what;
    std::string shown;   // below P: the folder the window shows
    bool cut;            // the clipboard holds f.txt cut, else copied
    std::function<void(TrovexWND&, const World&)> act;
    bool readsOnWorker;                   // the act reads `slow` (on a worker)
    bool copied, moved;                   // f.txt (sub when `folder`) ends up in slow, and is gone from src
    std::vector<std::string> paneAfter;   // "" any
    bool folder = false;                  // a drag takes sub, else f.txt
    bool openInTree = false;              // slow's tree row is open before the act
    std::string treeAfter = {};           // the tree's rows after, as TreeRows tells them; "" any
};

fw::Ref<fw::DragItem> FileDrag(const std::string& path)
{
    auto drag = fw::New<fw::DragItem>(0, 0, 10, 10);
    drag->FolderItem = fw::FolderItem::FromPath(path);
    return drag;
}

// Moves a drag of `dragged` over the row of `slow` in the pane or, `inTree`, in the folder tree,
// in several steps along it, and drops it there when `drop`.
void DragOverSlow(TrovexWND& w, const World& world, bool inTree, bool drop, const std::string& dragged = {})
{
    DragCanvas& view = inTree ? static_cast<DragCanvas&>(*w.List1()) : *w.CanvFileList();
    const auto row = view.Item(inTree ? TreeRowOf(*w.List1(), world.slow) : PaneIndexOf(*w.CanvFileList(), "slow"));
    ASSERT_TRUE(row);
    fw::test::DragSession drag(w, FileDrag(dragged.empty() ? world.file : dragged), fw::kDragActionDefault);
    for (int32_t dx : {0, 4, 8, 12, 16})
        EXPECT_TRUE(drag.MoveTo(view.Left + row->x - view.ScrollPositionX + 30 + dx,
                                view.Top + row->y - view.ScrollPositionY + row->Height / 2));
    EXPECT_TRUE(row->DropTarget);
    if (drop) EXPECT_NE(drag.Drop(), fw::kDragActionDefault);
    else drag.Leave();
}

bool Below(const std::string& path, const std::string& folder)
{
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

}   // namespace

TEST_F(SlowFolderDropPasteTest, ASlowFolderIsPastedAndDroppedIntoOnlyFromWorkers)
{
    // Ctrl+V reaches the focused view's Paste; the menu pass before it is the menus' own to test.
    const auto ctrlV = [](DragCanvas& view) { EXPECT_TRUE(view.RunMenuHandler("EditPaste", 0)); };
    const Case cases[] = {
        {"Ctrl+V with the folder shown",
         "slow",
         false,
         [&](TrovexWND& w, const World&) {
             w.CanvFileList()->SetFocus();
             ctrlV(*w.CanvFileList());
         },
         true,
         true,
         false,
         {"f.txt"}},
        {"Ctrl+V of a cut file with the folder selected in the tree",
         "slow",
         true,
         [&](TrovexWND& w, const World& world) {
             const auto tree = w.List1();
             tree->SetFocus();
             ASSERT_EQ(tree->ListIndex(), TreeRowOf(*tree, world.slow));
             ctrlV(*tree);
         },
         true,
         true,
         true,
         {"f.txt"}},
        {"a drag moving over its row",
         "",
         false,
         [](TrovexWND& w, const World& world) { DragOverSlow(w, world, false, false); },
         false,
         false,
         false,
         {"slow", "src"}},
        {"a drag moving over its tree row",
         "",
         false,
         [](TrovexWND& w, const World& world) { DragOverSlow(w, world, true, false); },
         false,
         false,
         false,
         {"slow", "src"}},
        {"a copy dropped on its row",
         "",
         false,
         [](TrovexWND& w, const World& world) {
             fw::SetModifiersForTesting(Qt::ControlModifier);
             DragOverSlow(w, world, false, true);
         },
         true,
         true,
         false,
         {"slow", "src"}},
        {"a move dropped on its row",
         "",
         false,
         [](TrovexWND& w, const World& world) {
             fw::SetModifiersForTesting(Qt::NoModifier);
             DragOverSlow(w, world, false, true);
         },
         true,
         true,
         true,
         {"slow", "src"}},
        {"a copy dropped on its tree row",
         "",
         false,
         [](TrovexWND& w, const World& world) {
             fw::SetModifiersForTesting(Qt::ControlModifier);
             DragOverSlow(w, world, true, true);
         },
         true,
         true,
         false,
         {"slow", "src"},
         false,
         false,
         "P .slow .src"},
        {"a folder moved onto its open tree row",
         "",
         false,
         [](TrovexWND& w, const World& world) {
             fw::SetModifiersForTesting(Qt::NoModifier);
             DragOverSlow(w, world, true, true, world.p + "/src/sub");
         },
         true,
         true,
         true,
         {"slow", "src"},
         true,
         true,
         "P .slow ..sub .src"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fw::SetModifiersForTesting(std::nullopt);
        World world;
        const std::string base = temp / ("case" + std::to_string(n++));
        world.p = base + "/P";
        world.slow = world.p + "/slow";
        world.file = world.p + "/src/f.txt";
        for (const std::string& d : {base, world.p, world.slow, world.p + "/src"}) testfs::MakeDir(d);
        testfs::WriteFile(world.file, "payload");
        testfs::MakeDir(world.p + "/src/sub");
        testfs::WriteFile(world.p + "/src/sub/f.txt", "payload");
        MGlobals::ToPaste.Clear();
        MGlobals::ToPaste.Append(FileCommands::CreateAliasRecord(Item(world.file)));
        MGlobals::FilesCut = c.cut;

        const std::string shown = world.p + (c.shown.empty() ? "" : "/" + c.shown);
        auto w = WindowShowing(world.p, shown);
        const auto pane = w->CanvFileList();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !pane->ShowsBusyWheel() && Shown(*w) == shown; }));
        pane->Update();
        const auto tree = w->List1();
        if (c.openInTree) {
            tree->Expanded(TreeRowOf(*tree, world.slow), true);
            ASSERT_TRUE(testsupport::ReadsDone(*tree));
        }

        std::vector<std::string> read;
        {
            testsupport::StatWatch watch(world.slow);
            WindowWhileHeld window(watch, *w);
            c.act(*w, world);
            // A drop goes on after the drag's events, and the pane takes in what changed.
            EXPECT_TRUE(testsupport::WaitUntil([&] { return !pane->DropUnderWay(); }));
            if (c.readsOnWorker) {
                EXPECT_TRUE(testsupport::WaitUntil([&] { return window.seen; }))
                    << "the folder was not read on a worker";
                EXPECT_TRUE(window.painted) << "the window did not paint";
                EXPECT_TRUE(window.keyTaken) << "a key was not taken";
            }
            watch.LetGo();
            if (!c.paneAfter.empty()) {
                EXPECT_TRUE(testsupport::WaitUntil([&] { return PaneRows(*pane) == c.paneAfter; }))
                    << testing::PrintToString(PaneRows(*pane));
            }
            read = watch.OnWindowThread();
        }
        for (const std::string& path : read)
            EXPECT_FALSE(Below(path, world.slow)) << "read on the window's thread: " << path;
        // Naming the tree's rows looks at their folders.
        if (!c.treeAfter.empty()) {
            EXPECT_TRUE(testsupport::WaitUntil([&] { return TreeRows(*tree) == c.treeAfter; })) << TreeRows(*tree);
        }
        const std::string dragged = c.folder ? "sub" : "f.txt";
        EXPECT_EQ(testfs::Exists(world.slow + "/" + dragged), c.copied);
        if (c.copied) {
            EXPECT_EQ(testfs::ReadFile(world.slow + "/" + dragged + (c.folder ? "/f.txt" : "")), "payload");
        }
        EXPECT_EQ(testfs::Exists(world.p + "/src/" + dragged), !c.moved);
        w->Close();
    }
}
