// The folder tree looks at no folder on the window's thread: with every status read of one
// folder held on the disk (a network mount that stopped answering), opening its row, choosing
// it and finding it go on workers while the window paints and takes keys.
#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BrowserWorld.h"
#include "PaintCount.h"
#include "ViewRows.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FastFolderItem.h"
#include "prefs/mPreferences.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/StatWatch.h"
#include "support/TestHarness.h"

namespace {

class TreeOffWindowThreadTest : public BrowserWorld {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        mPreferences::SelectExpanded = false;
        mPreferences::SingleClickBrowsing = false;
    }
};

struct Case {
    const char* what;
    bool slowOpen;   // the slow folder's row is open before its reads are held
    std::function<void(TrovexWND&, cFolderLister&, const std::string& slow)> act;
    std::string rows;       // afterwards
    std::string selected;   // the selected row's folder below P afterwards, "" none
    std::string current;    // the window's current folder below P afterwards, "" unchanged
};

}   // namespace

TEST_F(TreeOffWindowThreadTest, ASlowFolderIsLookedAtOnlyOnWorkers)
{
    const auto rowOf = [](cFolderLister& tree, const std::string& path) {
        for (int32_t i = 0; i <= tree.ListCount(); ++i)
            if (tree.Item(i)->GetNativeFileRecord()->RecordedPath() == path) return i;
        return -1;
    };
    const Case cases[] = {
        {"its row opened by the Right key", false,
         [&](TrovexWND& w, cFolderLister& tree, const std::string& slow) {
             tree.ListIndex(rowOf(tree, slow));
             fw::test::KeyPress(w, Qt::Key_Right);
         },
         "P .b .slow ..x", "slow", ""},
        {"its row chosen by the Down key", false,
         [&](TrovexWND& w, cFolderLister& tree, const std::string& slow) {
             tree.ListIndex(rowOf(tree, slow) - 1);
             fw::test::KeyPress(w, Qt::Key_Down);
         },
         "P .b .slow", "slow", "slow"},
        {"a path opened through it", false,
         [](TrovexWND&, cFolderLister& tree, const std::string& slow) {
             tree.ExpandParents(fw::FolderItem::FromPath(slow + "/x"));
         },
         "P .b .slow ..x", "slow/x", ""},
        {"a change of it followed", true,
         [](TrovexWND&, cFolderLister& tree, const std::string& slow) {
             ASSERT_EQ(::mkdir((slow + "/y").c_str(), 0755), 0);
             tree.FollowFolder(fw::FolderItem::FromPath(slow));
         },
         "P .b .slow ..x ..y", "", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string p = temp / ("case" + std::to_string(n++)) + "/P";
        testfs::MakeDir(p.substr(0, p.size() - 2));
        for (const char* d : {"", "/b", "/slow", "/slow/x"}) testfs::MakeDir(p + d);
        const std::string slow = p + "/slow";
        auto w = NewWindow();
        w->Show();
        auto tree = w->List1();
        tree->DeleteAllFiles();
        tree->AddFile(fw::New<FastFolderItem>(Item(p)), 1);
        tree->Expanded(0, true);
        ASSERT_TRUE(TreeSettled(*w));
        if (c.slowOpen) {
            tree->Expanded(rowOf(*tree, slow), true);
            ASSERT_TRUE(TreeSettled(*w));
        }
        tree->SetFocus();
        const std::string currentBefore = Shown(*w);

        std::vector<std::string> onWindowThread;
        {
            // Not drawn meanwhile: drawing a row looks at its folder, which is not the tree's
            // reading; the window's painting goes on all the same.
            tree->NoUpdate = true;
            PaintCount paints(tree->widget());
            testsupport::StatWatch watch(slow);
            c.act(*w, *tree, slow);
            ASSERT_TRUE(testsupport::WaitUntil([&] { return watch.Holding(); }))
                << "the slow folder was not looked at on a worker";
            // While the worker waits on the disk the window paints and takes keys.
            paints.painted = 0;
            tree->widget()->update();
            EXPECT_TRUE(testsupport::WaitUntil([&] { return paints.painted > 0; })) << "the window did not paint";
            tree->KeyPressed = false;
            fw::test::PostKey(*w, " ");
            EXPECT_TRUE(testsupport::WaitUntil([&] { return tree->KeyPressed; })) << "a key was not taken";
            EXPECT_TRUE(watch.Holding());
            onWindowThread = watch.OnWindowThread();
            tree->KeyPressed = false;
        }
        const auto slowRead = std::find_if(onWindowThread.begin(), onWindowThread.end(), [&](const std::string& path) {
            return path == slow || path.rfind(slow + "/", 0) == 0;
        });
        EXPECT_EQ(slowRead, onWindowThread.end()) << "read on the window's thread: " << *slowRead;

        ASSERT_TRUE(TreeSettled(*w));
        tree->NoUpdate = false;
        EXPECT_EQ(TreeRows(*tree), c.rows);
        const int32_t selected = tree->ListIndex();
        EXPECT_EQ(selected >= 0 ? tree->Item(selected)->GetNativeFileRecord()->RecordedPath() : "",
                  c.selected.empty() ? "" : p + "/" + c.selected);
        EXPECT_EQ(Shown(*w), c.current.empty() ? currentBefore : p + "/" + c.current);
        EXPECT_TRUE(tree->IsConsistent());
        w->Close();
    }
}
