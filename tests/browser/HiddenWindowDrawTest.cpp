// A file view whose window is off screen draws at its first paint once shown: what it shows
// then is what it holds, never the rows it had before it was hidden.

#include <gtest/gtest.h>

#include <string>

#include <QImage>

#include "Access.h"
#include "BrowserWorld.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "support/EventWait.h"
#include "support/NoticesHeld.h"
#include "support/TestHarness.h"

namespace {

using HiddenWindowDraw = BrowserWorld;

// The views as their window shows them once no repaint is waiting (the window's paint done),
// and the same views drawn afresh right after. No event is handled between the two, so a
// worker's read coming in (a row's look finding its folder gone) cannot change the rows that
// one drew and the other did not.
struct Shows {
    QImage pane, tree, paneAfresh, treeAfresh;
};
Shows Drawn(TrovexWND& w)
{
    auto pane = w.CanvFileList();
    auto tree = w.List1();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !pane->UpdatePending() && !tree->UpdatePending(); }));
    fw::test::Render(w);
    Shows shows{pane->BackingImage().copy(), tree->BackingImage().copy(), {}, {}};
    pane->PaintNow();
    tree->PaintNow();
    shows.paneAfresh = pane->BackingImage().copy();
    shows.treeAfresh = tree->BackingImage().copy();
    return shows;
}

}   // namespace

TEST_F(HiddenWindowDraw, ViewsChangedWhileHiddenShowTheirRowsOnceShown)
{
    // The tree also lists the temporary folders' parent, which other programs change at any
    // time: their notices are held, so the views settle between the test's own changes.
    testsupport::NoticesHeld notices;
    for (const char* name : {"one", "two"}) testfs::WriteFile(HomePath() + "/" + name + ".txt", name);
    const std::string other = temp / "other";
    testfs::MakeDir(other);
    for (const char* name : {"a-much-longer-name.txt", "b.txt", "c.txt", "d.txt"})
        testfs::WriteFile(other + "/" + name, name);

    auto w = fw::New<TrovexWND>(false);
    ASSERT_TRUE(TreeSettled(*w));
    w->Show();
    const Shows before = Drawn(*w);

    w->Hide();
    TrovexWNDTestAccess::ShowFolder(*w, Item(other));
    ASSERT_TRUE(TreeSettled(*w));
    ASSERT_EQ(Shown(*w), other);
    w->Show();
    const Shows after = Drawn(*w);
    ASSERT_EQ(w->CanvFileList()->ListCount(), 3);
    EXPECT_NE(after.pane, before.pane) << "the pane shows the folder listed while hidden";
    EXPECT_NE(after.tree, before.tree) << "the tree shows the folder opened while hidden";
    // Drawn afresh, the views look exactly as the window's paint left them.
    EXPECT_EQ(after.paneAfresh, after.pane);
    EXPECT_EQ(after.treeAfresh, after.tree);
    w->Close();
}
