/*
 * Drives the file view with key presses and checks three things: whether the view used the key,
 * what is selected afterwards, and which events its owner heard, in order. A test builds a pane
 * over a temporary folder, selects a starting state, sends keys either straight to DoKeyDown or
 * through the window, and compares the selection and the shared event log with literal lists.
 * Because the log outlives a single pane, loops clear it before each case. Time comes from a clock
 * the test moves by hand, and results read in the background are waited for before they are
 * checked.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/MGlobals.h"
#include "fileview/DragCanvas.h"
#include "fileview/InputTestSupport.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FastFolderItem.h"
#include "fs/QuickLookPreview.h"
#include "platform/finder/PreviewWindow.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Application.h"
#include "support/GuiFixture.h"
#include "support/ReadsDone.h"
#include "support/StatWatch.h"

using fw::New;
using fw::Ref;
using inputtest::Names;
using testfs::TempDir;
namespace ft = fw::test;
namespace Keys = fw::Keys;

namespace {

constexpr auto kShift = Qt::ShiftModifier;
// Qt on macOS reports the Command key as ControlModifier; the physical Control key is
// MetaModifier.
constexpr auto kCommand = Qt::ControlModifier;

// DoKeyDown takes a string because one typed key can be several UTF-8 bytes; this wraps the
// single-byte codes.
std::string K(char c) { return std::string(1, c); }

// A folder and twelve files: index 0 "d-folder", then f10 (1) to f21 (12). Icons and
// thumbnails stand three to a row; the compact list (window height 180) eight to a column.
class InputKeysTest : public ::testing::Test {
protected:
    InputKeysTest()
    {
        dir.Dir("d-folder");
        // Two-digit numbers keep name order and number order the same, so file fN stands at index
        // N - 9: f13 is 4 and f21 is 12.
        for (int i = 10; i <= 21; ++i) dir.File("f" + std::to_string(i), "x");
        // The handler is global to the process, so the destructor takes it out again before the
        // next test.
        fw::SetLaunchHandler([](const std::vector<std::string>&) { return 0; });
    }
    ~InputKeysTest() override { fw::SetLaunchHandler(nullptr); }

    Ref<ft::FileViewHarness> Pane(int32_t mode)
    {
        // Mode 4 gets the low window because its column moves depend on the height; the other
        // modes use 400.
        auto w = inputtest::Pane(dir, mode, log, mode == 4 ? 180 : 400);
        w->View->SetFocus();
        return w;
    }

    // Members are destroyed in reverse order, so closer goes first, while the log, clock and
    // folder used by the panes still exist.
    inputtest::FreshSettings settings;
    TempDir dir;
    inputtest::TickClock clock;
    Names log;
    WindowsClosedAtEnd closer;
};

struct KeyCase {
    const char* what;
    int32_t mode;
    // Selected in this order, which matters: Return acts on the last one selected, not the lowest
    // row.
    Names before;
    std::string key;
    Qt::KeyboardModifiers mods;
    // The return value of DoKeyDown. False does not mean that nothing happened: Left on a
    // collapsed row raises "up" and Command-Down opens the folder, yet both return false.
    bool used;
    Names after;
    // The complete log in order, so an extra or repeated event fails the case too. A "change" can
    // name an item that was already selected, as with Right at the end of an icon row.
    Names events;
};

}   // namespace

// One key on a fresh pane: whether it is used, the selection after it and the events.
TEST_F(InputKeysTest, NavigationInEveryMode)
{
    const Names none;
    // Expected targets follow from the index arithmetic. Icons Down from f13 goes from 4 to 4 + 3
    // = 7, which is f16; from f19 it would be 13, past the last index 12, so the key is passed on.
    // Compact Right from f11 goes from 2 to 2 + 8 = 10, which is f19; from f15 it would be 14, so
    // again nothing moves.
    const KeyCase cases[] = {
        // list
        {"Page Down with nothing selected", 0, none, K(Keys::PageDown), {}, true, {"f21"}, {"hide", "change:f21"}},
        {"Page Up", 0, {"f21"}, K(Keys::PageUp), {}, true, {"d-folder"}, {"hide", "change:d-folder"}},
        {"Home", 0, {"f13"}, K(Keys::Home), {}, true, {"d-folder"}, {"hide", "change:d-folder"}},
        {"End", 0, {"f13"}, K(Keys::End), {}, true, {"f21"}, {"hide", "change:f21"}},
        {"Shift-Home adds only the first",
         0,
         {"f13"},
         K(Keys::Home),
         kShift,
         true,
         {"f13", "d-folder"},
         {"hide", "change:d-folder"}},
        {"Up with nothing selected", 0, none, K(Keys::Up), {}, true, {"f21"}, {"hide", "change:f21"}},
        {"Down with nothing selected", 0, none, K(Keys::Down), {}, true, {"d-folder"}, {"hide", "change:d-folder"}},
        {"Down", 0, {"f13"}, K(Keys::Down), {}, true, {"f14"}, {"hide", "change:f14"}},
        {"Shift-Down adds the next", 0, {"f13"}, K(Keys::Down), kShift, true, {"f13", "f14"}, {"hide", "change:f14"}},
        {"Command-Up moves like Up", 0, {"f13"}, K(Keys::Up), kCommand, true, {"f12"}, {"hide", "change:f12"}},
        {"Down past the last is passed on", 0, {"f21"}, K(Keys::Down), {}, false, {"f21"}, {"hide"}},
        {"Return renames the last selected",
         0,
         {"f12", "f13"},
         K(Keys::Return),
         {},
         false,
         {"f12", "f13"},
         {"hide", "rename:f13"}},
        {"Enter with nothing selected", 0, none, K(Keys::Enter), {}, false, none, {"hide"}},
        {"Right with two selected", 0, {"f12", "f13"}, K(Keys::Right), {}, false, {"f12", "f13"}, {"hide"}},
        {"Right on a file of the pane", 0, {"f13"}, K(Keys::Right), {}, false, {"f13"}, {"hide"}},
        {"Left on a collapsed row goes up", 0, {"f13"}, K(Keys::Left), {}, false, {"f13"}, {"hide", "up:f13"}},
        {"Command-Left is passed on", 0, {"f13"}, K(Keys::Left), kCommand, false, {"f13"}, {"hide"}},
        {"Command-Down opens the folder",
         0,
         {"d-folder"},
         K(Keys::Down),
         kCommand,
         false,
         {"d-folder"},
         {"hide", "hide", "open:d-folder"}},
        {"Space without Quick Look", 0, {"f13"}, K(Keys::Space), {}, true, {"f13"}, {"hide"}},
        // details
        {"details Down", 2, {"f13"}, K(Keys::Down), {}, true, {"f14"}, {"hide", "change:f14"}},
        {"details End", 2, none, K(Keys::End), {}, true, {"f21"}, {"hide", "change:f21"}},
        // icons, rows of three: 0 1 2 / 3 4 5 / 6 7 8 / 9 10 11 / 12
        {"icons Right", 1, {"f13"}, K(Keys::Right), {}, true, {"f14"}, {"hide", "change:f14"}},
        {"icons Right at a row's end keeps it",
         1,
         {"f12", "f14"},
         K(Keys::Right),
         {},
         true,
         {"f14"},
         {"hide", "change:f14"}},
        {"icons Right on the very last", 1, {"f21"}, K(Keys::Right), {}, false, {"f21"}, {"hide"}},
        {"icons Left", 1, {"f13"}, K(Keys::Left), {}, true, {"f12"}, {"hide", "change:f12"}},
        {"icons Left at a row's start keeps it", 1, {"f12"}, K(Keys::Left), {}, true, {"f12"}, {"hide", "change:f12"}},
        {"icons Up", 1, {"f13"}, K(Keys::Up), {}, true, {"f10"}, {"hide", "change:f10"}},
        {"icons Down", 1, {"f13"}, K(Keys::Down), {}, true, {"f16"}, {"hide", "change:f16"}},
        {"icons Down with nothing below", 1, {"f19"}, K(Keys::Down), {}, false, {"f19"}, {"hide"}},
        {"icons Up with nothing selected", 1, none, K(Keys::Up), {}, true, {"d-folder"}, {"hide", "change:d-folder"}},
        {"icons Down with nothing selected", 1, none, K(Keys::Down), {}, true, {"f21"}, {"hide", "change:f21"}},
        {"icons Right with nothing selected", 1, none, K(Keys::Right), {}, true, {"f21"}, {"hide", "change:f21"}},
        {"icons Page Down", 1, {"f13"}, K(Keys::PageDown), {}, true, {"f21"}, {"hide", "change:f21"}},
        // thumbnails
        {"thumbnails Down", 3, {"f10"}, K(Keys::Down), {}, true, {"f13"}, {"hide", "change:f13"}},
        {"thumbnails Right at a row's end", 3, {"f11"}, K(Keys::Right), {}, true, {"f11"}, {"hide", "change:f11"}},
        // compact, eight to a column: 0-7 then 8-12
        {"compact Right to the next column", 4, {"f11"}, K(Keys::Right), {}, true, {"f19"}, {"hide", "change:f19"}},
        {"compact Right with no column there", 4, {"f15"}, K(Keys::Right), {}, false, {"f15"}, {"hide"}},
        {"compact Left", 4, {"f19"}, K(Keys::Left), {}, true, {"f11"}, {"hide", "change:f11"}},
        {"compact Left in the first column", 4, {"f11"}, K(Keys::Left), {}, false, {"f11"}, {"hide"}},
        {"compact Up", 4, {"f19"}, K(Keys::Up), {}, true, {"f18"}, {"hide", "change:f18"}},
        {"compact Down at a column's foot", 4, {"f16"}, K(Keys::Down), {}, false, {"f16"}, {"hide"}},
        {"compact Up with nothing selected", 4, none, K(Keys::Up), {}, true, {"d-folder"}, {"hide", "change:d-folder"}},
        {"compact Left with nothing selected",
         4,
         none,
         K(Keys::Left),
         {},
         true,
         {"d-folder"},
         {"hide", "change:d-folder"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        auto w = Pane(c.mode);
        auto& v = *w->View;
        if (c.mode == 4) {
            // The compact cases are worked out for eight rows; with another number their expected
            // targets would mean nothing, so the test stops here.
            ASSERT_EQ(v.Layout().RowsPerColumn(), 8);
        }
        // The log is not cleared after this, so the expected events also show that selecting from
        // code raises none.
        w->Select(c.before, true);
        bool used = false;
        fw::SetModifiersForTesting(c.mods);
        used = v.DoKeyDown(c.key);
        // The override is global, so it is lifted straight after the key and cannot colour the
        // checks or the next case.
        fw::SetModifiersForTesting(std::nullopt);
        EXPECT_EQ(used, c.used);
        EXPECT_EQ(inputtest::Selection(v), c.after);
        EXPECT_EQ(log, c.events);
        // Holds for keys that were passed on as well as for used ones.
        EXPECT_TRUE(v.KeyPressed);
        w->Close();
    }
}

// Keys through the window: the owner hears Change before the selection moves; End and Home
// scroll their item into view; a target whose file is gone is dropped, the selection kept.
TEST_F(InputKeysTest, ChangeComesFirstScrollingAndVanishedTargets)
{
    TempDir many;
    // No folder comes first here, so index i is simply file n(1000 + i).
    for (int i = 0; i < 200; ++i) many.File("n" + std::to_string(1000 + i));
    auto w = inputtest::Pane(many, 0, log);
    auto& v = *w->View;
    v.SetFocus();
    w->Select({"n1003"}, true);
    Names seenInChange;
    // Reads the selection from inside the callback; seeing the old n1003 there proves that the
    // owner is told before the move.
    v.Change = [&](Ref<fw::FolderItem>) { seenInChange = inputtest::Selection(v); };
    ft::KeyPress(*w, K(Keys::Down));
    EXPECT_EQ(seenInChange, (Names{"n1003"}));
    EXPECT_EQ(inputtest::Selection(v), (Names{"n1004"}));
    EXPECT_EQ(v.LastClicked(), v.Item(4));

    // True when the whole row is visible: its top is not above the scroll position and its bottom
    // is not below the view's lower edge, both in content coordinates.
    auto shows = [&](int32_t i) {
        auto item = v.Item(i);
        return item->y >= v.ScrollPositionY && item->y + item->Height <= v.ScrollPositionY + v.Height;
    };
    ft::KeyPress(*w, K(Keys::End));
    EXPECT_TRUE(shows(199));
    ft::KeyPress(*w, K(Keys::Home));
    EXPECT_TRUE(shows(0));
    ft::KeyPress(*w, K(Keys::PageDown));
    ft::KeyPress(*w, K(Keys::PageDown));
    // From index 0 after Home, the two Page Downs together move 32 rows.
    EXPECT_EQ(inputtest::Selection(v), (Names{"n1032"}));
    // Up scrolls its item to near the bottom of the view.
    ft::KeyPress(*w, K(Keys::Up));
    // Up went from index 32 to 31; this is that row's distance from the top of the view, expected
    // in the lower half.
    const int32_t top = v.Item(31)->y - v.ScrollPositionY;
    EXPECT_GT(top, v.Height / 2);
    EXPECT_LT(top, v.Height);

    // The file is deleted without telling the view, which finds out only when Up from n1031 aims
    // at it.
    ASSERT_EQ(::unlink((many / "n1030").c_str()), 0);
    ft::KeyPress(*w, K(Keys::Up));
    EXPECT_EQ(inputtest::Selection(v), (Names{"n1031"}));
    // ListCount is the last index, not the number of rows: 200 files gave 199, and one dropped row
    // leaves 198.
    EXPECT_EQ(v.ListCount(), 198);
    EXPECT_EQ(v.FindFileInList(0, many.Item("n1029")), 29);
    EXPECT_TRUE(v.IsConsistent());
}

// A key's target is looked at on a worker while the window's events go on. Rows that come or go
// above it meanwhile move its file to another cell: the key still selects that file, or, found
// gone, drops that file's row and leaves the selection.
TEST_F(InputKeysTest, AKeysTargetStaysItsFileWhenRowsMoveDuringItsLook)
{
    struct Case {
        const char* what;
        // Runs while the look at the key's target is held up, in place of whatever else might
        // change the list then.
        std::function<void(DragCanvas&)> meanwhile;
        Names selected;
        Names events;
        // Whether the row for f14 should still be listed at the end.
        bool targetShown;
    };
    // Down from f13 at index 4 aims at f14 at index 5. With f10 removed, f14 moves to 4 and f15
    // takes index 5; with e0 inserted, f14 moves to 6 and f13 takes index 5. A remembered index
    // would therefore select, or drop, the wrong file.
    const Case cases[] = {
        {"a row above goes",
         [&](DragCanvas& v) {
             // A failed assertion inside a lambda leaves only the lambda, so the test itself goes
             // on.
             ASSERT_EQ(::unlink((dir / "f10").c_str()), 0);
             v.RemoveFile(1);
         },
         {"f14"},
         {"hide", "change:f14"},
         true},
        {"a row comes above",
         [&](DragCanvas& v) {
             dir.File("e0", "x");
             v.InsertFile(dir.Item("e0"), 1, 0);
         },
         {"f14"},
         {"hide", "change:f14"},
         true},
        {"the target goes, and a row above",
         [&](DragCanvas& v) {
             for (const char* name : {"f14", "f10"}) ASSERT_EQ(::unlink((dir / name).c_str()), 0);
             v.RemoveFile(1);
         },
         {"f13"},
         {"hide"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back what earlier cases deleted; with e0 removed as well, each pane opens on the
        // same thirteen entries.
        for (const char* name : {"f10", "f14"}) dir.File(name, "x");
        ::unlink((dir / "e0").c_str());
        log.clear();
        auto w = Pane(0);
        auto& v = *w->View;
        // Nothing is drawn: a drawn row's look is read on a worker too, and would be held in
        // place of the key's.
        v.NoUpdate = true;
        w->Select({"f13"}, true);
        bool acted = false;
        {
            testsupport::StatWatch watch(dir / "f14");
            QTimer poll;
            // The timer can fire only because DoKeyDown keeps handling events while it waits. Each
            // tick returns until the look at f14 is held, then the change is made once and the
            // look released.
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (acted || !watch.Holding()) return;
                // Set, and the timer stopped, before the change runs, so a tick arriving during it
                // cannot make the change twice.
                acted = true;
                poll.stop();
                c.meanwhile(v);
                watch.LetGo();
            });
            poll.start(1);
            // Returns true even in the case where the target turns out to be gone.
            EXPECT_TRUE(v.DoKeyDown(K(Keys::Down)));
        }
        EXPECT_TRUE(acted) << "the target was not looked at on a worker";
        EXPECT_EQ(inputtest::Selection(v), c.selected);
        EXPECT_EQ(log, c.events);
        Names rows;
        for (int32_t i = 0; i <= v.ListCount(); ++i) rows.push_back(v.List(i));
        EXPECT_EQ(std::count(rows.begin(), rows.end(), "f14"), c.targetShown ? 1 : 0) << ::testing::PrintToString(rows);
        // f15 is the row that slides into the old index of f14, so its loss would show that a row
        // was dropped by position.
        EXPECT_EQ(std::count(rows.begin(), rows.end(), "f15"), 1) << ::testing::PrintToString(rows);
        EXPECT_TRUE(v.IsConsistent());
        v.NoUpdate = false;
        w->Close();
    }
}

// An empty view uses up every key and only hides the rename field.
TEST_F(InputKeysTest, EmptyViewUsesEveryKey)
{
    TempDir empty;
    auto w = inputtest::Pane(empty, 0, log);
    // In a filled view Return is passed on and 'a' starts type-to-select; here each key is just
    // used up.
    for (char c : {Keys::Down, Keys::Return, Keys::Space, 'a'}) {
        log.clear();
        EXPECT_TRUE(w->View->DoKeyDown(K(c)));
        EXPECT_EQ(log, (Names{"hide"}));
    }
}

// Type-to-select joins keys less than a second apart and compares names case-blind,
// non-ASCII letters and names that are not UTF-8 included.
TEST_F(InputKeysTest, TypeToSelect)
{
    TempDir names;
    // The last name is split into two literals because a hex escape takes in every hex digit after
    // it, and the "b" and "e" would become part of it.
    const Names fixture = {"Alpha",
                           "beta",
                           "echo",
                           "Rex",
                           "red",
                           "\xff\xfe-bytes",
                           "Zed",
                           "\xc3\x9c"
                           "ber"};
    for (const auto& n : fixture) names.File(n);
    auto w = inputtest::Pane(names, 0, log);
    auto& v = *w->View;
    v.SetFocus();
    struct Step {
        std::string key;
        // Under 60 ticks the key joins the prefix: "x" after 59 makes "rEx" and finds Rex, while
        // "e" after 60 starts afresh and finds echo.
        int32_t after;   // ticks since the key before
        bool used;
        std::string selected;
    } const steps[] = {
        {"r", 100, true, "red"},
        {"E", 10, true, "red"},
        {"x", 59, true, "Rex"},
        {"e", 60, true, "echo"},
        {"z", 100, true, "Zed"},
        {K(Keys::Tab), 10, false, "Zed"},
        {"\xc3\xbc", 100, true,
         "\xc3\x9c"
         "ber"},
        {"b", 100, true, "beta"},
        {K(Keys::Escape), 30, false, "beta"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.key);
        clock.now += s.after;
        EXPECT_EQ(v.DoKeyDown(s.key), s.used);
        EXPECT_EQ(inputtest::Selection(v), Names{s.selected});
        // The time is noted even for Tab and Escape, which are not used.
        EXPECT_EQ(v.lastKeyPressedAt(), clock.now);
    }
    // Escape came 30 ticks after "b", so it was joined to the prefix although it selected nothing.
    EXPECT_EQ(v.lastKeyPressed(), "b\x1b");
    // Navigation keys neither reset nor extend the prefix.
    clock.now += 10;
    ft::KeyPress(*w, K(Keys::Down));
    // Ten ticks is within the joining time, so Down would show up here if it counted as typing.
    EXPECT_EQ(v.lastKeyPressed(), "b\x1b");
}

// Right and Left on tree rows: expand, step into the first child, go up, collapse; Right
// on the expanded last row beeps.
TEST_F(InputKeysTest, TreeRowsOpenAndClose)
{
    dir.Dir("d-folder/inner");
    EmptyWindow w(400, 300);
    auto tree = inputtest::Tree(w, dir, {"d-folder"}, log);
    tree->SetFocus();
    tree->Selected(0, true);

    EXPECT_FALSE(tree->DoKeyDown(K(Keys::Right)));
    // The children are read in the background; the row count is right only once that read is done.
    EXPECT_TRUE(testsupport::ReadsDone(*tree));
    EXPECT_EQ(tree->ListCount(), 1);
    EXPECT_EQ(log, (Names{"hide"}));
    // The folder is open now, so the same key moves on to its first child, still returning false.
    EXPECT_FALSE(tree->DoKeyDown(K(Keys::Right)));
    EXPECT_EQ(inputtest::Selection(*tree), (Names{"inner"}));
    EXPECT_EQ(log, (Names{"hide", "hide", "change:inner"}));
    log.clear();
    EXPECT_FALSE(tree->DoKeyDown(K(Keys::Left)));
    // Left only reports "up" here; the selection stays on inner, which the next Right expands as
    // row 1.
    EXPECT_EQ(log, (Names{"hide", "up:inner"}));

    // The expanded last row has no next row.
    dir.Dir("d-folder/inner/deep");
    tree->DoKeyDown(K(Keys::Right));
    ASSERT_TRUE(testsupport::ReadsDone(*tree));
    ASSERT_TRUE(tree->Expanded(1));
    tree->ListIndex(2);
    tree->DoKeyDown(K(Keys::Right));
    ASSERT_TRUE(testsupport::ReadsDone(*tree));
    // The folder deep is empty, so it counts as expanded without adding a row, and index 2 stays
    // the last.
    ASSERT_TRUE(tree->Expanded(2));
    ASSERT_EQ(tree->ListCount(), 2);
    // Taken after the expansions, so the difference comes from the next key alone.
    const int32_t beeps = fw::BeepCount();
    tree->DoKeyDown(K(Keys::Right));
    EXPECT_EQ(fw::BeepCount(), beeps + 1);

    tree->ListIndex(0);
    EXPECT_FALSE(tree->DoKeyDown(K(Keys::Left)));
    EXPECT_FALSE(tree->Expanded(0));
    // Collapsing the top row removes inner and deep together, leaving index 0 as the last.
    EXPECT_EQ(tree->ListCount(), 0);
}

// Space hands the selection to Quick Look in selection order.
TEST_F(InputKeysTest, SpaceShowsQuickLook)
{
    auto w = Pane(0);
    auto& v = *w->View;
    // Selected against list order, so the paths checked below can match only if selection order is
    // kept.
    w->Select({"f13", "f11"}, true);
    // Closes a preview that may still be open, so that IsOpen speaks for this key press.
    finder::PreviewWindow::Close();
    MGlobals::QL = New<QuickLookPreview>();
    EXPECT_TRUE(v.DoKeyDown(K(Keys::Space)));
    ASSERT_TRUE(testsupport::WaitUntil([] { return finder::PreviewWindow::IsOpen(); }));
    EXPECT_EQ(finder::PreviewWindow::ShownPaths(), (Names{dir / "f13", dir / "f11"}));
    EXPECT_EQ(inputtest::Selection(v), (Names{"f13", "f11"}));
    finder::PreviewWindow::Close();
    // The global outlives the test, and the table's Space case expects to run without Quick Look.
    MGlobals::QL = nullptr;
}
