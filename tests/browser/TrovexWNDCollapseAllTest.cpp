#include <gtest/gtest.h>

#include <string>

#include "BrowserWorld.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FastFolderItem.h"
#include "fs/FileCommands.h"
#include "prefs/Preferences.h"
#include "prefs/mPreferences.h"
#include "support/FileFixture.h"
#include "ViewRows.h"

namespace {

using fw::FolderItem;
using fw::Ref;

// A window showing a/b whose tree has the one top row "a", opened down to
// "a .b ..c .d .locked ..inner".
class CollapseAllTest : public BrowserWorld {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        mPreferences::SelectExpanded = false;
        for (const char* rel : {"a", "a/b", "a/b/c", "a/d", "a/locked", "a/locked/inner"}) disk.Dir(rel);
        w = NewWindow();
        tree = w->List1();
        tree->DeleteAllFiles();
        tree->AddFile(fw::New<FastFolderItem>(disk.Item("a")), 1);
        w->SetCurrFolder(disk.Item("a/b"));
        OpenRows();
    }
    // Opens "a", "a/b" and "a/locked", each once the rows above it are in.
    void OpenRows()
    {
        for (const char* rel : {"a", "a/b", "a/locked"}) {
            tree->Expanded(Row(rel), true);
            EXPECT_TRUE(TreeSettled(*tree));
        }
    }
    void TearDown() override
    {
        tree = nullptr;
        w = nullptr;
        BrowserWorld::TearDown();
    }
    std::string Rows() const { return TreeRows(*tree); }
    int32_t Row(const std::string& rel) const { return tree->FindFileInList(0, disk.Item(rel)); }
    std::string Current() const { return CurrentFolderPath(*w); }

    testfs::TempDir disk;
    Ref<TrovexWND> w;
    Ref<cFolderLister> tree;
};

// Switching to a tab of another folder collapses the tree and forgets its open sub-folders
// (re-opening "a" shows b closed) before opening the tree down to the new folder; a tab of
// the current folder, or the setting off, keeps the open rows.
TEST_F(CollapseAllTest, ATabSwitchCollapsesTheTreeOnlyForAnotherFolderWithTheSettingOn)
{
    const std::string open = "a .b ..c .d .locked ..inner";
    ASSERT_EQ(Rows(), open);
    struct Case {
        const char* name;
        bool collapseAll;
        const char* tabFolder;
        std::string rows;
    } cases[] = {
        {"another folder, setting on", true, "a/d", "a .b .d .locked"},
        {"another folder, setting off", false, "a/d", open},
        {"the current folder, setting on", true, "a/b", open},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->SetCurrFolder(disk.Item("a/b"));
        OpenRows();
        ASSERT_EQ(Rows(), open);
        Preferences::SetBooleanValue("Collapse_All", c.collapseAll);
        w->CreateNewTab(disk.Item(c.tabFolder), true);
        ASSERT_TRUE(TreeSettled(*tree));
        EXPECT_EQ(Current(), disk / c.tabFolder);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_GE(Row(c.tabFolder), 0) << "the tree is open down to the tab's folder";
    }
}

}   // namespace
