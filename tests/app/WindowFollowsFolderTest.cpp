// A browser window follows the folder it shows. Renamed by another program or by this one, or
// with a folder above it renamed, or moved to another folder by this program or by another where
// both folders are watched, the window's title, its active tab, its path field and its
// Window menu entry name the folder by its new name and path, and the pane goes on following the
// folder's changes; gone (or moved where nothing saw it), the title, tab and Window menu say so,
// the path field keeps the folder's path for the user to edit, and the pane is empty.

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "ShellFixture.h"
#include "bars/PathField.h"
#include "bars/ShelfLink.h"
#include "bars/TabData.h"
#include "bars/Tabs.h"
#include "browser/TrovexWND.h"
#include "controls/RenameCell.h"
#include "core/MenuAccessors.h"
#include "core/cRect.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
#include "fs/FileCommandsMove.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/ItemRecords.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "support/EventWait.h"
#include "support/NoticesHeld.h"
#include "support/ReadsDone.h"
#include "support/TestHarness.h"

namespace {

using apptest::ShellTest;
namespace ft = fw::test;

// Deletes the folder at `path` with what it holds and makes it again, holding inside.txt and
// again.txt, as a build or a checkout does.
void MakeAgain(const std::string& path)
{
    std::filesystem::remove_all(path);
    testfs::MakeDir(path);
    testfs::WriteFile(path + "/inside.txt", "made again");
    testfs::WriteFile(path + "/again.txt", "made again");
}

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
    // Another window showing `path` (which holds a file): its pane watches the folder once its
    // rows are in.
    fw::Ref<TrovexWND> ShowInAnotherWindow(const std::string& path)
    {
        dir.File(path.substr(dir.path().size() + 1) + "/kept.txt", "kept");
        auto other = fw::New<TrovexWND>(true);
        other->Show();
        auto field = other->PathField();
        field->SetFocus();
        field->Text = path;
        ft::KeyPress(*other, std::string(1, fw::Keys::Return));
        auto pane = other->CanvFileList();
        EXPECT_TRUE(testsupport::WaitUntil([&] { return pane->ListCount() == 0 && pane->List(0) == "kept.txt"; }));
        return other;
    }
    QPoint InWindow(int32_t x, int32_t y) const { return w->content()->mapTo(w->host(), QPoint(x, y)); }
    void Click(const QPoint& at) { QTest::mouseClick(w->host()->windowHandle(), Qt::LeftButton, {}, at); }
    void ClickPaneRow(const std::string& name)
    {
        auto pane = w->CanvFileList();
        int32_t row = -1;
        for (int32_t i = 0; i <= pane->ListCount(); ++i)
            if (pane->List(i) == name) row = i;
        ASSERT_GE(row, 0) << name;
        const auto item = pane->Item(row);
        const cRect text = item->GetTextRect();
        Click(InWindow(pane->Left + item->x + text.Left + 3 - pane->ScrollPositionX,
                       pane->Top + item->y + item->Height / 2 - pane->ScrollPositionY));
    }
    void ClickTab(int32_t i)
    {
        const auto bar = w->TabBar();
        // Right of the close box, which sits at the tab's left end.
        Click(InWindow(bar->Left + (i + 1) * bar->TabWidth - 12, bar->Top + bar->Height / 2));
    }
    void Ctrl(Qt::Key key) { ft::KeyPress(*w, key, Qt::ControlModifier); }
    // The folders chosen in the tree, by their paths, and whether each is the folder there now.
    std::string TreeChosen() const
    {
        std::string chosen;
        const auto tree = w->List1();
        for (int32_t i = 0; i <= tree->ListCount(); ++i) {
            if (!tree->IsSelected(i)) continue;
            const auto record = tree->Item(i)->GetNativeFileRecord();
            const std::string path = record->RecordedPath();
            const bool there = fw::fsys::IsSameItem(record->Identity(), fw::fsys::StatPath(path, false), false);
            chosen += (chosen.empty() ? "" : " ") + path + (there ? "" : " (not there)");
        }
        return chosen;
    }
    // Goes to `path`, and waits until the window shows it and `left` is no longer in its pane.
    void GoTo(const std::string& path, const std::string& left)
    {
        TypeIntoPathField(path);
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            return w->DesktopTitle() == fw::FolderItem::FromPath(path)->DisplayName() &&
                   PaneRows().find(left) != std::string::npos;
        })) << Named();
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
             ASSERT_TRUE(testsupport::WaitUntil([&] { return pane->ListCount() == 1 && pane->List(1) == "notes"; }));
             pane->SetFocus();
             pane->ListIndex(1);
             pane->Selected(1, true);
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
        {"moved into a folder beside it by this program",
         [](TrovexWND&, const std::string& root) {
             fw::Ref<fw::FolderItem> moved;
             ASSERT_TRUE(FileCommands::FSCatMove(fw::FolderItem::FromPath(root + "/projects/notes"),
                                                 fw::FolderItem::FromPath(root + "/projects/archive"), moved));
         },
         "projects/archive/notes", false},
        {"moved by another program into a folder another window shows",
         [this](TrovexWND&, const std::string& root) {
             auto other = ShowInAnotherWindow(root + "/projects/archive");
             ASSERT_EQ(std::rename((root + "/projects/notes").c_str(), (root + "/projects/archive/notes").c_str()), 0);
             other->Close();
         },
         "projects/archive/notes", false},
        {"moved by another program into a folder nothing watches",
         [](TrovexWND&, const std::string& root) {
             ASSERT_EQ(std::rename((root + "/projects/notes").c_str(), (root + "/projects/archive/notes").c_str()), 0);
         },
         nullptr, false},
        {"removed by another program",
         [](TrovexWND&, const std::string& root) {
             ASSERT_EQ(std::remove((root + "/projects/notes/inside.txt").c_str()), 0);
             ASSERT_EQ(std::remove((root + "/projects/notes").c_str()), 0);
         },
         nullptr, false},
        // Deleted and made again under its name, the folder there is the one shown.
        {"removed and made again by another program",
         [](TrovexWND&, const std::string& root) { MakeAgain(root + "/projects/notes"); }, "projects/notes", false},
        {"removed, and made again once the window says it is gone",
         [](TrovexWND& w, const std::string& root) {
             std::filesystem::remove_all(root + "/projects/notes");
             ASSERT_TRUE(testsupport::WaitUntil([&] { return w.DesktopTitle() == "notes (no longer found)"; }));
             MakeAgain(root + "/projects/notes");
         },
         "projects/notes", false},
        {"removed with the folder holding it, both made again once the window says it is gone",
         [](TrovexWND& w, const std::string& root) {
             std::filesystem::remove_all(root + "/projects");
             ASSERT_TRUE(testsupport::WaitUntil([&] { return w.DesktopTitle() == "notes (no longer found)"; }));
             testfs::MakeDir(root + "/projects");
             MakeAgain(root + "/projects/notes");
         },
         "projects/notes", false},
        {"removed and made again, then Reload",
         [](TrovexWND&, const std::string& root) { MakeAgain(root + "/projects/notes"); }, "projects/notes", true},
        // Identity first: renamed, it is followed, whatever is made under its old name.
        {"renamed by another program, a new folder made under its name",
         [](TrovexWND&, const std::string& root) {
             ASSERT_EQ(std::rename((root + "/projects/notes").c_str(), (root + "/projects/drafts").c_str()), 0);
             testfs::MakeDir(root + "/projects/notes");
         },
         "projects/drafts", false},
        {"removed, a file made under its name",
         [](TrovexWND&, const std::string& root) {
             std::filesystem::remove_all(root + "/projects/notes");
             testfs::WriteFile(root + "/projects/notes", "a file");
         },
         nullptr, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string rel = "home/c" + std::to_string(n++);
        const std::string root = dir / rel;
        for (const char* folder : {"", "/projects", "/projects/notes", "/projects/archive"}) dir.Dir(rel + folder);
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
        // A folder made again shows what it holds.
        const bool again = c.now && testfs::Exists(expected.path + "/again.txt");
        const std::string rows = !c.now ? "" : again ? "again.txt inside.txt" : "inside.txt";
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Named() == expected && PaneRows() == rows; }))
            << Named() << ", rows " << PaneRows();
        if (c.now) {
            // The tree has the folder chosen, as it is now.
            EXPECT_TRUE(testsupport::WaitUntil([&] { return TreeChosen() == expected.path; })) << TreeChosen();
            // The pane still follows the folder under its new path.
            const std::string path = expected.path;
            ASSERT_EQ(std::rename((path + "/inside.txt").c_str(), (path + "/later.txt").c_str()), 0);
            // A row renamed keeps its place until the folder is listed again.
            const std::string later = again ? "again.txt later.txt" : "later.txt";
            EXPECT_TRUE(testsupport::WaitUntil([&] { return PaneRows() == later; })) << PaneRows();
        } else {
            EXPECT_EQ(PaneRows(), "");
        }
    }
}

// Two tabs: projects/notes in the first, projects in the second, shown. `notes` is moved into
// projects/archive; then the first tab is clicked, Ctrl+Tab goes back to the second, and Ctrl+W
// closes the second. The first tab is reached each time, at its folder's new place or saying that
// its folder is gone, and the tab chosen is always labelled with the folder the window shows.
TEST_F(WindowFollowsFolderTest, ATabWhoseFolderMovedIsReachedWhereverItIs)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& root)> move;
        bool found;   // at projects/archive/notes afterwards; else gone
    };
    const Case cases[] = {
        {"cut in the other tab, pasted into the folder beside it",
         [this](const std::string& root) {
             ClickPaneRow("notes");
             ASSERT_TRUE(testsupport::WaitUntil([&] { return w->CanvFileList()->SelCount() == 1; }));
             Ctrl(Qt::Key_X);
             TypeIntoPathField(root + "/projects/archive");
             ASSERT_TRUE(testsupport::WaitUntil([&] { return w->DesktopTitle() == "archive"; }));
             Ctrl(Qt::Key_V);
             ASSERT_TRUE(testsupport::WaitUntil([&] { return PaneRows() == "notes"; })) << PaneRows();
         },
         true},
        {"moved by another program into a folder another window shows",
         [this](const std::string& root) {
             auto other = ShowInAnotherWindow(root + "/projects/archive");
             ASSERT_EQ(std::rename((root + "/projects/notes").c_str(), (root + "/projects/archive/notes").c_str()), 0);
             ASSERT_TRUE(testsupport::WaitUntil([&] { return PaneRows() == "archive"; })) << PaneRows();
             other->Close();
         },
         true},
        {"moved by another program into a folder nothing watches",
         [this](const std::string& root) {
             ASSERT_EQ(std::rename((root + "/projects/notes").c_str(), (root + "/elsewhere/notes").c_str()), 0);
             ASSERT_TRUE(testsupport::WaitUntil([&] { return PaneRows() == "archive"; })) << PaneRows();
         },
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string rel = "home/t" + std::to_string(n++);
        const std::string root = dir / rel;
        for (const char* folder : {"", "/projects", "/projects/notes", "/projects/archive", "/elsewhere"})
            dir.Dir(rel + folder);
        dir.File(rel + "/projects/notes/inside.txt", "inside");
        ASSERT_NO_FATAL_FAILURE(Go(root + "/projects/notes"));
        const auto bar = w->TabBar();
        while (bar->TabCount() > 1) w->RunMenuHandler("FileCloseTab", -1);
        ASSERT_EQ(bar->TabCount(), 1);
        Ctrl(Qt::Key_T);
        ASSERT_EQ(bar->TabCount(), 2);
        TypeIntoPathField(root + "/projects");
        ASSERT_TRUE(testsupport::WaitUntil([&] { return PaneRows() == "archive notes"; })) << PaneRows();
        ASSERT_TRUE(bar->TData[1]->Selected);

        c.move(root);
        const Naming second = Named();
        const std::string secondRows = PaneRows();
        EXPECT_EQ(second.tab, second.title);

        const std::string gone = "notes (no longer found)";
        const Naming first = c.found ? Naming{"notes", "notes", root + "/projects/archive/notes", "notes"}
                                     : Naming{gone, gone, root + "/projects/notes", gone};
        const std::string firstRows = c.found ? "inside.txt" : "";
        const auto showsFirst = [&] { return bar->TData[0]->Selected && Named() == first && PaneRows() == firstRows; };
        ClickTab(0);
        EXPECT_TRUE(testsupport::WaitUntil(showsFirst)) << Named() << " rows " << PaneRows();

        Ctrl(Qt::Key_Tab);
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            return bar->TData[1]->Selected && Named() == second && PaneRows() == secondRows;
        })) << Named()
            << " rows " << PaneRows();

        Ctrl(Qt::Key_W);
        ASSERT_EQ(bar->TabCount(), 1);
        EXPECT_TRUE(testsupport::WaitUntil(showsFirst)) << Named() << " rows " << PaneRows();
    }
}

// Whatever holds the folder finds it again once another program deleted it and made it again
// under its name: Reload (F5) of the window saying it is gone, Back, a tab chosen, a shelf link,
// the window saved at the quit at the next start. The folder made again is shown whole: its name
// everywhere the window names it and what it holds.
TEST_F(WindowFollowsFolderTest, AFolderMadeAgainIsFoundByWhatHoldsIt)
{
    std::optional<testsupport::NoticesHeld> held;
    struct Case {
        const char* what;
        // With `notes` shown, what happens before it is made again (as the user leaves it, say).
        std::function<void(const std::string& root)> before;
        // Goes back to it once it is made again.
        std::function<void(const std::string& root)> reach;
    };
    const Case cases[] = {
        {"F5 once the window says it is gone, the watches hearing nothing",
         [&](const std::string& root) {
             std::filesystem::remove_all(root + "/projects/notes");
             ASSERT_TRUE(testsupport::WaitUntil([&] { return w->DesktopTitle() == "notes (no longer found)"; }));
             held.emplace();
         },
         [&](const std::string&) { ft::KeyPress(*w, Qt::Key_F5); }},
        {"Back", [&](const std::string& root) { ASSERT_NO_FATAL_FAILURE(GoTo(root + "/projects", "notes")); },
         [&](const std::string&) { ft::KeyPress(*w, Qt::Key_Left, Qt::AltModifier); }},
        {"the tab chosen",
         [&](const std::string& root) {
             Ctrl(Qt::Key_T);
             ASSERT_NO_FATAL_FAILURE(GoTo(root + "/projects", "notes"));
         },
         [&](const std::string&) { ClickTab(0); }},
        {"a shelf link",
         [&](const std::string& root) {
             w->AddLink(fw::FolderItem::FromPath(root + "/projects/notes"), true, -1);
             ASSERT_TRUE(w->FileLink(1));
             ASSERT_NO_FATAL_FAILURE(GoTo(root + "/projects", "notes"));
         },
         [&](const std::string&) { w->FileLink(1)->doAction(); }},
        {"the window saved at the quit, at the next start",
         [&](const std::string&) {
             w = nullptr;
             QuitAndRestart();
         },
         [&](const std::string&) {
             Open();
             ASSERT_EQ(fw::WindowCount(), 1);
             w = fw::WindowAt(0).As<TrovexWND>();
             ASSERT_TRUE(w);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string rel = "home/m" + std::to_string(n++);
        const std::string root = dir / rel;
        for (const char* folder : {"", "/projects", "/projects/notes"}) dir.Dir(rel + folder);
        dir.File(rel + "/projects/notes/inside.txt", "inside");
        ASSERT_NO_FATAL_FAILURE(Go(root + "/projects/notes"));
        const auto bar = w->TabBar();
        while (bar->TabCount() > 1) w->RunMenuHandler("FileCloseTab", -1);

        ASSERT_NO_FATAL_FAILURE(c.before(root));
        MakeAgain(root + "/projects/notes");
        ASSERT_NO_FATAL_FAILURE(c.reach(root));
        const Naming expected{"notes", "notes", root + "/projects/notes", "notes"};
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Named() == expected && PaneRows() == "again.txt inside.txt"; }))
            << Named() << ", rows " << PaneRows();
        held.reset();
        // The pane follows the folder made again.
        ASSERT_EQ(
            std::rename((root + "/projects/notes/again.txt").c_str(), (root + "/projects/notes/later.txt").c_str()), 0);
        // A row renamed keeps its place until the folder is listed again.
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            const std::string rows = PaneRows();
            return rows == "inside.txt later.txt" || rows == "later.txt inside.txt";
        })) << PaneRows();
    }
}
