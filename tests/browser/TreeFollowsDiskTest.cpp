// The folder tree keeps step with the disk below its open rows: renames, folders made or
// removed by this program or another, and the invisibles setting.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BrowserWorld.h"
#include "core/MGlobals.h"
#include "core/StdAlert.h"
#include "extras/delete/DeleteWND.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fileview/model/DragPic.h"
#include "fs/FastFolderItem.h"
#include "fs/FileCommands.h"
#include "platform/fw/gui/Dialogs.h"
#include "prefs/mPreferences.h"
#include "bars/PathField.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/NoticesHeld.h"
#include "support/TestHarness.h"

namespace {

using fw::FolderItem;

// A window whose tree shows the folder "P" open, and in it "a" open:
//   P/a/x, P/b, P/.h (invisible)
class TreeFollowsDiskTest : public BrowserWorld {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        mPreferences::SelectExpanded = false;
        mPreferences::SingleClickBrowsing = false;
        showInvisiblesBefore_ = MGlobals::ShowInvisibles;
        dialogs_ = fw::SetDialogAnswererForTesting([](const fw::DialogRequest&) { return fw::DialogAnswer{}; });
        DeleteWND::SetConfirmForTesting([](const std::string&) { return StdAlert::kDefaultButton; });
    }
    void TearDown() override
    {
        DeleteWND::SetConfirmForTesting(nullptr);
        fw::SetDialogAnswererForTesting(dialogs_);
        MGlobals::ShowInvisibles = showInvisiblesBefore_;
        BrowserWorld::TearDown();
    }

    // The folder `n`/P of the temporary folder, made with the folders `below` it, as the one
    // root of a new window's tree, open, and its sub-folder "a" open too.
    fw::Ref<TrovexWND> WindowOnP(int n, const std::string& name, const std::vector<std::string>& below, std::string& p)
    {
        p = temp / (name + std::to_string(n)) + "/P";
        testfs::MakeDir(p.substr(0, p.size() - 2));
        for (const auto& d : below) testfs::MakeDir(p + d);
        auto w = NewWindow();
        auto tree = w->List1();
        tree->DeleteAllFiles();
        tree->AddFile(fw::New<FastFolderItem>(Item(p)), 1);
        tree->Expanded(0, true);
        EXPECT_TRUE(TreeSettled(*w));
        tree->Expanded(tree->FindFileInList(0, Item(p + "/a")), true);
        EXPECT_TRUE(TreeSettled(*w));
        return w;
    }

    bool showInvisiblesBefore_ = false;
    fw::DialogAnswerer dialogs_;
};

// The tree's rows as TreeRows writes them, by the names the rows were read with: a row whose
// folder went shows its old name rather than failing.
std::string Rows(cFolderLister& tree)
{
    std::string out;
    for (int32_t i = 0; i <= tree.ListCount(); ++i) {
        const auto record = tree.Item(i)->GetNativeFileRecord();
        out += (out.empty() ? "" : " ") + std::string(tree.GetItemDepth(i) - 1, '.') + (record ? record->Name : "?");
    }
    return out;
}

struct Case {
    const char* what;
    bool invisiblesShown;   // at the start
    bool paneOnP;           // the pane lists P (else the fixture folder)
    std::function<void(TrovexWND&, const std::string& p)> change;
    std::string rows;   // the tree's rows afterwards
};

}   // namespace

TEST_F(TreeFollowsDiskTest, TheTreesRowsMatchTheDiskAfterEachChange)
{
    const Case cases[] = {
        {"a rename by the program, the pane on the folder", false, true,
         [](TrovexWND&, const std::string& p) { ASSERT_EQ(FileCommands::FSRename(Item(p + "/b"), "c"), 0); },
         "P .a ..x .c"},
        {"a rename of an open folder", false, true,
         [](TrovexWND&, const std::string& p) { ASSERT_EQ(FileCommands::FSRename(Item(p + "/a"), "z"), 0); },
         "P .b .z ..x"},
        {"a folder made from outside, the pane elsewhere", false, false,
         [](TrovexWND&, const std::string& p) { ASSERT_EQ(::mkdir((p + "/d").c_str(), 0755), 0); }, "P .a ..x .b .d"},
        {"a folder made from outside in an open sub-folder", false, false,
         [](TrovexWND&, const std::string& p) { ASSERT_EQ(::mkdir((p + "/a/y").c_str(), 0755), 0); },
         "P .a ..x ..y .b"},
        {"a folder removed from outside", false, false,
         [](TrovexWND&, const std::string& p) { ASSERT_EQ(::rmdir((p + "/a/x").c_str()), 0); }, "P .a .b"},
        {"a folder deleted through the delete window", false, true,
         [](TrovexWND& w, const std::string& p) {
             auto del = DeleteWND::Instance();
             del->SetBrowserWindow(&w);
             del->AddItems(fw::Array<fw::Ref<FolderItem>>{Item(p + "/b")});
             del->p1_Action();
             ASSERT_FALSE(testfs::Exists(p + "/b"));
         },
         "P .a ..x"},
        {"invisible files turned off", true, true,
         [](TrovexWND& w, const std::string&) { w._ViewShowInvisibleFiles_Action(); }, "P .a ..x .b"},
        {"invisible files turned on", false, true,
         [](TrovexWND& w, const std::string&) { w._ViewShowInvisibleFiles_Action(); }, "P ..h .a ..x .b"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MGlobals::ShowInvisibles = c.invisiblesShown;
        std::string p;
        auto w = WindowOnP(n++, "P", {"", "/a", "/a/x", "/b", "/.h"}, p);
        auto tree = w->List1();
        w->CanvFileList()->ListFolderContents(Item(c.paneOnP ? p : FixturePath()));
        ASSERT_EQ(Rows(*tree), c.invisiblesShown ? "P ..h .a ..x .b" : "P .a ..x .b");

        c.change(*w, p);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Rows(*tree) == c.rows; }, 5000)) << Rows(*tree);
        // A pane on the folder reports its new folders too: the tree still shows each once.
        if (c.paneOnP) {
            EXPECT_TRUE(testsupport::WaitUntil([&] { return w->CanvFileList()->DirChanged->Quiet(); }, 5000));
        }
        EXPECT_EQ(Rows(*tree), c.rows);
        EXPECT_TRUE(tree->IsConsistent());
        w->Close();
    }
}

// A row opened again while a change merged above it moves it (opening lets events through):
// the folders that were open below that row open again, and no other row's.
TEST_F(TreeFollowsDiskTest, OpeningARowReopensItsFoldersWhenRowsMoveMeanwhile)
{
    struct Case {
        const char* what;
        std::string made, removed;   // below P, during the opening
        std::string rows;
    };
    const Case cases[] = {
        {"a folder made above", "0", "", "P .0 .a ..x ...deep .b"},
        {"a folder removed above", "", "0", "P .a ..x ...deep .b"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> below{"", "/a", "/a/x", "/a/x/deep", "/b"};
        if (!c.removed.empty()) below.push_back("/" + c.removed);
        std::string p;
        auto w = WindowOnP(n++, "Q", below, p);
        auto tree = w->List1();
        tree->Expanded(tree->FindFileInList(0, Item(p + "/a/x")), true);
        ASSERT_TRUE(TreeSettled(*w));
        const int32_t a = tree->FindFileInList(0, Item(p + "/a"));
        tree->Expanded(a, false);   // remembers that x was open

        // Runs while the row opens, from its first turn of the event loop.
        bool followed = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                if (!c.made.empty()) testfs::MakeDir(p + "/" + c.made);
                if (!c.removed.empty()) ::rmdir((p + "/" + c.removed).c_str());
                tree->FollowFolder(Item(p));
                followed = true;
            },
            Qt::QueuedConnection);
        tree->Expanded(a, true);
        // The reads to wait for are the opening's and the one the change asked for: a wait
        // begun before the change was followed would end with the opening's alone.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return followed; }));
        ASSERT_TRUE(TreeSettled(*w));
        EXPECT_EQ(Rows(*tree), c.rows);
        const int32_t moved = tree->FindFileInList(0, Item(p + "/a"));
        ASSERT_GE(moved, 0);
        EXPECT_EQ(tree->GetSubDirs(moved), "");
        EXPECT_TRUE(tree->IsConsistent());
        w->Close();
    }
}

// Going by the path field to a folder made a moment before, whose change its open folder has
// not reported yet (that takes ~150 ms), opens the folder's row and selects it all the same.
TEST_F(TreeFollowsDiskTest, GoingToAFolderMadeAMomentAgoOpensItsRow)
{
    struct Case {
        const char* what;
        std::string made;   // below P
        std::string rows;
    };
    const Case cases[] = {
        {"in an open folder", "/a/new", "P .a ..new ..x .b"},
        {"below a folder made too", "/c/new", "P .a ..x .b .c ..new"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string p;
        auto w = WindowOnP(n++, "G", {"", "/a", "/a/x", "/b"}, p);
        auto tree = w->List1();
        // Only the opening reads the open folders again: their own notices are held back.
        testsupport::NoticesHeld notices;
        ASSERT_TRUE(std::filesystem::create_directories(p + c.made));
        auto field = w->PathField();
        field->SetFocus();
        field->Text = p + c.made;
        fw::test::KeyPress(*w, "\r");
        ASSERT_TRUE(TreeSettled(*w));
        EXPECT_EQ(Rows(*tree), c.rows);
        const int32_t row = tree->FindFileInList(0, Item(p + c.made));
        ASSERT_GE(row, 0);
        EXPECT_EQ(tree->ListIndex(), row);
        EXPECT_TRUE(tree->Expanded(row));
        EXPECT_TRUE(tree->IsConsistent());
        w->Close();
    }
}
