// A window showing P/a/x/deep while a folder above it is renamed, from a shell or in this
// program: the path field, the active tab, the name the Window menu gives the window, the current
// folder's record and its history entry all lead to the folder where it is now, at once, and
// Return in the path field shows it. A path the user is typing in the field stays.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Access.h"
#include "BrowserWorld.h"
#include "ViewRows.h"
#include "bars/PathField.h"
#include "bars/TabData.h"
#include "bars/Tabs.h"
#include "controls/RenameCell.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fileview/model/DragPic.h"
#include "platform/fw/gui/CommandKeys.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Keyboard.h"
#include "support/EventWait.h"
#include "support/ReadsDone.h"
#include "support/FileFixture.h"
#include "support/TestHarness.h"

namespace {

namespace ft = fw::test;
using Access = TrovexWNDTestAccess;

// Where each place that names the window's folder says it is.
struct Places {
    std::string field, tab, title, current, history;
    bool operator==(const Places&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Places& p)
{
    return out << "field \"" << p.field << "\", tab \"" << p.tab << "\", title \"" << p.title << "\", current \""
               << p.current << "\", history \"" << p.history << '"';
}

// Types the path into the window's path field and Return, as a user goes there; waits until the
// pane lists `row` and the tree's reads are in.
void Go(TrovexWND& win, const std::string& path, const std::string& row)
{
    win.PathField()->SetFocus();
    ft::KeyPress(win, Qt::Key_A, Qt::ControlModifier);
    ft::TypeText(win, path);
    ft::KeyPress(win, std::string(1, fw::Keys::Return));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return PaneIndexOf(*win.CanvFileList(), row) >= 0; })) << path;
    ASSERT_TRUE(testsupport::ReadsDone(*win.List1()));
}

// Renames the folder at `path` as a user does in a window's tree: another window goes to the
// folder holding it, then a click on its row, F2, the new name typed and Return.
void RenameInTree(const std::string& path, const std::string& name)
{
    const auto slash = path.rfind('/');
    auto other = fw::New<TrovexWND>(false);
    other->Show();
    ASSERT_NO_FATAL_FAILURE(Go(*other, path.substr(0, slash), path.substr(slash + 1)));
    const auto tree = other->List1();
    // Pressed where the row is drawn: once the tree's rows are in and laid out.
    ASSERT_TRUE(testsupport::ReadsDone(*tree));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !tree->UpdatePending(); }));
    const int32_t row = TreeRowOf(*tree, path);
    ASSERT_GE(row, 0) << TreeRows(*tree);
    const QPoint at = OnRowName(*tree, row);
    ft::MouseDown(*other, at.x(), at.y());
    ft::MouseUp(*other, at.x(), at.y());
    // By its path: rows may have come in above it while the press was handled.
    ASSERT_TRUE(tree->Selected(TreeRowOf(*tree, path))) << TreeRows(*tree);
    ft::KeyPress(*other, Qt::Key_F2);
    const auto cell = other->EditableCell1();
    ASSERT_TRUE(cell->Visible()) << "no name opened for typing";
    ASSERT_EQ(cell->Text(), path.substr(slash + 1));
    ft::TypeText(*other, name);
    ft::KeyPress(*other, std::string(1, fw::Keys::Return));
    EXPECT_FALSE(cell->Visible());
    other->Close();
}

void Rename(const std::string& from, const std::string& to)
{
    ASSERT_EQ(std::rename(from.c_str(), to.c_str()), 0) << from;
}

class FolderAboveRenamedTest : public BrowserWorld {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        // F2 renames in place, as the application's desktop keys have it.
        fw::SetCommandKeys({{QKeyCombination(Qt::Key_F2), {"RenameInPlace"}}});
        // A window as File > New Browser makes it, with its first tab.
        w = fw::New<TrovexWND>(true);
        w->Show();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return w->TabBar()->ActiveTab() != nullptr; }));
        ASSERT_TRUE(TreeSettled(*w));
    }
    void TearDown() override
    {
        fw::SetCommandKeys({});
        w = nullptr;
        BrowserWorld::TearDown();
    }

    // A fresh `root`/a/x/deep holding inside.txt, shown in the window; `root` is returned.
    std::string ShowDeep(const std::string& name)
    {
        const std::string root = HomePath() + "/" + name;
        for (const char* folder : {"", "/a", "/a/x", "/a/x/deep"}) testfs::MakeDir(root + folder);
        testfs::WriteFile(root + "/a/x/deep/inside.txt", "inside");
        Go(*w, root + "/a/x/deep", "inside.txt");
        return root;
    }
    Places Named() const
    {
        Places p;
        p.field = w->PathField()->Text();
        const auto tab = w->TabBar()->ActiveTab();
        p.tab = tab && tab->GetFile() ? tab->GetFile()->NativePath() : "<no tab>";
        // The Window menu names a browser window by the name it gives the desktop.
        p.title = w->DesktopTitle();
        p.current = CurrentFolderPath(*w);
        const int32_t at = Access::Position(*w);
        p.history = at >= 1 ? Access::EntryPath(*w, at - 1) : "<no entry>";
        return p;
    }
    static Places At(const std::string& path)
    {
        const std::string name = fw::FolderItem::FromPath(path)->DisplayName();
        return {path, path, name, path, path};
    }
    // The folder the pane lists, by its record.
    std::string PaneFolder() const
    {
        const auto record = w->CanvFileList()->Folder;
        const auto folder = record ? record->Resolve() : nullptr;
        return folder ? folder->NativePath() : "<none>";
    }

    fw::Ref<TrovexWND> w;
};

}   // namespace

TEST_F(FolderAboveRenamedTest, EveryPlaceNamingTheFolderFollowsARenameAtAnyLevel)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& root)> change;
        std::function<std::string(const std::string& root)> now;   // the shown folder's path afterwards
    };
    const Case cases[] = {
        {"two levels up, from a shell", [](const std::string& r) { Rename(r + "/a", r + "/k"); },
         [](const std::string& r) { return r + "/k/x/deep"; }},
        {"two levels up, away, a folder made, and on again",
         [](const std::string& r) {
             Rename(r + "/a", r + "/e");
             testfs::MakeDir(r + "/n");
             Rename(r + "/e", r + "/k");
         },
         [](const std::string& r) { return r + "/k/x/deep"; }},
        {"three levels up, from a shell", [](const std::string& r) { Rename(r, r + "-up"); },
         [](const std::string& r) { return r + "-up/a/x/deep"; }},
        {"two levels up, in another window's tree", [](const std::string& r) { RenameInTree(r + "/a", "k"); },
         [](const std::string& r) { return r + "/k/x/deep"; }},
        // The ordinary renames beside them.
        {"the folder itself, from a shell", [](const std::string& r) { Rename(r + "/a/x/deep", r + "/a/x/deeper"); },
         [](const std::string& r) { return r + "/a/x/deeper"; }},
        {"the folder holding it, from a shell", [](const std::string& r) { Rename(r + "/a/x", r + "/a/y"); },
         [](const std::string& r) { return r + "/a/y/deep"; }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string root = ShowDeep("r" + std::to_string(n++));
        ASSERT_EQ(Named(), At(root + "/a/x/deep"));

        ASSERT_NO_FATAL_FAILURE(c.change(root));
        const std::string now = c.now(root);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Named() == At(now); })) << Named();

        // Return in the path field shows the folder there, with nothing to tell.
        const int32_t beeps = fw::BeepCount();
        testfs::DialogRecorder dialogs;
        w->PathField()->SetFocus();
        ft::KeyPress(*w, std::string(1, fw::Keys::Return));
        EXPECT_EQ(dialogs.All(), "");
        EXPECT_EQ(fw::BeepCount(), beeps);
        EXPECT_EQ(PaneFolder(), now);
        EXPECT_EQ(PaneRows(*w->CanvFileList()), std::vector<std::string>{"inside.txt"});
        EXPECT_EQ(Named(), At(now));
    }
}

// What the user is typing in the path field stays while the window follows its folder
// elsewhere; a field that has the keyboard but holds the folder's path follows it.
TEST_F(FolderAboveRenamedTest, APathBeingTypedStaysWhileTheFieldFollowsOtherwise)
{
    struct Case {
        const char* from;    // below the root, renamed
        const char* to;      // its new path below the root
        const char* now;     // the shown folder's path afterwards, below the root
        const char* typed;   // nullptr: nothing typed
    };
    const Case cases[] = {
        {"/a/x", "/a/y", "/a/y/deep", "elsewhere"},
        {"/a", "/k", "/k/x/deep", "elsewhere"},
        {"/a", "/k", "/k/x/deep", nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.typed ? " renamed while typing" : " renamed"));
        const std::string root = ShowDeep("t" + std::to_string(n++));
        const auto field = w->PathField();
        field->SetFocus();
        if (c.typed) {
            ft::KeyPress(*w, Qt::Key_A, Qt::ControlModifier);
            ft::TypeText(*w, c.typed);
        }
        ASSERT_TRUE(field->HasFocus);
        Rename(root + c.from, root + c.to);
        Places expected = At(root + c.now);
        if (c.typed) expected.field = c.typed;
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Named() == expected; })) << Named();
        EXPECT_TRUE(field->HasFocus);
    }
}
