// The window's answers to its file pane in a real window over real folders: the preview of a
// clicked item, the empty area's contextual menu, view settings kept in the tab, and new
// subfolders and dropped folders joining the folder tree.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "browser/BrowserHostImpl.h"
#include "support/RecordingHost.h"
#include "PaneFixture.h"
#include "bars/TabData.h"
#include "bars/Tabs.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/controls/MoviePlayer.h"
#include "platform/fw/controls/PagePanel.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Color.h"
#include "prefs/mPreferences.h"
#include "strings/Localization.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "ViewRows.h"

namespace {

using fw::FolderItem;
using fw::Ref;

// The window with the previewed picture reachable.
class PaneWND : public TrovexWND {
public:
    using TrovexWND::ThePicture;
    using TrovexWND::TrovexWND;
};

class TrovexWNDPaneTest : public PaneTestBase<PaneWND> {
protected:
    void MakeFiles() override
    {
        auto red = fw::NewPicture(60, 40);
        red->Graphics()->ForeColor = fw::RGB(200, 0, 0);
        red->Graphics()->FillRect(0, 0, 60, 40);
        ASSERT_TRUE(fw::SavePictureFile(*red, FixturePath() + "/red.png"));
        testfs::WriteFile(FixturePath() + "/clip.mp4", std::string(64, '\0'));
    }
    Ref<FolderItem> Item(const std::string& path) const { return FolderItem::FromPath(path); }
};

// ---- Change: the preview ----

// A click on an item previews it when the preview pane is open: a picture on the picture page,
// a movie handed to the movie player on its page.
TEST_F(TrovexWNDPaneTest, AClickedItemIsPreviewed)
{
    w->PagePanel1()->Value = 1;
    Press(OffName("red.png"));
    ASSERT_EQ(Pane()->SelCount(), 1);
    EXPECT_EQ(w->PagePanel1()->Value(), 1);
    ASSERT_NE(w->ThePicture, nullptr);
    EXPECT_EQ(w->ThePicture->Width(), 60);
    EXPECT_EQ(w->ThePicture->Graphics()->Pixel(30, 20), fw::RGB(200, 0, 0));

    Press(OffName("clip.mp4"));
    EXPECT_EQ(w->PagePanel1()->Value(), 2);
    ASSERT_NE(w->MoviePlayer1()->Movie(), nullptr);
    EXPECT_EQ(w->MoviePlayer1()->Movie()->NativePath(), FixturePath() + "/clip.mp4");
}

// Without a selection, or for an item gone meanwhile, the preview stays as it was; the filter
// column lists only a folder that is there and is emptied otherwise.
TEST_F(TrovexWNDPaneTest, ChangeLeavesThePreviewForNoSelectionOrAVanishedItem)
{
    using testsupport::OpenerCall;
    testsupport::RecordingOpeners<BrowserHostImpl> host;
    struct Case {
        const char* what;
        const char* selected;   // "" for none
        const char* item;       // relative to the fixture
        bool filterShown;
        bool previewed;
        const char* filter;   // what the filter column was asked: "filterFiles", "clear" or ""
    } cases[] = {
        {"a picture", "red.png", "red.png", false, true, ""},
        {"nothing selected", "", "red.png", false, false, ""},
        {"a vanished picture", "red.png", "gone.png", false, false, ""},
        {"a folder with the filter column", "beta", "beta", true, true, "filterFiles"},
        {"a file with the filter column", "red.png", "red.png", true, true, "clear"},
        {"a vanished folder with the filter column", "beta", "gone", true, false, "clear"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w->FilterWindowVisible = false;
        if (c.filterShown) w->RunMenuHandler("ViewShowFilterColumn", -1);
        ASSERT_EQ(w->FilterWindowVisible, c.filterShown);
        host.calls.clear();
        auto earlier = fw::NewPicture(4, 4);
        w->ThePicture = earlier;
        w->PagePanel1()->Value = 2;
        Pane()->RemoveAllSelections();
        if (*c.selected) Select(c.selected);
        Pane()->Change(Item(FixturePath() + "/" + c.item));
        EXPECT_EQ(w->PagePanel1()->Value() != 2 || w->ThePicture != earlier, c.previewed);
        std::vector<OpenerCall> asked;
        if (std::string(c.filter) == "filterFiles") asked.push_back({c.filter, {c.item}, 0, w.get()});
        else if (*c.filter) asked.push_back({c.filter, {}, 0, w.get()});
        EXPECT_EQ(host.calls, asked);
    }
    w->FilterWindowVisible = false;
}

// ---- ViewDataChanged: the tab keeps the pane's view ----

TEST_F(TrovexWNDPaneTest, ANewIconSizeIsKeptInTheActiveTab)
{
    const auto bar = w->TabBar();
    if (!bar->ActiveTab()) w->CreateNewTab(Item(FixturePath()), true);
    ASSERT_NE(bar->ActiveTab(), nullptr);
    Pane()->SetView(1);
    Pane()->ChangeIconSize(32);
    EXPECT_EQ(bar->ActiveTab()->GetTabOption("Size").Int32Value(), 32);
    EXPECT_EQ(bar->ActiveTab()->GetTabOption("View").Int32Value(), 1);

    while (bar->TabCount() > 0) bar->RemoveTab(0);
    ASSERT_EQ(bar->ActiveTab(), nullptr);
    Pane()->ChangeIconSize(48);   // nothing to keep it in, and no error
    EXPECT_EQ(Pane()->IconSize, 48);
}

// ---- NoFileCMMClick: the empty area's menu ----

class EmptyAreaMenuTest : public TrovexWNDPaneTest {
protected:
    void SetUp() override
    {
        TrovexWNDPaneTest::SetUp();
        for (const char* level : {"/Paste", "/Paste/A&B",
                                  "/Paste/A&B/\xFF"
                                  "dir",
                                  "/Paste/A&B/\xFF"
                                  "dir/leaf"})
            testfs::MakeDir(FixturePath() + level);
        testfs::WriteFile(Deep() + "/note.txt", "note");
        Show(Deep());
    }
    // Ancestors named like a command, with "&", and not UTF-8.
    std::string Deep() const
    {
        return FixturePath() +
               "/Paste/A&B/\xFF"
               "dir/leaf";
    }
    // Right-clicks the empty area; `choose` picks from the menu shown (nil: nothing).
    void RightClickChoosing(std::function<Ref<fw::MenuItem>(fw::MenuItem&)> choose)
    {
        shown = nullptr;
        fw::SetPopUpAnswerForTesting([&, choose](fw::MenuItem& menu) {
            shown = menu.shared_from_this();
            return choose(menu);
        });
        Press(EmptySpace(), Qt::RightButton);
    }
    // The item after the separator with this text.
    static Ref<fw::MenuItem> Ancestor(fw::MenuItem& menu, const std::string& text)
    {
        for (int32_t i = 6; i < menu.Count(); ++i)
            if (menu.Item(i)->Text() == text) return menu.Item(i);
        return nullptr;
    }
    std::shared_ptr<fw::MenuItem> shown;
    testsupport::RecordingOpeners<BrowserHostImpl> host;
};

TEST_F(EmptyAreaMenuTest, TheMenuOffersTheCommandsThenTheAncestorsNearestFirst)
{
    for (bool clipboard : {false, true}) {
        SCOPED_TRACE(clipboard ? "something to paste" : "nothing to paste");
        MGlobals::ToPaste.Clear();
        if (clipboard) MGlobals::ToPaste.Append(FileCommands::CreateAliasRecord(Item(FixturePath() + "/alpha.txt")));
        RightClickChoosing([](fw::MenuItem&) { return nullptr; });
        ASSERT_NE(shown, nullptr);
        const std::vector<std::string> commands = {Localization::kFileNewFolder(), Localization::kNewTextFile(),
                                                   Localization::kFileGetInfo(),   Localization::kFileRevealInFinder(),
                                                   Localization::kEditPaste(),     "-"};
        for (size_t i = 0; i < commands.size(); ++i) EXPECT_EQ(shown->Item(i)->Text(), commands[i]) << i;
        EXPECT_EQ(shown->Item(0)->KeyboardShortcut(), "Cmd+Shift+N");
        EXPECT_EQ(shown->Item(4)->Enabled(), clipboard);
        EXPECT_TRUE(shown->Item(0)->Enabled());
        // The ancestors up to the root, as shown: "&" plain, bytes that are not UTF-8 marked.
        std::vector<std::string> ancestors;
        for (int32_t i = 6; i < shown->Count(); ++i) ancestors.push_back(shown->Item(i)->Text());
        ASSERT_GE(ancestors.size(), 4u);
        EXPECT_EQ(ancestors[0],
                  "\xEF\xBF\xBD"
                  "dir");
        EXPECT_EQ(ancestors[1], "A&B");
        EXPECT_EQ(ancestors[2], "Paste");
        EXPECT_EQ(ancestors[3], "fixture");
        size_t depth = 0;
        for (char ch : Deep()) depth += ch == '/';
        EXPECT_EQ(ancestors.size(), depth);   // every folder above, the root last
    }
}

// The choice is told by the item's tag: an ancestor named "Paste" opens that folder, and the
// commands reach their work.
TEST_F(EmptyAreaMenuTest, EachChoiceDoesItsOwnWork)
{
    const std::string leaf = Deep();
    const std::string latin = FixturePath() +
                              "/Paste/A&B/\xFF"
                              "dir";
    struct Case {
        const char* what;
        std::function<Ref<fw::MenuItem>(fw::MenuItem&)> choose;
        bool info;                // Get Info asked for the leaf
        std::string made;         // the item made in the leaf, "" for none
        std::string shownAfter;   // the window's folder afterwards
        bool pasted;              // alpha.txt copied into the leaf
    } cases[] = {
        {"New Folder", [](fw::MenuItem& m) { return m.Item(0); }, false, Localization::DefaultDirName(), leaf, false},
        {"New Text File", [](fw::MenuItem& m) { return m.Item(1); }, false, Localization::DefaultTextFileName(), leaf,
         false},
        {"Get Info", [](fw::MenuItem& m) { return m.Item(2); }, true, "", leaf, false},
        {"Paste", [](fw::MenuItem& m) { return m.Item(4); }, false, "", leaf, true},
        {"the ancestor named Paste", [](fw::MenuItem& m) { return Ancestor(m, "Paste"); }, false, "",
         FixturePath() + "/Paste", false},
        {"the ancestor with &", [](fw::MenuItem& m) { return Ancestor(m, "A&B"); }, false, "",
         FixturePath() + "/Paste/A&B", false},
        {"the ancestor not UTF-8",
         [](fw::MenuItem& m) {
             return Ancestor(m,
                             "\xEF\xBF\xBD"
                             "dir");
         },
         false, "", latin, false},
        {"nothing", [](fw::MenuItem&) { return nullptr; }, false, "", leaf, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Show(leaf);
        MGlobals::ToPaste.Clear();
        MGlobals::ToPaste.Append(FileCommands::CreateAliasRecord(Item(FixturePath() + "/alpha.txt")));
        host.calls.clear();
        RightClickChoosing(c.choose);
        ASSERT_NE(shown, nullptr);
        std::vector<testsupport::OpenerCall> asked;
        if (c.info)
            asked.push_back({"getInfo", {"leaf"}, static_cast<int32_t>(BrowserHost::GetInfoMode::SharedWindow)});
        EXPECT_EQ(host.calls, asked);
        for (const std::string& made : {Localization::DefaultDirName(), Localization::DefaultTextFileName()}) {
            const std::string path = leaf + "/" + made;
            EXPECT_EQ(testfs::Exists(path), made == c.made) << made;
            std::filesystem::remove(path);
        }
        EXPECT_EQ(Shown(), c.shownAfter);
        EXPECT_EQ(Pane()->Folder ? FileCommands::ResolveAlias(Pane()->Folder)->NativePath() : "", c.shownAfter);
        EXPECT_EQ(testfs::Exists(leaf + "/alpha.txt"), c.pasted);
        if (c.pasted) {
            ASSERT_EQ(::unlink((leaf + "/alpha.txt").c_str()), 0);
        }
    }
}

// An ancestor that went away while the menu was open, and a folder that is gone, do nothing.
TEST_F(EmptyAreaMenuTest, VanishedFoldersDoNothing)
{
    ASSERT_EQ(Rows(), Names{"note.txt"});
    RightClickChoosing([&](fw::MenuItem& m) {
        ::rename((FixturePath() + "/Paste").c_str(), (HomePath() + "/away").c_str());
        return Ancestor(m, "Paste");
    });
    ASSERT_NE(shown, nullptr);
    // The moved folder is not opened in its new place: the pane still lists the leaf's file.
    EXPECT_EQ(Rows(), Names{"note.txt"});

    shown = nullptr;
    fw::SetPopUpAnswerForTesting([&](fw::MenuItem& menu) {
        shown = menu.shared_from_this();
        return nullptr;
    });
    Pane()->NoFileCMMClick(Item(FixturePath() + "/gone"));
    EXPECT_EQ(shown, nullptr);
}

// ---- NewDirectoryAdded and drops: the folder tree follows ----

// The tree shows "a" over a/b/c and a/d; rows print as names indented by "." per level.
class TreeFollowsTest : public TrovexWNDPaneTest {
protected:
    void SetUp() override
    {
        TrovexWNDPaneTest::SetUp();
        for (const char* d : {"a", "a/b", "a/b/c", "a/d"}) testfs::MakeDir(A(d));
        tree = w->List1();
        mPreferences::SelectExpanded = false;
        ShowTree({A("a")});
    }
    void TearDown() override
    {
        tree = nullptr;
        TrovexWNDPaneTest::TearDown();
    }
    std::string A(const std::string& rel) const { return HomePath() + "/" + rel; }
    // Top rows for these folders, each opened.
    void ShowTree(const std::vector<std::string>& tops)
    {
        tree->DeleteAllFiles();
        for (const auto& top : tops) tree->AddFile(fw::New<FastFolderItem>(Item(top)), 1);
        for (const auto& top : tops) {
            tree->Expanded(tree->FindFileInList(0, Item(top)), true);
            EXPECT_TRUE(TreeSettled(*tree));
        }
    }
    int32_t Row(const std::string& path) const { return tree->FindFileInList(0, Item(path)); }
    std::string Rows() const { return TreeRows(*tree); }
    Ref<cFolderLister> tree;
};

TEST_F(TreeFollowsTest, ANewSubfolderJoinsItsOpenParentRowInNameOrder)
{
    struct Case {
        const char* what;
        const char* created;   // made on disk unless it ends in "gone"
        const char* rows;
    };
    const std::string open = "a .b ..c .d";
    const Case cases[] = {
        {"between two children, past an open one", "a/bz", "a .b ..c .bz .d"},
        {"after every child, to the tree's end", "a/zz", "a .b ..c .d .zz"},
        {"case is not order", "a/C", "a .b ..c .C .d"},
        {"in an open child", "a/b/a0", "a .b ..a0 ..c .d"},
        {"a closed parent row", "a/d/new", open.c_str()},
        {"a parent without a row", "fixture/beta/new", open.c_str()},
        {"gone before it was reported", "a/gone", open.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShowTree({A("a")});
        tree->Expanded(Row(A("a/b")), true);
        ASSERT_TRUE(TreeSettled(*tree));
        ASSERT_EQ(Rows(), open);
        const std::string created = A(c.created);
        const bool gone = created.ends_with("gone");
        if (!gone) testfs::MakeDir(created);
        Pane()->NewDirectoryAdded(Item(created.substr(0, created.rfind('/'))), Item(created));
        EXPECT_EQ(Rows(), c.rows);
        if (!gone) {
            ASSERT_EQ(::rmdir(created.c_str()), 0);
        }
    }
    tree->DeleteAllFiles();
    testfs::MakeDir(A("a/new"));
    Pane()->NewDirectoryAdded(Item(A("a")), Item(A("a/new")));   // an empty tree stays empty
    EXPECT_EQ(tree->ListCount(), -1);
}

// Reports in and out of name order, and into another parent between them, each find their own
// place: the walk may start after the row made last only while that row is a sibling sorting
// before the new one.
TEST_F(TreeFollowsTest, SuccessiveNewSubfoldersKeepNameOrder)
{
    tree->Expanded(Row(A("a/b")), true);
    ASSERT_TRUE(TreeSettled(*tree));
    const std::pair<const char*, const char*> steps[] = {
        {"a/bz", "a .b ..c .bz .d"},
        {"a/ba", "a .b ..c .ba .bz .d"},
        {"a/c0", "a .b ..c .ba .bz .c0 .d"},
        {"a/b/a0", "a .b ..a0 ..c .ba .bz .c0 .d"},
        {"a/bb", "a .b ..a0 ..c .ba .bb .bz .c0 .d"},
        {"a/zz", "a .b ..a0 ..c .ba .bb .bz .c0 .d .zz"},
    };
    for (const auto& [created, rows] : steps) {
        SCOPED_TRACE(created);
        testfs::MakeDir(A(created));
        const std::string path = A(created);
        Pane()->NewDirectoryAdded(Item(path.substr(0, path.rfind('/'))), Item(path));
        EXPECT_EQ(Rows(), rows);
    }
}

// The pane's own folder-change pass reports a folder made in the folder it shows.
TEST_F(TreeFollowsTest, AFolderMadeInTheShownFolderAppearsInTheTree)
{
    Show(A("a"));
    ShowTree({A("a")});
    testfs::MakeDir(A("a/c2"));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Rows() == "a .b .c2 .d"; }, 5000)) << Rows();
}

// A folder dropped on a closed row gets no row; opening the row lists it.
TEST_F(TreeFollowsTest, AFolderDroppedOnAClosedRowShowsWhenTheRowOpens)
{
    testfs::MakeDir(A("a/d/dropped"));
    tree->DropFile(Item(A("a/d/dropped")), Row(A("a/d")), Item(A("a/d")), 0);
    EXPECT_EQ(Rows(), "a .b .d");
    tree->Expanded(Row(A("a/d")), true);
    ASSERT_TRUE(TreeSettled(*tree));
    EXPECT_EQ(Rows(), "a .b .d ..dropped");
}

// Two volumes whose folders have the same inode numbers: the new row goes under the folder it
// was made in, whether reported by the pane or dropped onto the row.
TEST_F(TreeFollowsTest, FoldersWithTheSameInodeOnTwoVolumesAreToldApart)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    const std::string x = A("x"), y = A("y");
    testfs::MakeDir(x);
    testfs::MakeDir(y);
    if (!testfs::MountTmpfs(x) || !testfs::MountTmpfs(y)) return testfs::SkipInChild("no tmpfs");
    testfs::MakeDir(x + "/p");
    testfs::MakeDir(y + "/p");
    testfs::MakeDir(x + "/p/xa");
    const auto xp = Item(x + "/p"), yp = Item(y + "/p");
    ASSERT_EQ(xp->InodeNumber(), yp->InodeNumber()) << "the volumes should repeat inode numbers";
    ASSERT_NE(xp->DeviceNumber(), yp->DeviceNumber());

    ShowTree({x + "/p", y + "/p"});
    ASSERT_EQ(Rows(), "p .xa p");
    testfs::MakeDir(y + "/p/new");
    Pane()->NewDirectoryAdded(yp, Item(y + "/p/new"));
    EXPECT_EQ(Rows(), "p .xa p .new");

    testfs::MakeDir(y + "/p/dropped");
    tree->DropFile(Item(y + "/p/dropped"), Row(y + "/p"), yp, 0);
    EXPECT_EQ(Rows(), "p .xa p .dropped .new");
}

}   // namespace
