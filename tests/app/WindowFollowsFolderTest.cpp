// A browser window follows the folder it shows. Renamed by another program or by this one, or
// with a folder above it renamed, the window's title, its active tab, its path field and its
// Window menu entry name the folder by its new name and path, and the pane goes on following the
// folder's changes; gone, the title, tab and Window menu say so, the path field keeps the folder's
// path for the user to edit, and the pane is empty.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

#include "ShellFixture.h"
#include "bars/PathField.h"
#include "bars/TabData.h"
#include "bars/Tabs.h"
#include "browser/TrovexWND.h"
#include "controls/RenameCell.h"
#include "core/MenuAccessors.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "support/EventWait.h"
#include "support/ReadsDone.h"
#include "support/TestHarness.h"

namespace {

using apptest::ShellTest;
namespace ft = fw::test;

// What names a window's folder: title, active tab, path field, Window menu entry.
struct Naming {
    std::string title, tab, path, menu;
    bool operator==(const Naming&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Naming& n)
{
    return out << "title \"" << n.title << "\", tab \"" << n.tab << "\", path \"" << n.path << "\", menu \"" << n.menu
               << '"';
}

class WindowFollowsFolderTest : public apptest::OneBrowserWindowTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        StartWithOneWindow();
    }

    // Shows a folder as the path field does, and waits until the pane and the tree have it.
    void Go(const std::string& path)
    {
        TypeIntoPathField(path);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return PaneRows().find("inside.txt") != std::string::npos; }));
        ASSERT_TRUE(testsupport::ReadsDone(*w->List1()));
    }
    Naming Named() const
    {
        Naming n;
        n.title = w->DesktopTitle();
        auto tab = w->TabBar()->ActiveTab();
        n.tab = tab ? tab->Label : "<no tab>";
        n.path = w->PathField()->Text();
        fw::RunMenuEnabling();
        auto entry = WinList(0);
        n.menu = entry ? entry->Text() : "<no entry>";
        return n;
    }
};

}   // namespace

TEST_F(WindowFollowsFolderTest, TheWindowNamesItsFolderByItsNameNowOrSaysItIsGone)
{
    struct Case {
        const char* what;
        // Changes the folder shown, `root`/projects/notes; `w` for a change made in the window.
        std::function<void(TrovexWND& w, const std::string& root)> change;
        const char* now;   // the folder's path below `root` afterwards; nullptr when it is gone
        bool reload;       // the change is only looked for by a Reload (F5)
    };
    const Case cases[] = {
        {"renamed by another program",
         [](TrovexWND&, const std::string& root) {
             ASSERT_EQ(std::rename((root + "/projects/notes").c_str(), (root + "/projects/drafts").c_str()), 0);
         },
         "projects/drafts", false},
        {"renamed by this program",
         [](TrovexWND&, const std::string& root) {
             ASSERT_EQ(FileCommands::FSRename(fw::FolderItem::FromPath(root + "/projects/notes"), "drafts"), 0);
         },
         "projects/drafts", false},
        {"renamed in place in another window's pane",
         [](TrovexWND&, const std::string& root) {
             auto other = fw::New<TrovexWND>(true);
             other->Show();
             auto field = other->PathField();
             field->SetFocus();
             field->Text = root + "/projects";
             ft::KeyPress(*other, std::string(1, fw::Keys::Return));
             auto pane = other->CanvFileList();
             ASSERT_TRUE(testsupport::WaitUntil([&] { return pane->ListCount() == 0 && pane->List(0) == "notes"; }));
             pane->SetFocus();
             pane->ListIndex(0);
             pane->Selected(0, true);
             ft::KeyPress(*other, Qt::Key_F2);
             auto cell = other->EditableCell1();
             ASSERT_TRUE(cell->Visible()) << "no name opened for typing";
             ASSERT_EQ(cell->Text(), "notes");
             cell->Text = "drafts";
             ft::KeyPress(*other, std::string(1, fw::Keys::Return));
             EXPECT_FALSE(cell->Visible());
             other->Close();
         },
         "projects/drafts", false},
        {"the folder holding it renamed by another program",
         [](TrovexWND&, const std::string& root) {
             ASSERT_EQ(std::rename((root + "/projects").c_str(), (root + "/work").c_str()), 0);
         },
         "work/notes", false},
        {"a folder further up renamed by another program",
         [](TrovexWND&, const std::string& root) {
             ASSERT_EQ(std::rename(root.c_str(), (root + "-moved").c_str()), 0);
         },
         "-moved/projects/notes", false},
        {"a folder further up renamed by another program, then Reload",
         [](TrovexWND&, const std::string& root) {
             ASSERT_EQ(std::rename(root.c_str(), (root + "-moved").c_str()), 0);
         },
         "-moved/projects/notes", true},
        {"removed by another program",
         [](TrovexWND&, const std::string& root) {
             ASSERT_EQ(std::remove((root + "/projects/notes/inside.txt").c_str()), 0);
             ASSERT_EQ(std::remove((root + "/projects/notes").c_str()), 0);
         },
         nullptr, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string rel = "home/c" + std::to_string(n++);
        const std::string root = dir / rel;
        for (const char* folder : {"", "/projects", "/projects/notes"}) dir.Dir(rel + folder);
        dir.File(rel + "/projects/notes/inside.txt", "inside");
        ASSERT_NO_FATAL_FAILURE(Go(root + "/projects/notes"));
        ASSERT_EQ(Named(), (Naming{"notes", "notes", root + "/projects/notes", "notes"}));

        c.change(*w, root);
        if (c.reload) ft::KeyPress(*w, Qt::Key_F5);

        Naming expected;
        if (c.now) {
            // "-moved/..." is beside root, anything else below it.
            const std::string path = c.now[0] == '-' ? root + c.now : root + "/" + c.now;
            const std::string name = fw::FolderItem::FromPath(path)->DisplayName();
            expected = {name, name, path, name};
        } else {
            const std::string gone = "notes (no longer found)";
            // The path field keeps a path the user can edit.
            expected = {gone, gone, root + "/projects/notes", gone};
        }
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Named() == expected; })) << Named();
        if (c.now) {
            // The pane still follows the folder under its new path.
            const std::string path = expected.path;
            ASSERT_EQ(std::rename((path + "/inside.txt").c_str(), (path + "/later.txt").c_str()), 0);
            EXPECT_TRUE(testsupport::WaitUntil([&] { return PaneRows() == "later.txt"; })) << PaneRows();
        } else {
            EXPECT_EQ(PaneRows(), "");
        }
    }
}
