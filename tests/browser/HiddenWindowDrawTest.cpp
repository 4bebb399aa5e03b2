// A file view whose window is off screen draws at its first paint once shown: what it shows
// then is what it holds, never the rows it had before it was hidden.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

// The rows a view holds, as depth and name.
std::vector<std::pair<int32_t, std::string>> Rows(DragCanvas& view)
{
    std::vector<std::pair<int32_t, std::string>> rows;
    for (int32_t i = 0; i <= view.ListCount(); ++i) {
        const fw::Ref<DragPic> row = view.Item(i);
        const auto record = row ? row->GetNativeFileRecord() : nullptr;
        rows.emplace_back(row ? row->Depth : -1, record ? record->Name : std::string());
    }
    return rows;
}

}   // namespace

TEST_F(HiddenWindowDraw, ViewsChangedWhileHiddenShowTheirRowsOnceShown)
{
    for (const char* name : {"one", "two"}) testfs::WriteFile(HomePath() + "/" + name + ".txt", name);
    const std::string other = temp / "other";
    testfs::MakeDir(other);
    for (const char* name : {"a-much-longer-name.txt", "b.txt", "c.txt", "d.txt"})
        testfs::WriteFile(other + "/" + name, name);

    auto w = fw::New<TrovexWND>(false);
    ASSERT_TRUE(TreeSettled(*w));
    w->Show();
    auto pane = w->CanvFileList();
    auto tree = w->List1();
    const QImage paneBefore = Drawn(*w, *pane), treeBefore = Drawn(*w, *tree);

    // The tree also lists the temporary folders' parent, which other programs change at any
    // time: a first paint is held against a fresh one only when no such change came between,
    // else the window goes through another hidden change.
    bool compared = false;
    for (int attempt = 0; attempt < 10 && !compared; ++attempt) {
        const std::string folder = attempt % 2 == 0 ? other : HomePath();
        w->Hide();
        TrovexWNDTestAccess::ShowFolder(*w, Item(folder));
        ASSERT_TRUE(TreeSettled(*w));
        ASSERT_EQ(Shown(*w), folder);
        w->Show();
        const QImage paneAfter = Drawn(*w, *pane), treeAfter = Drawn(*w, *tree);
        const auto treeRows = Rows(*tree);
        if (attempt == 0) {
            ASSERT_EQ(pane->ListCount(), 3);
            EXPECT_NE(paneAfter, paneBefore) << "the pane shows the folder listed while hidden";
            EXPECT_NE(treeAfter, treeBefore) << "the tree shows the folder opened while hidden";
        }

        // Drawn afresh now, the views look exactly as the first paint left them.
        pane->PaintNow();
        tree->PaintNow();
        EXPECT_EQ(pane->BackingImage(), paneAfter);
        if (Rows(*tree) != treeRows) continue;
        EXPECT_EQ(tree->BackingImage(), treeAfter);
        compared = true;
    }
    EXPECT_TRUE(compared) << "the tree's folders kept changing";
    w->Close();
}
