#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fileview/DragCanvas.h"
#include "fileview/ListingTestSupport.h"
#include "fs/FolderSize.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Exceptions.h"
#include "prefs/mPreferences.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"

using fw::New;
using fw::Ref;
using testfs::TempDir;
using Names = std::vector<std::string>;

namespace {

// A record whose kind can no longer be read once `failing` is set.
class FlakyRecord : public FastFolderItem {
public:
    using FastFolderItem::FastFolderItem;
    bool* failing = nullptr;
    std::string FileKind() override
    {
        if (failing && *failing) throw fw::RuntimeException("kind lookup failed");
        return FastFolderItem::FileKind();
    }
};

class DragCanvasSortTest : public ::testing::Test {
protected:
    void Fill(const Names& names, int32_t mode = 2)
    {
        view.Width = 600;
        view.Height = 300;
        view.IconSize = 16;
        view.SetListColumns();
        view.SetView(mode);
        for (const auto& n : names) {
            if (!dir.Exists(n)) dir.File(n, n);
            auto rec = New<FlakyRecord>(dir.Item(n));
            rec->failing = &failing;
            view.AddFile(rec, 0);
        }
        view.Resized(true);
    }
    Names Rows() const
    {
        Names out;
        for (int32_t i = 0; i <= view.ListCount(); ++i) out.push_back(view.List(i));
        return out;
    }
    Names Selected() const
    {
        Names out;
        for (const auto& item : view.SelectedItems()) out.push_back(item->GetNativeFileRecord()->Name);
        return out;
    }
    int32_t IndexOf(const std::string& name) const
    {
        for (int32_t i = 0; i <= view.ListCount(); ++i)
            if (view.List(i) == name) return i;
        return -1;
    }

    bool failing = false;
    TempDir dir;
    DragCanvas view;
};

// Header clicks: another column sorts ascending, the same column reverses; the selection
// stays with its files and is listed in index order afterwards.
TEST_F(DragCanvasSortTest, HeaderClicksSortAndReverseWithTheSelection)
{
    Fill({"delta", "alpha", "echo", "charlie", "bravo"});
    view.HeadingIndex = 4;
    for (const char* n : {"echo", "bravo"}) view.Selected(IndexOf(n), true);
    const auto& edges = view.cWidths->ColumnWidths;

    struct Step {
        int32_t x;
        Names rows;
        bool descending;
    };
    const std::vector<Step> steps = {
        {5, {"alpha", "bravo", "charlie", "delta", "echo"}, false},
        {edges[0] - 1, {"echo", "delta", "charlie", "bravo", "alpha"}, true},
        {edges[0] - 1, {"alpha", "bravo", "charlie", "delta", "echo"}, false},
        {edges[4] + 3, {"alpha", "bravo", "charlie", "delta", "echo"}, false},   // past the columns
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.x);
        view.HeaderPressed(step.x);
        EXPECT_EQ(Rows(), step.rows);
        EXPECT_EQ(view.DescendingSort, step.descending);
        EXPECT_EQ(view.HeadingIndex, 0);
        EXPECT_TRUE(view.IsSelected(IndexOf("echo")));
        EXPECT_TRUE(view.IsSelected(IndexOf("bravo")));
        EXPECT_EQ(view.ListIndex(), std::max(IndexOf("echo"), IndexOf("bravo")));
        EXPECT_TRUE(view.IsConsistent());
    }
}

// A file inserted at its place (-2) lands where the view's column and direction put it.
TEST_F(DragCanvasSortTest, InsertAtItsPlaceFollowsTheViewsOrder)
{
    struct Case {
        bool descending;
        Names start;
        Names expected;
    };
    const std::vector<Case> cases = {
        {false, {"b", "d"}, {"b", "c", "d"}},
        {true, {"d", "b"}, {"d", "c", "b"}},
        {true, {"d"}, {"d", "c"}},
        {false, {"d"}, {"c", "d"}},
    };
    dir.File("c");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descending);
        view.DeleteAllFiles();
        Fill(c.start);
        view.HeadingIndex = 0;
        view.DescendingSort = c.descending;
        view.InsertFile(dir.Item("c"), -2, 0);
        EXPECT_EQ(Rows(), c.expected);
        EXPECT_FALSE(view.IsSelected(view.FindFileInList(0, dir.Item("c"))));
    }
}

// A comparison that fails part way leaves the view drawing: NoUpdate down, the wait
// cursor back, the selection agreeing with the flags, every file still listed once.
TEST_F(DragCanvasSortTest, FailedSortLeavesTheViewDrawing)
{
    Fill({"c", "a", "d", "b", "e", "f"});
    for (const char* n : {"d", "a"}) view.Selected(IndexOf(n), true);
    failing = true;
    EXPECT_THROW(view.Sort(4, 0, false, false), fw::RuntimeException);
    EXPECT_FALSE(view.NoUpdate);
    EXPECT_TRUE(fw::AutoWaitCursorEnabled());
    EXPECT_TRUE(view.IsConsistent());
    EXPECT_EQ(view.SelCount(), 2);
    Names rows = Rows();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (Names{"a", "b", "c", "d", "e", "f"}));
    failing = false;
    view.Sort(0, 0, false, false);
    EXPECT_EQ(Rows(), (Names{"a", "b", "c", "d", "e", "f"}));
}

// A listing that started a size thread gets a fresh one after each sort, also when the
// first has finished and let go of itself; only in details mode with the setting on.
TEST_F(DragCanvasSortTest, SortRestartsTheSizeThreadTheListingStarted)
{
    struct Case {
        int32_t mode;
        bool setting;
        bool started;
        bool expected;
    };
    const std::vector<Case> cases = {
        {2, true, true, true},
        {2, false, true, false},
        {0, true, true, false},
        {2, true, false, false},
    };
    const bool saved = mPreferences::CalculateFolderSize;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.setting) + " " + std::to_string(c.started));
        DragCanvas v;
        v.Width = 600;
        v.Height = 300;
        v.IconSize = 16;
        v.SetListColumns();
        v.SetView(c.mode);
        for (const char* n : {"z", "y", "x"}) {
            if (!dir.Exists(n)) dir.Dir(n);
            v.AddFile(New<FastFolderItem>(dir.Item(n)), 0);
        }
        mPreferences::CalculateFolderSize = c.setting;
        if (c.started) {
            v.StartFolderSizes();
            v.KillFolderSizeCounter();   // what a finished thread does
        }
        v.Sort(0, 0, false, false);
        EXPECT_EQ(v.FolderCalc != nullptr, c.expected);
        v.KillFolderSizeCounter();
    }
    mPreferences::CalculateFolderSize = saved;
}

// A view that goes while its folder sizes are still to be counted (no window closed it) stops
// the count, which ends without looking at the view again.
TEST_F(DragCanvasSortTest, AViewThatGoesStopsItsFolderSizes)
{
    for (const char* n : {"x", "y"}) dir.Dir(n);
    auto v = New<DragCanvas>();
    listingtest::Prepare(*v, 2, 600, 300);
    for (const char* n : {"x", "y"}) v->AddFile(New<FastFolderItem>(dir.Item(n)), 0);
    v->StartFolderSizes();
    const std::weak_ptr<FolderSize> counter = v->FolderCalc.shared();
    v = nullptr;
    EXPECT_TRUE(testsupport::WaitUntil([&] { return counter.expired(); }));
}

}   // namespace
