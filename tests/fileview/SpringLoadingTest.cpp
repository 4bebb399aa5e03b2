// Spring-loaded folders through the harness: a drag resting on a folder opens it after the
// timer's period, in the pane (its own folder kept) or as an expanded tree row; leaving and
// dropping bring the pane back; packages arm but never open; the edge scrolls.
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "core/MGlobals.h"
#include "fileview/DropTestSupport.h"
#include "platform/carbon/Gestalt.h"
#include "fileview/input/SpringLoadingTimer.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/runtime/PostToMainThread.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/ReadsDone.h"

using fw::New;
using fw::Ref;
using testfs::TempDir;
using namespace droptest;

namespace {

constexpr int kSpring = 1000;   // the timer's period, ms

// A folder tree alone in a window, over a folder holding "one" and "two": its one row shows
// `top` of them ("" for the folder itself), and a row lists its folder when it opens.
struct TreeWorld {
    explicit TreeWorld(const std::string& top)
    {
        d.Dir("one");
        d.Dir("two");
        tree = Put<cFolderLister>(*w, 0, 0, 300, 200);
        tree->IconSize = 16;
        tree->SetListColumns();
        tree->SetView(0);
        tree->ExpandRow = [view = tree.get()](int32_t row) { view->ListFolder(view->GetFileRef(row), row, -1); };
        tree->AddFile(New<FastFolderItem>(top.empty() ? d.Item() : d.Item(top)), 1);
        tree->Update();
    }
    TempDir d;
    Ref<EmptyWindow> w = New<EmptyWindow>(300, 200);
    Ref<cFolderLister> tree;
};

class SpringLoadingTest : public ShellTest {
protected:
    SpringLoadingTest()
    {
        t.Dir("pane");
        t.Dir("pane/Folder");
        t.File("pane/Folder/inside.txt", "in");
        t.Dir("pane/Doc.bundle");
        t.Dir("pane/Doc.bundle/Contents");
        t.File("pane/zz.txt", "z");
        t.Dir("out");
        t.File("out/a.txt", "a");
        win = New<OwnerWindow>();
        win->Pane->ListFolderContents(t.Item("pane"));
    }
    DragCanvas& Pane() { return *win->Pane; }
    std::vector<std::string> Shown() const { return listingtest::Rows(*win->Pane); }
    // Rests the drag on the named row for `ms`.
    void RestOn(const Ref<fw::DragItem>& drag, const std::string& name, int ms)
    {
        auto [x, y] = RowPoint(Pane(), IndexOf(Pane(), name));
        ASSERT_TRUE(fw::test::DragOverAt(*win, x, y, drag));
        testsupport::RunEventsFor(ms);
    }

    TempDir t;
    Ref<OwnerWindow> win;
    const std::vector<std::string> own{"Doc.bundle", "Folder", "zz.txt"};
};

TEST_F(SpringLoadingTest, AFolderOpensInThePaneAndLeavingBringsThePaneBack)
{
    auto drag = FileDrag({t / "out/a.txt"});
    ASSERT_EQ(Shown(), own);
    RestOn(drag, "Folder", kSpring / 2);
    EXPECT_EQ(Shown(), own);   // not yet
    EXPECT_TRUE(Pane().MyTimer->IsArmed());
    // The timer fires, and the folder's listing comes in from a worker.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Shown() == std::vector<std::string>{"inside.txt"}; }))
        << testing::PrintToString(Shown());
    EXPECT_TRUE(Pane().SpringLoaded);
    EXPECT_TRUE(listingtest::ListsFolder(Pane(), t.Item("pane")));
    fw::test::DragLeave();
    EXPECT_EQ(Shown(), own);
    EXPECT_FALSE(Pane().SpringLoaded);
    EXPECT_FALSE(Pane().MyTimer->IsArmed());
}

// Dropping on the empty space of a spring-loaded pane puts the files into the folder it
// shows; every drop end, a refused one too, shows the pane's own folder again.
TEST_F(SpringLoadingTest, ADropGoesIntoTheShownFolderAndThePaneReturns)
{
    struct Case {
        const char* name;
        bool breakOwnTarget;   // the spring-loaded folder vanishes before the drop
        const char* arrives;
    } cases[] = {
        {"empty space of the opened folder", false, "pane/Folder/a.txt"},
        {"refused: the opened folder is gone", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testfs::DialogRecorder alerts;
        t.File("out/a.txt", "a");
        auto drag = FileDrag({t / "out/a.txt"});
        RestOn(drag, "Folder", kSpring + 500);
        ASSERT_TRUE(Pane().SpringLoaded);
        if (c.breakOwnTarget) {
            ASSERT_EQ(testfs::RunProgram({"rm", "-r", t / "pane/Folder"}), 0);
        }
        fw::test::DropAt(*win, 30, 250, drag, fw::kDragActionDefault);
        ASSERT_TRUE(DropEnded(Pane()));
        if (*c.arrives) {
            EXPECT_EQ(t.Read(c.arrives), "a");
        } else {
            EXPECT_TRUE(testfs::Exists(t / "out/a.txt"));
            EXPECT_NE(alerts.All().find("Destination folder not found"), std::string::npos);
        }
        EXPECT_FALSE(Pane().SpringLoaded);
        EXPECT_TRUE(listingtest::ListsFolder(Pane(), t.Item("pane")));
        EXPECT_EQ(Shown()[0], "Doc.bundle");
    }
}

TEST_F(SpringLoadingTest, ADocumentPackageArmsTheTimerButNeverOpens)
{
    auto drag = FileDrag({t / "out/a.txt"});
    RestOn(drag, "Doc.bundle", 300);
    EXPECT_TRUE(Pane().MyTimer->IsArmed());
    EXPECT_TRUE(Pane().Item(IndexOf(Pane(), "Doc.bundle"))->DropTarget);
    testsupport::RunEventsFor(kSpring + 500);
    EXPECT_EQ(Shown(), own);
    EXPECT_FALSE(Pane().SpringLoaded);
}

// The drop highlight is no selection: the selection list and the flags agree throughout.
TEST_F(SpringLoadingTest, TheDropHighlightLeavesTheSelectionAlone)
{
    Pane().Selected(IndexOf(Pane(), "zz.txt"), true);
    auto drag = FileDrag({t / "out/a.txt"});
    RestOn(drag, "Doc.bundle", 200);
    auto bundle = Pane().Item(IndexOf(Pane(), "Doc.bundle"));
    EXPECT_TRUE(bundle->DropTarget);
    EXPECT_FALSE(bundle->Selected);
    EXPECT_TRUE(Pane().IsConsistent());
    RestOn(drag, "zz.txt", 200);
    EXPECT_FALSE(bundle->DropTarget);
    fw::test::DragLeave();
    EXPECT_EQ(listingtest::SelectedNames(Pane()), std::vector<std::string>{"zz.txt"});
    EXPECT_TRUE(Pane().Item(IndexOf(Pane(), "zz.txt"))->Selected);
    EXPECT_TRUE(Pane().IsConsistent());
}

// The drop highlight is drawn as a selection is, in the list and the icon view; the
// pictures are left in the build folder for a look.
TEST_F(SpringLoadingTest, TheDropHighlightIsDrawnLikeASelection)
{
    for (int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Pane().SetView(mode);
        Pane().RemoveAllSelections();
        Pane().Selected(IndexOf(Pane(), "zz.txt"), true);
        auto drag = FileDrag({t / "out/a.txt"});
        auto folder = Pane().Item(IndexOf(Pane(), "Folder"));
        const int32_t ox = mode == 0 ? 30 : 82, oy = mode == 0 ? folder->Height / 2 : Pane().IconSize / 2;
        ASSERT_TRUE(fw::test::DragOverAt(*win, folder->x - Pane().ScrollPositionX + ox,
                                         folder->y - Pane().ScrollPositionY + oy, drag));
        testsupport::RunEventsFor(200);
        ASSERT_TRUE(folder->DropTarget);
        Pane().Update();
        const QImage shot = fw::test::Render(*win);
        ASSERT_TRUE(
            shot.save(QString::fromStdString(fw::test::BuildFolderPNG("drop-highlight-" + std::to_string(mode)))));
        // A point of each cell's highlight: the row's left end, or below the icon's name.
        const auto at = [&](const std::string& name) {
            auto item = Pane().Item(IndexOf(Pane(), name));
            const int32_t x = item->x - Pane().ScrollPositionX + (mode == 0 ? 3 : 62);
            const int32_t y = item->y - Pane().ScrollPositionY + (mode == 0 ? item->Height / 2 : Pane().IconSize + 8);
            return shot.pixelColor(x, y);
        };
        EXPECT_EQ(at("Folder"), at("zz.txt"));
        EXPECT_NE(at("Doc.bundle"), at("zz.txt"));
        fw::test::DragLeave();
    }
}

TEST_F(SpringLoadingTest, RestingNearTheBottomEdgeScrollsDown)
{
    for (int i = 0; i < 60; ++i) t.File("pane/f" + std::to_string(100 + i), "");
    win->Pane->ListFolderContents(t.Item("pane"));
    auto drag = FileDrag({t / "out/a.txt"});
    const int32_t bottom = Pane().Height() - Pane().RowHeight / 2;
    ASSERT_TRUE(fw::test::DragOverAt(*win, 30, bottom, drag));
    const int32_t first = win->ScrollV->Value();
    // The scroll goes on step by step while the drag rests there.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return win->ScrollV->Value() >= first + 2; }));
    const int32_t down = win->ScrollV->Value();
    ASSERT_TRUE(fw::test::DragOverAt(*win, 30, Pane().Height() / 2, drag));
    testsupport::RunEventsFor(300);
    EXPECT_EQ(win->ScrollV->Value(), down);
}

TEST_F(SpringLoadingTest, ATimerWhoseItemWasTakenAwayDoesNothing)
{
    Pane().MyTimer->dp = nullptr;
    Pane().MyTimer->Mode = 1;
    testsupport::RunEventsFor(kSpring + 300);
    EXPECT_EQ(Shown(), own);
    EXPECT_FALSE(Pane().SpringLoaded);
}

// A tree row blinks and expands; the tree lists no other folder.
TEST_F(SpringLoadingTest, AFolderTreeRowExpands)
{
    TreeWorld world("");
    auto& [d, w, tree] = world;
    auto drag = FileDrag({t / "out/a.txt"});
    auto [x, y] = RowPoint(*tree, 0);
    ASSERT_TRUE(fw::test::DragOverAt(*w, x, y, drag));
    // The row opens once the timer fires, and its folders come in from a worker.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return tree->Expanded(0); }));
    ASSERT_TRUE(testsupport::ReadsDone(*tree));
    EXPECT_EQ(tree->ListCount(), 2);
    EXPECT_FALSE(tree->SpringLoaded);
    fw::test::DragLeave();
    EXPECT_TRUE(tree->Expanded(0));
}

// The spring-loading timer, fired by the test.
class FiredTimer : public SpringLoadingTimer {
public:
    void Fire() { Event_Action(); }
};

// A row put in above during the blink moves every file one cell down: the folder the drag
// rested on opens, not the one its cell shows by then.
TEST_F(SpringLoadingTest, ARowPutInAboveDuringTheBlinkLeavesTheOpeningOnItsFolder)
{
    TreeWorld world("one");
    auto& [d, w, tree] = world;
    FiredTimer timer;
    timer.List = tree.get();
    timer.dp = tree->Item(0);
    fw::PostToMainThread([&] { tree->InsertFile(d.Item("two"), 0, 1); });
    timer.Fire();
    ASSERT_EQ(listingtest::Rows(*tree), (std::vector<std::string>{"two", "one"}));
    EXPECT_FALSE(tree->Expanded(0));
    EXPECT_TRUE(tree->Expanded(1));
}

}   // namespace

namespace {

// Without Aqua the drag-over events are counted: the folder opens at the HowLongTillSpring-th
// event on it, and moving to another item starts the count again.
TEST_F(SpringLoadingTest, WithoutAquaTheFolderOpensAfterCountedEvents)
{
    carbon::SetGestaltAnswerForTesting("menu", 0);
    CarbonModule::SetAquaVar();
    MGlobals::HowLongTillSpring = 6;
    auto drag = FileDrag({t / "out/a.txt"});
    const auto [fx, fy] = RowPoint(Pane(), IndexOf(Pane(), "Folder"));
    const auto [zx, zy] = RowPoint(Pane(), IndexOf(Pane(), "zz.txt"));
    // The first event on an item only notes it; the count starts at the second, so the
    // sixth counted event is the seventh.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(fw::test::DragOverAt(*win, fx, fy, drag));
    ASSERT_TRUE(fw::test::DragOverAt(*win, zx, zy, drag));
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(Shown(), own) << i;
        ASSERT_TRUE(fw::test::DragOverAt(*win, fx, fy, drag));
    }
    EXPECT_EQ(Shown(), std::vector<std::string>{"inside.txt"});
    EXPECT_FALSE(Pane().MyTimer->IsArmed());
    fw::test::DragLeave();
    EXPECT_EQ(Shown(), own);
    MGlobals::HowLongTillSpring = 0;
    carbon::ResetGestaltForTesting();
    CarbonModule::SetAquaVar();
}

}   // namespace
