// A file view whose window is off screen draws at its first paint once shown: what it shows
// then is what it holds, never the rows it had before it was hidden.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include "Access.h"
#include "BrowserWorld.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "support/EventWait.h"
#include "support/TestHarness.h"

namespace {

using HiddenWindowDraw = BrowserWorld;

// The view as its window shows it once no repaint is waiting (the window's paint done).
QImage Drawn(TrovexWND& w, DragCanvas& view)
{
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !view.UpdatePending(); }));
    QCoreApplication::processEvents();
    fw::test::Render(w);
    return view.BackingImage().copy();
}

}  // namespace

TEST_F(HiddenWindowDraw, ViewsChangedWhileHiddenShowTheirRowsOnceShown)
{
    for (const char* name : {"one", "two"}) testfs::WriteFile(HomePath() + "/" + name + ".txt", name);
    const std::string other = temp / "other";
    testfs::MakeDir(other);
    for (const char* name : {"a-much-longer-name.txt", "b.txt", "c.txt", "d.txt"}) testfs::WriteFile(other + "/" + name, name);

    auto w = fw::New<TrovexWND>(false);
    w->Show();
    auto pane = w->CanvFileList();
    auto tree = w->List1();
    const QImage paneBefore = Drawn(*w, *pane), treeBefore = Drawn(*w, *tree);

    w->Hide();
    TrovexWNDTestAccess::ShowFolder(*w, Item(other));
    ASSERT_EQ(Shown(*w), other);
    ASSERT_EQ(pane->ListCount(), 3);
    w->Show();
    const QImage paneAfter = Drawn(*w, *pane), treeAfter = Drawn(*w, *tree);
    EXPECT_NE(paneAfter, paneBefore) << "the pane shows the folder listed while hidden";
    EXPECT_NE(treeAfter, treeBefore) << "the tree shows the folder opened while hidden";

    // Drawn afresh now, the views look exactly as the first paint left them.
    pane->PaintNow();
    tree->PaintNow();
    EXPECT_EQ(pane->BackingImage(), paneAfter);
    EXPECT_EQ(tree->BackingImage(), treeAfter);
    w->Close();
}
