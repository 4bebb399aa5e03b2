#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <QWheelEvent>

#include <algorithm>
#include <string>
#include <vector>

#include "fileview/DragCanvas.h"
#include "fileview/InputTestSupport.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/gui/DragItem.h"
#include "support/EventWait.h"
#include "support/GuiFixture.h"
#include "support/ReadsDone.h"

using fw::New;
using fw::Ref;
using inputtest::Names;
using inputtest::OffName;
using inputtest::OnName;
using testfs::TempDir;
namespace ft = fw::test;

namespace {

constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kCommand = Qt::ControlModifier;
constexpr auto kControl = Qt::MetaModifier;

// A folder and twelve files: index 0 "d-folder", then f10 (1) to f21 (12).
class InputPressTest : public ::testing::Test {
protected:
    InputPressTest()
    {
        dir.Dir("d-folder");
        for (int i = 10; i <= 21; ++i) dir.File("f" + std::to_string(i), "x");
        fw::SetLaunchHandler([this](const std::vector<std::string>& argv) {
            launched.push_back(argv.back());
            return 0;
        });
    }
    ~InputPressTest() override { fw::SetLaunchHandler(nullptr); }

    inputtest::FreshSettings settings;
    TempDir dir;
    inputtest::TickClock clock;
    Names log;
    Names launched;
    WindowsClosedAtEnd closer;
};

// Empty space in each mode, below or beside the thirteen items.
inputtest::At EmptySpace(int32_t mode)
{
    return mode == 1 || mode == 3 ? inputtest::At{600, 30} : inputtest::At{300, 360};
}

struct PressCase {
    const char* what;
    int32_t mode;
    int32_t height;   // of the window; 180 gives the compact list eight rows a column
    Names before;     // selected in this order, with the focus
    int32_t item;     // -1: empty space
    bool onName;
    Qt::MouseButton button;
    Qt::KeyboardModifiers mods;
    Names after;    // the selection in selection order
    Names events;   // raised by the press and, when it takes one, the release
};

}   // namespace

// One press and its release on a fresh pane: the selection and what the owner hears.
TEST_F(InputPressTest, PressesSelectAndReport)
{
    const PressCase cases[] = {
        {"plain on unselected",
         0,
         400,
         {"f12", "f13", "f14"},
         2,
         false,
         Qt::LeftButton,
         {},
         {"f11"},
         {"hide", "down:2", "change:f11", "clicked:f11"}},
        {"plain on one of three selected",
         0,
         400,
         {"f12", "f13", "f14"},
         4,
         false,
         Qt::LeftButton,
         {},
         {"f12", "f13", "f14"},
         {"hide", "down:4", "clicked:f13"}},
        {"name of a selected row arms rename",
         0,
         400,
         {"f13"},
         4,
         true,
         Qt::LeftButton,
         {},
         {"f13"},
         {"arm:f13", "down:4", "change:f13", "clicked:f13"}},
        {"name of an unselected row selects and arms nothing",
         0,
         400,
         {},
         4,
         true,
         Qt::LeftButton,
         {},
         {"f13"},
         {"hide", "down:4", "change:f13", "clicked:f13"}},
        {"icon name arms unselected",
         1,
         400,
         {},
         4,
         true,
         Qt::LeftButton,
         {},
         {"f13"},
         {"arm:f13", "down:4", "change:f13", "clicked:f13"}},
        {"empty space clears", 0, 400, {"f12", "f13"}, -1, false, Qt::LeftButton, {}, {}, {"hide"}},
        {"empty space with Shift keeps",
         2,
         400,
         {"f12", "f13"},
         -1,
         false,
         Qt::LeftButton,
         kShift,
         {"f12", "f13"},
         {"hide"}},
        {"empty icon space clears", 1, 400, {"f12"}, -1, false, Qt::LeftButton, {}, {}, {"hide"}},
        {"Shift with nothing selected",
         0,
         400,
         {},
         4,
         false,
         Qt::LeftButton,
         kShift,
         {"f13"},
         {"hide", "down:4", "change:f13", "clicked:f13"}},
        {"Shift range down in the list",
         0,
         400,
         {"f12"},
         7,
         false,
         Qt::LeftButton,
         kShift,
         {"f12", "f13", "f14", "f15", "f16"},
         {"hide", "down:7", "clicked:f16"}},
        {"Shift range up adds from the top",
         0,
         400,
         {"f12", "f13", "f14", "f15", "f16"},
         1,
         false,
         Qt::LeftButton,
         kShift,
         {"f12", "f13", "f14", "f15", "f16", "f10", "f11"},
         {"hide", "down:1", "clicked:f10"}},
        {"Shift range in details",
         2,
         400,
         {"f10"},
         3,
         false,
         Qt::LeftButton,
         kShift,
         {"f10", "f11", "f12"},
         {"hide", "down:3", "clicked:f12"}},
        {"compact range up its column",
         4,
         180,
         {"f19"},
         8,
         false,
         Qt::LeftButton,
         kShift,
         {"f19", "f18", "f17"},
         {"hide", "down:8", "clicked:f17"}},
        {"compact range into the previous column",
         4,
         180,
         {"f19"},
         3,
         false,
         Qt::LeftButton,
         kShift,
         {"f19", "f18", "f17", "f16", "f15", "f14", "f13", "f12"},
         {"hide", "down:3", "clicked:f12"}},
        {"Shift in icons toggles one",
         1,
         400,
         {"f12", "f13", "f14"},
         4,
         false,
         Qt::LeftButton,
         kShift,
         {"f12", "f14"},
         {"hide", "down:4", "clicked:f13"}},
        {"Shift in thumbnails toggles one",
         3,
         400,
         {"f12"},
         5,
         false,
         Qt::LeftButton,
         kShift,
         {"f12", "f14"},
         {"hide", "down:5", "clicked:f14"}},
        {"Command adds",
         0,
         400,
         {"f12"},
         4,
         false,
         Qt::LeftButton,
         kCommand,
         {"f12", "f13"},
         {"hide", "down:4", "clicked:f13"}},
        {"Command on the only selected empties, no release",
         0,
         400,
         {"f13"},
         4,
         false,
         Qt::LeftButton,
         kCommand,
         {},
         {"hide", "down:4", "change:f13"}},
        {"Control-click is a plain click",
         0,
         400,
         {"f12"},
         4,
         false,
         Qt::LeftButton,
         kControl,
         {"f13"},
         {"hide", "down:4", "change:f13", "clicked:f13"}},
        {"contextual on unselected, no release",
         0,
         400,
         {"f12", "f14"},
         4,
         false,
         Qt::RightButton,
         {},
         {"f13"},
         {"hide", "down:4", "change:f13"}},
        {"contextual keeps a selection",
         0,
         400,
         {"f12", "f13", "f14"},
         4,
         false,
         Qt::RightButton,
         {},
         {"f12", "f13", "f14"},
         {"hide", "down:4"}},
        {"contextual on a selected name arms nothing",
         0,
         400,
         {"f13"},
         4,
         true,
         Qt::RightButton,
         {},
         {"f13"},
         {"hide", "down:4", "change:f13"}},
        {"contextual on empty space, no release", 0, 400, {"f13"}, -1, false, Qt::RightButton, {}, {}, {"hide"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        auto w = inputtest::Pane(dir, c.mode, log, c.height);
        auto& v = *w->View;
        if (c.mode == 4 && c.height == 180) {
            ASSERT_EQ(v.Layout().RowsPerColumn(), 8);
        }
        w->Select(c.before, true);
        v.SetFocus();
        const auto at = c.item < 0 ? EmptySpace(c.mode) : (c.onName ? OnName(v, c.item) : OffName(v, c.item));
        ft::MouseDown(*w, at.x, at.y, c.button, c.mods);
        ft::MouseUp(*w, at.x, at.y);
        EXPECT_EQ(inputtest::Selection(v), c.after);
        EXPECT_EQ(log, c.events);
        EXPECT_TRUE(v.IsConsistent());
        // Every press on an item leaves it as the last clicked; empty space leaves none.
        if (c.item >= 0) EXPECT_EQ(v.LastClicked(), v.Item(c.item));
        else EXPECT_EQ(v.LastClicked(), nullptr);
        w->Close();
    }
}

// The details header: the first edge within 5 pixels is grabbed, elsewhere the press sorts;
// neither touches the selection, and the header's release is no click.
TEST_F(InputPressTest, HeaderEdgesAndSorting)
{
    struct Case {
        int32_t p;      // content x of the press
        int32_t edge;   // grabbed, or -1 for a sort
    } const cases[] = {{216, -1}, {217, 0}, {225, 0}, {226, -1}, {916, -1},
                       {917, 4},  {920, 4}, {925, 4}, {926, 5},  {600, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p);
        log.clear();
        auto w = inputtest::Pane(dir, 2, log);
        auto& v = *w->View;
        ASSERT_EQ(v.cWidths->ColumnWidths[0], 221);
        ASSERT_EQ(v.cWidths->ColumnWidths[5], 922);
        w->Select({"f12"}, true);
        v.ScrollPositionX = c.p > 600 ? 400 : 0;
        const bool wasDescending = v.DescendingSort;
        const int32_t wasColumn = v.HeadingIndex;
        ft::MouseDown(*w, c.p - v.ScrollPositionX, 10);
        EXPECT_EQ(v.CurrentColumn, c.edge);
        const bool sorted = v.DescendingSort != wasDescending || v.HeadingIndex != wasColumn;
        EXPECT_EQ(sorted, c.edge < 0);
        ft::MouseUp(*w, c.p - v.ScrollPositionX, 10);
        EXPECT_EQ(inputtest::Selection(v), (Names{"f12"}));
        EXPECT_EQ(log, Names{});
        w->Close();
    }
    // Just below the band the press is on the rows.
    auto w = inputtest::Pane(dir, 2, log);
    ft::Click(*w, 217, 21);
    EXPECT_EQ(w->View->CurrentColumn, -1);
    EXPECT_EQ(inputtest::Selection(*w->View), (Names{"d-folder"}));
}

// The pointer over an edge shows the resize cursor in the details view only.
TEST_F(InputPressTest, ResizeCursorOverEdges)
{
    auto details = inputtest::Pane(dir, 2, log);
    ft::MouseMove(*details, 217, 10);
    ASSERT_TRUE(details->View->MouseCursor());
    EXPECT_EQ(details->View->MouseCursor()->Name(), fw::Cursors::FromResource(304)->Name());
    ft::MouseMove(*details, 216, 10);
    EXPECT_EQ(details->View->MouseCursor()->Name(), fw::Cursors::StandardPointer()->Name());
    auto list = inputtest::Pane(dir, 0, log);
    ft::MouseMove(*list, 217, 10);
    EXPECT_FALSE(list->View->MouseCursor());
}

// Two clicks on the folder, the second release at a distance and a time after the first.
TEST_F(InputPressTest, DoubleClicks)
{
    struct Case {
        int32_t dx;
        int32_t ticks;
        bool opens;
    } const cases[] = {{3, 10, true}, {5, 10, true}, {6, 10, false}, {0, 30, true}, {0, 31, false}, {-5, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + " px, " + std::to_string(c.ticks) + " ticks");
        log.clear();
        auto w = inputtest::Pane(dir, 0, log);
        auto& v = *w->View;
        const auto at = OffName(v, 0);
        ft::Click(*w, at.x, at.y);
        clock.now += c.ticks;
        ft::Click(*w, at.x + c.dx, at.y);
        const bool opened = std::find(log.begin(), log.end(), "open:d-folder") != log.end();
        EXPECT_EQ(opened, c.opens);
        // A double click clears the record; two single clicks keep the second.
        EXPECT_EQ(v.lastClickTicks, c.opens ? 0 : clock.now);
        if (!c.opens) {
            EXPECT_EQ(v.mLastClickX, at.x + c.dx);
        }
        w->Close();
    }
}

// A press whose button went up where the view did not see it (a drag's loop or a modal box took
// the release) ends at the next move with no button, where the pointer is by then: that is no
// click, so the click that follows there is a first one; the ordinary release beside it is.
TEST_F(InputPressTest, APressEndedWithoutItsReleaseIsNoClick)
{
    const struct Case {
        const char* what;
        bool releaseSeen;
        int clicksToOpen;   // on the spot where the press ended
    } cases[] = {
        {"released on the folder: the next click there is the second of a double click", true, 1},
        {"its release gone elsewhere, the press ended by a move onto the folder", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        auto w = inputtest::Pane(dir, 0, log);
        auto& v = *w->View;
        const auto at = OffName(v, 0);
        const auto opens = [&] { return std::count(log.begin(), log.end(), "open:d-folder"); };
        ft::MouseDown(*w, at.x, at.y);
        if (c.releaseSeen) ft::MouseUp(*w, at.x, at.y);
        else ft::MouseMove(*w, at.x, at.y);
        EXPECT_FALSE(v.MouseCaptured());
        EXPECT_EQ(opens(), 0);
        for (int i = 1; i <= c.clicksToOpen; ++i) {
            ft::Click(*w, at.x, at.y);
            EXPECT_EQ(opens(), i == c.clicksToOpen ? 1 : 0) << "after click " << i;
        }
        EXPECT_EQ(inputtest::Selection(v), Names{"d-folder"});
        w->Close();
    }
}

TEST_F(InputPressTest, ThirdClickDropAndEmptySpace)
{
    auto w = inputtest::Pane(dir, 0, log);
    auto& v = *w->View;
    const auto at = OffName(v, 0);
    auto opens = [&] { return std::count(log.begin(), log.end(), "open:d-folder"); };

    // A third click right after a double click is a single click.
    ft::Click(*w, at.x, at.y);
    ft::Click(*w, at.x, at.y);
    ft::Click(*w, at.x, at.y);
    EXPECT_EQ(opens(), 1);
    EXPECT_EQ(v.lastClickTicks, clock.now);

    // A click on the last file, then one on the empty space 4 pixels below: the press
    // forgot the file, so nothing is launched.
    clock.now += 100;
    auto last = v.Item(12);
    const int32_t bottom = last->y + last->Height - 2;
    ft::Click(*w, 300, bottom);
    ft::Click(*w, 300, bottom + 4);
    EXPECT_EQ(launched, Names{});
    EXPECT_EQ(inputtest::Selection(v), Names{});

    // A drop leaves no click to pair with: the click before it and the first one after it are
    // two single clicks, and the first two after it a double click.
    TempDir other;
    other.File("zz", "x");
    auto drag = New<fw::DragItem>(0, 0, 10, 10);
    drag->FolderItem = other.Item("zz");
    clock.now += 100;
    ft::Click(*w, at.x, at.y);
    // On a file's row: the dropped file goes into the folder holding it.
    const auto onFile = OffName(v, 12);
    EXPECT_EQ(ft::DropAt(*w, onFile.x, onFile.y, drag), fw::kDragActionCopy);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !v.DropUnderWay(); }));
    ASSERT_TRUE(dir.Exists("zz"));
    ft::Click(*w, at.x, at.y);
    EXPECT_EQ(opens(), 1);
    ft::Click(*w, at.x, at.y);
    EXPECT_EQ(opens(), 2);
}

// Command double click on a folder opens a tab at the second press and leaves it selected.
TEST_F(InputPressTest, CommandDoubleClickOpensTab)
{
    auto w = inputtest::Pane(dir, 0, log);
    auto& v = *w->View;
    const auto at = OffName(v, 0);
    ft::Click(*w, at.x, at.y, Qt::LeftButton, kCommand);
    EXPECT_EQ(inputtest::Selection(v), (Names{"d-folder"}));
    log.clear();
    ft::MouseDown(*w, at.x + 2, at.y, Qt::LeftButton, kCommand);
    ft::MouseUp(*w, at.x + 2, at.y);
    EXPECT_EQ(log, (Names{"hide", "tab:d-folder"}));
    EXPECT_EQ(inputtest::Selection(v), (Names{"d-folder"}));

    // On a file the second Command press toggles as usual.
    clock.now += 100;
    auto f = OffName(v, 3);
    ft::Click(*w, f.x, f.y, Qt::LeftButton, kCommand);
    ft::Click(*w, f.x, f.y, Qt::LeftButton, kCommand);
    EXPECT_EQ(inputtest::Selection(v), (Names{"d-folder"}));
    EXPECT_EQ(launched, Names{});
}

// The rename field goes over the name in window coordinates; a press elsewhere hides it.
TEST_F(InputPressTest, SlowClickRenameInWindowCoordinates)
{
    EmptyWindow w(500, 300);
    auto v = Put<DragCanvas>(w, 30, 40, 400, 200);
    v->IconSize = 16;
    v->SetView(0);
    v->SetColumnWidths(0);
    for (const char* name : {"f10", "f11", "f12"}) v->AddFile(New<FastFolderItem>(dir.Item(name)), 0);
    v->Resized(true);
    inputtest::Record(*v, log);
    Ref<DragPic> armed;
    int32_t left = 0, top = 0, width = 0;
    v->EditCell = [&](Ref<DragPic> item, int32_t l, int32_t t, int32_t wd, bool) {
        armed = item;
        left = l, top = t, width = wd;
        log.push_back("arm");
    };
    auto item = v->Item(1);
    const cRect r = item->GetTextRect();
    const int32_t nx = 30 + item->x + r.Left + 3, ny = 40 + item->y + r.Top + 5;
    ft::Click(w, nx, ny);
    EXPECT_EQ(armed, nullptr);
    clock.now += 60;
    ft::Click(w, nx, ny);
    ASSERT_EQ(armed, item);
    EXPECT_EQ(left, 30 + item->x + r.Left);
    EXPECT_EQ(top, 40 + item->y + r.Top);
    EXPECT_GE(width, r.Width);
    log.clear();
    clock.now += 60;
    ft::Click(w, 30 + 300, 40 + v->Item(2)->y + 5);
    EXPECT_EQ(log.front(), "hide");
}

// A press on a tree row's triangle expands or collapses it and is no click.
TEST_F(InputPressTest, TriangleExpandsWithoutSelecting)
{
    dir.Dir("d-folder/inner");
    EmptyWindow w(400, 300);
    auto tree = inputtest::Tree(w, dir, {"d-folder", "f10"}, log);
    tree->Selected(1, true);
    const int32_t y = tree->Item(0)->y + 8;
    ft::Click(w, 8, y);
    EXPECT_TRUE(testsupport::ReadsDone(*tree));
    EXPECT_EQ(tree->ListCount(), 2);
    EXPECT_TRUE(tree->Expanded(0));
    EXPECT_EQ(inputtest::Selection(*tree), (Names{"f10"}));
    EXPECT_EQ(log, Names{});
    EXPECT_EQ(tree->LastClicked(), nullptr);
    ft::Click(w, 8, y);
    EXPECT_FALSE(tree->Expanded(0));
    EXPECT_EQ(tree->ListCount(), 1);
    EXPECT_EQ(log, Names{});
}

// A wheel turn moves the bars by its lines, in every mode.
TEST_F(InputPressTest, WheelScrollsTheBars)
{
    TempDir many;
    for (int i = 0; i < 200; ++i) many.File("n" + std::to_string(1000 + i));
    for (int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        auto w = inputtest::Pane(many, mode, log);
        auto& v = *w->View;
        const int32_t before = w->ScrollV->Value;
        QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(v.widget(), &wheel);
        EXPECT_EQ(w->ScrollV->Value, before + 3);
        EXPECT_EQ(v.ScrollPositionY, w->ScrollV->Value * w->ScrollV->PageStep);
        w->Close();
    }
}

// Dragging a held header edge stops at the column's minimum width; later columns keep theirs.
TEST_F(InputPressTest, ColumnResizeStopsAtMinimumWidths)
{
    struct Case {
        int32_t grab;   // content x of the press
        int32_t to;     // content x the pointer goes to
        int32_t column;
    } const cases[] = {{219, 5, 0}, {219, 300, 0}, {620, 0, 2}, {620, 700, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.grab) + " to " + std::to_string(c.to));
        auto w = inputtest::Pane(dir, 2, log);
        auto& v = *w->View;
        const auto edges = v.cWidths->ColumnWidths;
        const auto& mins = v.cWidths->MinColumnWidths;
        ft::MouseDown(*w, c.grab, 10);
        ASSERT_EQ(v.CurrentColumn, c.column);
        v.ResizeColumn(c.to);
        ft::MouseUp(*w, c.to, 10);
        const int32_t left = c.column == 0 ? 0 : edges[c.column - 1];
        const int32_t edge = std::max(c.to, left + mins[c.column]);
        const auto& now = v.cWidths->ColumnWidths;
        EXPECT_EQ(now[c.column], edge);
        auto width = [](const fw::Array<int32_t>& e, int32_t k) { return e[k] - (k > 0 ? e[k - 1] : 0); };
        for (int32_t k = c.column + 1; k <= 5; ++k) EXPECT_EQ(width(now, k), width(edges, k)) << k;
        EXPECT_EQ(v.Item(5)->Width, now[5]);
        w->Close();
    }
}
