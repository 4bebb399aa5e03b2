#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <utility>
#include <vector>

#include "Access.h"
#include "BrowserWorld.h"
#include "bars/PathField.h"
#include "bars/ShelfLink.h"
#include "bars/Tabs.h"
#include "bars/ToolbarButton.h"
#include "bars/windowSplitter.h"
#include "controls/SearchFieldCanvas.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/controls/ScrollBar.h"
#include "prefs/PreferenceKeys.h"
#include "support/ReadsDone.h"
#include "support/TestHarness.h"

// The rows and panes of a browser window after the steps that change them: nothing overlaps, the
// tree and the pane reach the window's bottom, and the bars follow their views.
namespace {

struct Box {
    std::string name;
    int32_t left, top, right, bottom;
};

Box BoxOf(const std::string& name, const fw::RectControl& c)
{
    return {name, c.Left(), c.Top(), c.Left() + c.Width(), c.Top() + c.Height()};
}

bool Overlap(const Box& a, const Box& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class PaneLayout : public BrowserWorld {
protected:
    // The shown controls that must not overlap one another (the splitters lie over the edges
    // they move, on purpose).
    static std::vector<Box> Boxes(TrovexWND& w)
    {
        std::vector<Box> boxes;
        const std::pair<std::string, fw::Ref<fw::RectControl>> named[] = {
            {"TabBar", w.TabBar()},
            {"PathField", w.PathField()},
            {"btnSnapBAck", w.btnSnapBAck()},
            {"CNVRoundField", w.CNVRoundField()},
            {"List1", w.List1()},
            {"FolderListvScroll", w.FolderListvScroll()},
            {"CanvFileList", w.CanvFileList()},
            {"ScrollBar1", w.ScrollBar1()},
            {"ScrollBar2", w.ScrollBar2()},
        };
        for (const auto& [name, c] : named)
            if (c && c->Visible()) boxes.push_back(BoxOf(name, *c));
        for (int32_t i = 1; auto link = w.FileLink(i); ++i)
            if (link->Visible()) boxes.push_back(BoxOf("FileLink" + std::to_string(i), *link));
        return boxes;
    }

    // The preview is closed: its splitter lies at the window's bottom and the tree reaches it;
    // the pane and its bars fill the rest below the rows; no two shown controls overlap.
    static void ExpectLaidOut(TrovexWND& w)
    {
        const auto tree = w.List1();
        const auto pane = w.CanvFileList();
        const auto vBar = w.ScrollBar1();
        const auto hBar = w.ScrollBar2();
        const auto split = w.HorizontalResize();
        EXPECT_EQ(split->Top() + split->Height(), w.Height());
        EXPECT_EQ(tree->Top() + tree->Height(), split->Top());
        EXPECT_EQ(w.FolderListvScroll()->Top(), tree->Top());
        EXPECT_EQ(w.FolderListvScroll()->Height(), tree->Height());
        EXPECT_EQ(pane->Top(), tree->Top());
        EXPECT_EQ(vBar->Top(), pane->Top());
        EXPECT_EQ(vBar->Height(), pane->Height());
        EXPECT_EQ(hBar->Top(), pane->Top() + pane->Height());
        EXPECT_EQ(hBar->Top() + hBar->Height(), w.Height());

        const std::vector<Box> boxes = Boxes(w);
        for (size_t a = 0; a < boxes.size(); ++a) {
            EXPECT_LE(boxes[a].bottom, w.Height()) << boxes[a].name;
            for (size_t b = a + 1; b < boxes.size(); ++b)
                EXPECT_FALSE(Overlap(boxes[a], boxes[b]))
                    << boxes[a].name << " and " << boxes[b].name << ": " << boxes[a].left << "," << boxes[a].top << "-"
                    << boxes[a].right << "," << boxes[a].bottom << " / " << boxes[b].left << "," << boxes[b].top << "-"
                    << boxes[b].right << "," << boxes[b].bottom;
        }
    }
};

}   // namespace

TEST_F(PaneLayout, NothingOverlapsAndThePanesReachTheBottom)
{
    for (int i = 1; i <= 5; ++i) testfs::MakeDir(temp / ("F" + std::to_string(i)));
    enum Tabs { kAsMade, kHidden, kHiddenThenShown };
    for (int32_t shelf = 0; shelf <= 3; ++shelf) {
        for (Tabs tabs : {kAsMade, kHidden, kHiddenThenShown}) {
            SCOPED_TRACE(testing::Message() << "shelf " << shelf << ", tabs " << tabs);
            auto w = fw::New<TrovexWND>(true);
            w->Show();
            for (int i = 1; i <= 5; ++i) w->AddLink(Item(temp / ("F" + std::to_string(i))), false, -1);
            TrovexWNDTestAccess::ShowLinksBar(*w, shelf);
            const int32_t treeTop = w->List1()->Top();
            if (tabs != kAsMade) TrovexWNDTestAccess::ShowHideTabBar(*w, false);
            if (tabs == kHiddenThenShown) TrovexWNDTestAccess::ShowHideTabBar(*w, true);
            w->btnSnapBAck()->enable(true);   // a snap-back folder was marked
            QCoreApplication::processEvents();

            if (tabs == kHiddenThenShown) {
                EXPECT_EQ(w->List1()->Top(), treeTop);
            }
            ExpectLaidOut(*w);
            w->Close();
        }
    }
}

// For a person to look at: the tree down to the window's bottom, beside the pane and its bars.
TEST_F(PaneLayout, TheTreeFillsItsPane)
{
    auto w = fw::New<TrovexWND>(true);
    w->Show();
    TrovexWNDTestAccess::ShowLinksBar(*w, 1);
    TrovexWNDTestAccess::ShowHideTabBar(*w, false);
    TrovexWNDTestAccess::ShowHideTabBar(*w, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->List1()->Top() + w->List1()->Height(), w->HorizontalResize()->Top());
    EXPECT_EQ(w->HorizontalResize()->Top() + w->HorizontalResize()->Height(), w->Height());
    // The picture shows the tree opened down to the window's folder, as its reads leave it.
    EXPECT_TRUE(testsupport::ReadsDone(*w->List1()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(fw::test::SavePNG(*w, fw::test::BuildFolderPNG("TrovexTreeFillsItsPane")));
    w->Close();
}

// A window as the application makes one, before any shelf or tab change: laid out as above
// from the start, for each shelf size the preferences may hold. For a person to look at too.
TEST_F(PaneLayout, ABrandNewWindowIsLaidOutAtOnce)
{
    for (int32_t shelf = 0; shelf <= 3; ++shelf) {
        SCOPED_TRACE(testing::Message() << "shelf " << shelf);
        PreferenceKeys::LinksSize.Set(shelf);
        auto w = fw::New<TrovexWND>(true);
        w->Show();
        QCoreApplication::processEvents();
        ExpectLaidOut(*w);
        if (shelf == 1) {
            EXPECT_TRUE(fw::test::SavePNG(*w, fw::test::BuildFolderPNG("TrovexBrandNewWindow")));
        }
        w->Close();
    }
}
