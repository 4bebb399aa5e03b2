// A window showing a folder that is moved to another folder shows it where it went: moved by this
// program (cut and pasted, in its own tree or in another window), or by another program where
// both folders are watched, the title, the tab, the path field and the pane have the folder at
// its new place; a move nothing saw leaves it "(no longer found)".

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Access.h"
#include "BrowserWorld.h"
#include "SlowFolderWindow.h"
#include "ViewRows.h"
#include "bars/PathField.h"
#include "bars/TabData.h"
#include "bars/Tabs.h"
#include "core/MGlobals.h"
#include "core/cRect.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
#include "platform/fw/fsys/Paths.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/StatWatch.h"
#include "support/TestHarness.h"

namespace {

using Names = std::vector<std::string>;

// What a window shows of its folder.
struct Showing {
    std::string title, tab, path;
    Names rows;
    bool operator==(const Showing&) const = default;
};

void PrintTo(const Showing& s, std::ostream* out)
{
    *out << "title \"" << s.title << "\", tab \"" << s.tab << "\", path \"" << s.path << "\", rows "
         << testing::PrintToString(s.rows);
}

class ShownFolderMoved : public BrowserWorld {
protected:
    void TearDown() override
    {
        for (auto& w : windows_)
            if (w) w->Close();
        windows_.clear();
        MGlobals::ToPaste.Clear();
        MGlobals::FilesCut = false;
        BrowserWorld::TearDown();
    }

    // A new window showing `path` with the tree open on `root`, its pane's rows in.
    fw::Ref<TrovexWND> Window(const std::string& root, const std::string& path)
    {
        auto w = WindowShowing(root, path);
        windows_.push_back(w);
        // With one tab, of the folder.
        if (w->TabBar()->TabCount() == 0) w->CreateNewTab(Item(path), true);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Shown(*w) == path && !w->CanvFileList()->ShowsBusyWheel(); }));
        return w;
    }
    static Showing Shows(TrovexWND& w)
    {
        const auto tab = w.TabBar()->ActiveTab();
        return {w.DesktopTitle(), tab ? tab->Label : "<no tab>", w.PathField()->Text(), PaneRows(*w.CanvFileList())};
    }

    QPoint OnName(TrovexWND& w, DragCanvas& view, int32_t row) const
    {
        return w.content()->mapTo(w.host(), OnRowName(view, row));
    }
    void Click(TrovexWND& w, const QPoint& at) { QTest::mouseClick(w.host()->windowHandle(), Qt::LeftButton, {}, at); }
    void ClickPaneRow(TrovexWND& w, const std::string& name)
    {
        const int32_t row = PaneIndexOf(*w.CanvFileList(), name);
        ASSERT_GE(row, 0) << name;
        Click(w, OnName(w, *w.CanvFileList(), row));
    }
    void ClickTreeRow(TrovexWND& w, const std::string& path)
    {
        const int32_t row = TreeRowOf(*w.List1(), path);
        ASSERT_GE(row, 0) << path;
        Click(w, OnName(w, *w.List1(), row));
    }
    static void Ctrl(TrovexWND& w, Qt::Key key) { fw::test::KeyPress(w, key, Qt::ControlModifier); }

    // The cut of `k` in a window showing its folder and its paste into `into`, with the keys.
    void CutAndPasteInWindow(TrovexWND& o, const std::string& k, const std::string& into)
    {
        ClickPaneRow(o, fw::fsys::BaseName(k));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return o.CanvFileList()->SelCount() == 1; }));
        Ctrl(o, Qt::Key_X);
        TrovexWNDTestAccess::ShowFolder(o, Item(into));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Shown(o) == into && !o.CanvFileList()->ShowsBusyWheel(); }));
        Ctrl(o, Qt::Key_V);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return testfs::Exists(into + "/" + fw::fsys::BaseName(k)); }));
    }
    // A folder that another window shows, so its changes are watched.
    void Watched(const std::string& root, const std::string& path)
    {
        testfs::WriteFile(path + "/kept.txt", "kept");
        auto o = Window(root, path);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return PaneRows(*o->CanvFileList()) == Names{"kept.txt"}; }));
    }

    // P holding k (with inside.txt) and n, below a root of the case's own.
    struct Place {
        std::string root, p, k, n;
    };
    Place MakePlace(const std::string& name)
    {
        Place at{temp / name, temp / (name + "/P"), temp / (name + "/P/k"), temp / (name + "/P/n")};
        for (const std::string& d : {at.root, at.p, at.k, at.n, at.root + "/elsewhere"}) testfs::MakeDir(d);
        testfs::WriteFile(at.k + "/inside.txt", "inside");
        return at;
    }

    std::vector<fw::Ref<TrovexWND>> windows_;
};

}   // namespace

// The window shows P/k, which is moved into P/n.
TEST_F(ShownFolderMoved, TheWindowShowsItsFolderWhereItWent)
{
    struct Case {
        const char* what;
        std::function<void(TrovexWND& w, const Place& at)> move;
        const char* now;   // where the folder is afterwards, below P; "" when it is gone
    };
    const Case cases[] = {
        {"renamed in place by another program",
         [](TrovexWND&, const Place& at) { ASSERT_EQ(std::rename(at.k.c_str(), (at.p + "/k2").c_str()), 0); }, "k2"},
        {"cut in its own tree, pasted into the folder beside it",
         [this](TrovexWND& w, const Place& at) {
             ClickTreeRow(w, at.k);
             const auto tree = w.List1();
             ASSERT_TRUE(testsupport::WaitUntil(
                 [&] { return tree->HasFocus && tree->SelCount() == 1 && tree->Selected(TreeRowOf(*tree, at.k)); }));
             Ctrl(w, Qt::Key_X);
             w.PasteFiles(Item(at.n));
             ASSERT_TRUE(testfs::Exists(at.n + "/k"));
         },
         "n/k"},
        {"cut in another window, pasted into the folder beside it",
         [this](TrovexWND&, const Place& at) {
             auto o = Window(at.root, at.p);
             ASSERT_NO_FATAL_FAILURE(CutAndPasteInWindow(*o, at.k, at.n));
         },
         "n/k"},
        {"moved by another program into a folder another window shows",
         [this](TrovexWND&, const Place& at) {
             ASSERT_NO_FATAL_FAILURE(Watched(at.root, at.n));
             ASSERT_EQ(std::rename(at.k.c_str(), (at.n + "/k").c_str()), 0);
         },
         "n/k"},
        {"moved by another program into a folder nothing watches",
         [](TrovexWND&, const Place& at) {
             ASSERT_EQ(std::rename(at.k.c_str(), (at.root + "/elsewhere/k").c_str()), 0);
         },
         ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Place at = MakePlace("c" + std::to_string(n++));
        auto w = Window(at.p, at.k);
        ASSERT_EQ(Shows(*w), (Showing{"k", "k", at.k, {"inside.txt"}}));

        c.move(*w, at);

        Showing expected;
        if (*c.now) {
            const std::string path = at.p + "/" + c.now;
            const std::string name = fw::fsys::BaseName(path);
            expected = {name, name, path, {"inside.txt"}};
        } else {
            expected = {"k (no longer found)", "k (no longer found)", at.k, {}};
        }
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Shows(*w) == expected; })) << testing::PrintToString(Shows(*w));
        if (!*c.now) continue;
        // A click on a row chooses its file and draws the rows: with the looks they ask for in,
        // the row is still there and chosen.
        const auto pane = w->CanvFileList();
        ClickPaneRow(*w, "inside.txt");
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !pane->LooksPending() && !pane->UpdatePending(); }));
        EXPECT_EQ(pane->SelCount(), 1);
        EXPECT_EQ(Shows(*w), expected);
        testfs::WriteFile(expected.path + "/later.txt", "later");
        expected.rows = {"inside.txt", "later.txt"};
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Shows(*w) == expected; })) << testing::PrintToString(Shows(*w));
    }
}

// The shown folder renamed by another program, and a file made in it, while the window's look
// for the folder waits on a disk that does not answer: meanwhile a row clicked is drawn and
// looked for at the old path, and the pane's watch tells of the change by the old path. Once
// the window finds the folder, the pane shows every item of it.
TEST_F(ShownFolderMoved, WhatChangedBeforeTheRenameIsFoundShows)
{
    const Place at = MakePlace("held");
    auto w = Window(at.p, at.k);
    ASSERT_EQ(Shows(*w), (Showing{"k", "k", at.k, {"inside.txt"}}));
    const auto pane = w->CanvFileList();
    // The look reads the folders above the shown one from the root down: it waits at the
    // case's own root.
    testsupport::StatWatch look(at.root);
    ASSERT_EQ(std::rename(at.k.c_str(), (at.p + "/k2").c_str()), 0);
    testfs::WriteFile(at.p + "/k2/later.txt", "later");
    ClickPaneRow(*w, "inside.txt");
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        return look.Holding() && pane->DirChanged->Quiet() && !pane->LooksPending() && !pane->UpdatePending();
    }));
    look.LetGo();
    const std::string path = at.p + "/k2";
    const Showing expected{"k2", "k2", path, {"inside.txt", "later.txt"}};
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Shows(*w) == expected; })) << testing::PrintToString(Shows(*w));
}

// The folder holding the shown one was renamed in this program while a window showed it, which
// leaves the watches set up for it under its former name: the shown folder moved out of it by
// another program into a watched folder is found there all the same, as it is when nothing was
// renamed before.
TEST_F(ShownFolderMoved, AFolderMovedOutOfOneRenamedBeforeIsFoundWhereItWent)
{
    for (const bool renamed : {false, true}) {
        SCOPED_TRACE(renamed ? "its folder renamed before" : "nothing renamed before");
        const Place at = MakePlace(renamed ? "renamed" : "kept");
        ASSERT_EQ(std::rename(at.k.c_str(), (at.n + "/k").c_str()), 0);
        auto w = Window(at.root, at.n);
        std::string n = at.n;
        if (renamed) {
            ASSERT_EQ(FileCommands::FSRenameLong(Item(at.n), "n2"), 0);
            n = at.p + "/n2";
            ASSERT_TRUE(testsupport::WaitUntil([&] { return Shown(*w) == n; }));
        }
        TrovexWNDTestAccess::ShowFolder(*w, Item(n + "/k"));
        // As a user moves it, once the window has its folder and watches the folders above it.
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            return Shows(*w) == Showing{"k", "k", n + "/k", {"inside.txt"}} && !w->CanvFileList()->ShowsBusyWheel() &&
                   TrovexWNDTestAccess::WatchesAboveShown(*w);
        })) << testing::PrintToString(Shows(*w));

        ASSERT_EQ(std::rename((n + "/k").c_str(), at.k.c_str()), 0);
        const Showing expected{"k", "k", at.k, {"inside.txt"}};
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Shows(*w) == expected; })) << testing::PrintToString(Shows(*w));
    }
}
