#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Access.h"
#include "BrowserWorld.h"
#include "bars/PathField.h"
#include "bars/Tabs.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"

#include <QTimer>
#include <functional>

namespace {

class Navigation : public BrowserWorld {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        for (const char* name : {"A", "B", "C", "D"}) {
            testfs::MakeDir(temp / name);
            testfs::WriteFile(temp / name + "/in" + name, "x");
        }
        testfs::MakeDir(temp / "caf\xE9");   // a name that is not UTF-8
        testfs::MakeDir(temp / "A/sub");
        folders = {{"H", HomePath()}, {"A", temp / "A"},       {"B", temp / "B"},     {"C", temp / "C"},
                   {"D", temp / "D"}, {"N", temp / "caf\xE9"}, {"S", temp / "A/sub"}, {"/", "/"}};
    }

    // Runs steps: a letter visits that folder, "<" is Back, ">" Forward, "^" Enclosing Folder,
    // "x" followed by a letter deletes that folder. Answers the beeps.
    int32_t Run(TrovexWND& w, const std::string& steps)
    {
        const int32_t beeps = fw::BeepCount();
        std::istringstream in(steps);
        std::string step;
        while (in >> step) {
            if (step == "<") TrovexWNDTestAccess::GoBack(w);
            else if (step == ">") TrovexWNDTestAccess::GoForward(w);
            else if (step == "^") TrovexWNDTestAccess::GoUp(w);
            else if (step[0] == 'x') {
                const std::string path = folders.at(step.substr(1));
                ::unlink((path + "/in" + step.substr(1)).c_str());
                EXPECT_EQ(::rmdir(path.c_str()), 0) << path;
            } else {
                auto f = Item(folders.at(step));
                w.CanvFileList()->ListFolderContents(f);
                TrovexWNDTestAccess::SetCurrFolder(w, f, true, true);
            }
        }
        return fw::BeepCount() - beeps;
    }

    // The history as letters, oldest first.
    std::string History(const TrovexWND& w)
    {
        std::string out;
        for (int32_t i = 0; i < TrovexWNDTestAccess::Entries(w); ++i) {
            const std::string path = TrovexWNDTestAccess::EntryPath(w, i);
            std::string letter = "?";
            for (const auto& [k, v] : folders)
                if (v == path) letter = k;
            out += (out.empty() ? "" : " ") + letter;
        }
        return out;
    }

    std::map<std::string, std::string> folders;
};

}   // namespace

// The history table: each visit drops the forward part and the folder's older entry; a volume
// root is never recorded; both ends beep; an entry whose folder vanished beeps and changes
// nothing, so the pane, the current folder and the position stay together.
TEST_F(Navigation, HistoryTable)
{
    struct Case {
        std::string steps;
        std::string history;
        int32_t position;
        std::string shown;
        int32_t beeps;
    } cases[] = {
        {"A B C", "H A B C", 4, "C", 0},
        {"A B C < <", "H A B C", 2, "A", 0},
        {"A B C < < D", "H A D", 3, "D", 0},
        {"A B C < < D >", "H A D", 3, "D", 1},
        {"A B C A", "H B C A", 4, "A", 0},
        {"A B C A <", "H B C A", 3, "C", 0},
        {"A B /", "H A B", 3, "/", 0},
        {"A B / <", "H A B", 2, "A", 0},
        {"<", "H", 1, "H", 1},
        {"A >", "H A", 2, "A", 1},
        {"A B < < <", "H A B", 1, "H", 1},
        {"A B < < > >", "H A B", 3, "B", 0},
        {"A B C xB <", "H A ? C", 4, "C", 1},
        {"A B C < < xC >", "H A B ?", 3, "B", 0},
        {"A B C < < xC > >", "H A B ?", 3, "B", 1},
        {"N A <", "H N A", 2, "N", 0},
        {"S ^", "H S A", 3, "A", 0},
        {"/ ^", "H", 1, "/", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        for (const char* name : {"A", "B", "C"}) {
            ::mkdir((temp / name).c_str(), 0755);
            testfs::WriteFile(temp / name + "/in" + name, "x");
        }
        auto w = fw::New<TrovexWND>(false);
        EXPECT_EQ(Run(*w, c.steps), c.beeps);
        EXPECT_EQ(History(*w), c.history);
        EXPECT_EQ(TrovexWNDTestAccess::Position(*w), c.position);
        const std::string shown = folders.at(c.shown);
        EXPECT_EQ(Shown(*w), shown);
        EXPECT_EQ(w->PathField()->Text(), shown);
        ASSERT_TRUE(w->CanvFileList()->Folder);
        EXPECT_EQ(FileCommands::ResolveAlias(w->CanvFileList()->Folder)->NativePath(), shown);
        EXPECT_FALSE(MGlobals::DontChange);
        w->Close();
    }
}

// Recording without the window or without the history: the flags of SetCurrFolder.
TEST_F(Navigation, SetCurrFolderFlags)
{
    struct Case {
        bool ui;
        bool history;
        bool pathChanges;
        bool tabChanges;
        int64_t entries;
    } cases[] = {
        {true, true, true, true, 2},
        {true, false, true, true, 1},
        {false, true, false, false, 2},
        {false, false, false, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ui) + std::to_string(c.history));
        auto w = fw::New<TrovexWND>(true);
        TrovexWNDTestAccess::SetCurrFolder(*w, Item(temp / "A"), c.ui, c.history);
        EXPECT_EQ(Shown(*w), temp / "A");
        EXPECT_EQ(w->PathField()->Text() == temp / "A", c.pathChanges);
        EXPECT_EQ(w->TabBar()->ActiveTab()->GetFile()->NativePath() == temp / "A", c.tabChanges);
        EXPECT_EQ(TrovexWNDTestAccess::Entries(*w), c.entries);
        w->Close();
    }
}

// A folder that does not exist changes nothing; Reload of a deleted folder does nothing.
TEST_F(Navigation, MissingFoldersChangeNothing)
{
    auto w = fw::New<TrovexWND>(false);
    TrovexWNDTestAccess::SetCurrFolder(*w, Item(temp / "A"), true, true);
    TrovexWNDTestAccess::SetCurrFolder(*w, Item(temp / "gone"), true, true);
    TrovexWNDTestAccess::SetCurrFolder(*w, nullptr, true, true);
    EXPECT_EQ(Shown(*w), temp / "A");
    EXPECT_EQ(TrovexWNDTestAccess::Entries(*w), 2);

    w->CanvFileList()->ListFolderContents(Item(temp / "A"));
    ASSERT_EQ(w->CanvFileList()->ListCount(), 1);   // "sub" and "inA"
    ::unlink((temp / "A/inA").c_str());
    w->Reload();
    EXPECT_EQ(w->CanvFileList()->ListCount(), 0);
    w->Close();
}

// Home: the tree's top level is the volumes and the Trash, with home shown; a home that is
// gone shows "/", and the one history gets the visit.
TEST_F(Navigation, GoHomeShowsHomeOrRoot)
{
    struct Case {
        bool homeExists;
        std::string shown;
    } cases[] = {{true, "home"}, {false, "/"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        SetEnv("HOME", c.homeExists ? HomePath() : temp / "no-such-home");
        auto w = fw::New<TrovexWND>(false);
        TrovexWNDTestAccess::SetCurrFolder(*w, Item(temp / "A"), true, true);
        w->GoHome(nullptr, nullptr);
        ASSERT_TRUE(TreeSettled(*w));   // the roots are read on a worker
        const std::string expected = c.homeExists ? HomePath() : "/";
        EXPECT_EQ(Shown(*w), expected);
        EXPECT_EQ(FileCommands::ResolveAlias(w->CanvFileList()->Folder)->NativePath(), expected);
        EXPECT_EQ(w->List1()->GetFileRef(0)->NativePath(), "/");
        EXPECT_EQ(w->List1()->GetItemDepth(0), 1);
        EXPECT_FALSE(w->List1()->NoUpdate);
        w->Close();
    }
}

// Opening the selection: folders are shown (recorded only while the pane has the focus),
// files and packages are launched, items that are gone are passed over.
TEST_F(Navigation, OpenItemTable)
{
    const std::string p = temp / "P";
    testfs::MakeDir(p);
    testfs::MakeDir(p + "/sub");
    testfs::MakeDir(p + "/Tool.app");
    testfs::MakeDir(p + "/Tool.app/Contents");
    testfs::WriteFile(p + "/file.txt", "x");
    testfs::MakeLink(p + "/sub", p + "/link");
    std::vector<std::vector<std::string>> launched;
    fw::SetLaunchHandler([&launched](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return 0;
    });
    struct Case {
        std::vector<std::string> selected;
        bool paneFocus;
        std::string shown;
        size_t launches;
    } cases[] = {
        {{"file.txt"}, true, p, 1},
        {{"sub"}, true, p + "/sub", 0},
        {{"sub"}, false, p, 0},
        {{"Tool.app"}, true, p, 1},
        {{"link"}, true, p + "/sub", 0},
        {{"gone", "sub"}, true, p + "/sub", 0},
        {{"file.txt", "Tool.app", "sub"}, true, p + "/sub", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected.front() + (c.paneFocus ? " focus" : ""));
        testfs::MakeDir(p + "/gone");
        auto w = fw::New<TrovexWND>(false);
        auto pane = w->CanvFileList();
        pane->ListFolderContents(Item(p));
        TrovexWNDTestAccess::SetCurrFolder(*w, Item(p), true, true);
        w->SelectedFiles = {};
        for (const auto& name : c.selected) {
            w->SelectedFiles.Append(FileCommands::CreateAliasRecord(Item(p + "/" + name)));
            const int32_t row = pane->FindFileInList(0, Item(p + "/" + name));
            if (row >= 0) pane->Selected(row, true);
        }
        ::rmdir((p + "/gone").c_str());
        pane->HasFocus = c.paneFocus;
        w->List1()->HasFocus = false;
        w->List1()->RemoveAllSelections();
        launched.clear();
        TrovexWNDTestAccess::OpenItem(*w);
        EXPECT_EQ(Shown(*w), c.shown);
        EXPECT_EQ(launched.size(), c.launches);
        w->Close();
    }
    fw::SetLaunchHandler(nullptr);
}

namespace {

// What a window shows: path field, current folder, pane, tab and the tree's selected row.
struct Showing {
    std::string field, current, pane, tab, tree;
    bool operator==(const Showing&) const = default;
};

std::string PathOf(const fw::Ref<fw::FolderItem>& f) { return f ? f->NativePath() : std::string("<none>"); }

Showing ShowingOf(TrovexWND& w)
{
    Showing s;
    s.field = w.PathField()->Text();
    s.current = PathOf(FileCommands::ResolveAlias(w.CurrFolder));
    s.pane = PathOf(FileCommands::ResolveAlias(w.CanvFileList()->Folder));
    auto tab = w.TabBar()->ActiveTab();
    s.tab = tab ? PathOf(tab->GetFile()) : "<none>";
    const int32_t row = w.List1()->ListIndex();
    s.tree = row >= 0 ? PathOf(w.List1()->GetFileRef(row)) : "<none>";
    return s;
}

std::ostream& operator<<(std::ostream& o, const Showing& s)
{
    return o << "field " << s.field << ", current " << s.current << ", pane " << s.pane << ", tab " << s.tab
             << ", tree " << s.tree;
}

}   // namespace

// A navigation whose folder read is still going when the user starts another: the newer one
// wins everywhere, and the older read, once it ends, changes nothing.
TEST_F(Navigation, TheLastNavigationWinsOverASlowRead)
{
    const std::string big = temp / "Big";
    testfs::MakeDir(big);
    for (const char* name : {"b1", "b2", "b3"}) testfs::WriteFile(big + "/" + name, "x");
    using Step = std::function<void(TrovexWND&)>;
    const std::map<std::string, Step> first = {
        {"double-click", [&](TrovexWND& w) { w.CanvFileList()->mFileDoubleClicked(Item(big)); }},
        {"path field", [&](TrovexWND& w) { w.PathField()->mGoToFolder(Item(big)); }},
        {"tree click", [&](TrovexWND& w) { w.List1_FileClicked(Item(big)); }},
        {"back", [&](TrovexWND& w) { TrovexWNDTestAccess::GoBack(w); }},
        {"place", [&](TrovexWND& w) { TrovexWNDTestAccess::ShowFolder(w, Item(big)); }},
        {"tab",
         [&](TrovexWND& w) {
             w.TabBar()->ActiveTab()->SetFile(Item(big));
             w.TabBar_TabAction(w.TabBar()->ActiveTab());
         }},
    };
    const std::map<std::string, Step> second = {
        {"enclosing folder", [&](TrovexWND& w) { TrovexWNDTestAccess::GoUp(w); }},
        {"path field", [&](TrovexWND& w) { w.PathField()->mGoToFolder(Item(temp / "B")); }},
        {"tree click",
         [&](TrovexWND& w) {
             w.List1()->ExpandParents(Item(temp / "C"));   // the click selects the row
             w.List1_FileClicked(Item(temp / "C"));
         }},
    };
    for (const auto& [firstName, start] : first) {
        for (const auto& [secondName, interrupt] : second) {
            SCOPED_TRACE(firstName + ", then " + secondName);
            auto w = fw::New<TrovexWND>(true);
            w->Show();
            // Big, then A: "back" returns to Big; the others start from A.
            for (const std::string& f : {big, temp / "A"}) w->PathField()->mGoToFolder(Item(f));
            ASSERT_EQ(Shown(*w), temp / "A");

            fw::HoldWorkerAt(1);
            bool held = false;
            Showing afterSecond;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (held || !fw::WorkerHeld()) return;
                held = true;
                poll.stop();
                interrupt(*w);
                afterSecond = ShowingOf(*w);
                fw::ReleaseWorker();
            });
            poll.start(1);
            start(*w);
            fw::ReleaseWorker();
            ASSERT_TRUE(held) << "the read was never held";
            ASSERT_TRUE(TreeSettled(*w));

            const Showing now = ShowingOf(*w);
            // The tree selects the folder once the reads of its path came in.
            Showing expected = afterSecond;
            expected.tree = now.tree;
            EXPECT_EQ(now, expected);
            EXPECT_NE(now.current, big);
            EXPECT_EQ(now.field, now.current);
            EXPECT_EQ(now.pane, now.current);
            EXPECT_EQ(now.tab, now.current);
            EXPECT_EQ(now.tree, now.current);
            w->Close();
        }
    }
}

// A change to an open folder reported while a row below it opens (the opening lets events
// through) moves the rows; the tree still selects the folder it was asked to show.
TEST_F(Navigation, TheTreeSelectsTheFolderWhenRowsMoveWhileItOpens)
{
    struct Case {
        const char* what;
        std::string made, removed;
    } cases[] = {
        {"a folder made above", temp / "0a", ""},
        {"a folder removed above", "", temp / "0b"},
        {"a folder made below", temp / "Z", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testfs::MakeDir(temp / "0b");
        auto w = fw::New<TrovexWND>(true);
        w->Show();
        w->PathField()->mGoToFolder(Item(temp / "A"));
        auto tree = w->List1();
        const auto open = tree->ExpandRow;
        tree->ExpandRow = [&](int32_t row) {
            open(row);
            if (!FileCommands::EqualMBS(tree->GetFileRef(row), Item(temp / "C"))) return;
            if (!c.made.empty()) testfs::MakeDir(c.made);
            if (!c.removed.empty()) ::rmdir(c.removed.c_str());
            tree->FollowFolder(Item(temp.path()));
        };
        tree->ExpandParents(Item(temp / "C"));
        ASSERT_TRUE(TreeSettled(*tree));
        tree->ExpandRow = open;
        const int32_t row = tree->ListIndex();
        EXPECT_EQ(row >= 0 ? PathOf(tree->GetFileRef(row)) : "<none>", temp / "C");
        w->List1_FileClicked(Item(temp / "C"));
        const Showing now = ShowingOf(*w);
        EXPECT_EQ(now.current, temp / "C");
        EXPECT_EQ(now.tree, now.current);
        w->Close();
        for (const auto& dir : {temp / "0a", temp / "0b", temp / "Z"}) ::rmdir(dir.c_str());
    }
}
