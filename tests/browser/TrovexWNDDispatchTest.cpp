/*
 * Fires menu commands by name, as from the menu bar, and checks what each does to the front
 * browser window. The fixture supplies a folder of known files, a bar holding the commands, and
 * recorders in place of launches, file-manager calls and the host's openers. A table pairs each
 * command with a step that prepares the window and one that checks the result. For each row the
 * loop remakes the folder, opens a new window on it, prepares, dispatches and checks. The loop
 * does not reset the preferences or most recorders, so the order of the rows matters.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bars/PathField.h"
#include "bars/ShelfLink.h"
#include "bars/Tabs.h"
#include "Access.h"
#include "BrowserWorld.h"
#include "browser/BrowserHostImpl.h"
#include "support/RecordingHost.h"
#include "controls/NotifyingEditField.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
#include "fs/QuickLookPreview.h"
#include "platform/finder/DesktopServices.h"
#include "platform/finder/PreviewWindow.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Application.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/ThemeRecord.h"
#include "prefs/TransportableArray.h"
#include "prefs/TransportableBinary.h"
#include "prefs/TransportableString.h"
#include "prefs/TransportableThemes.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "ViewRows.h"

namespace {

using fw::FolderItem;
using fw::Ref;

// The menu bar's names of the window's commands, as the application's bar spells them: three
// differ in case from the names the window binds, and the dispatch must still find them.
const char* const kMenuNames[] = {"FileNewBrowser",
                                  "FileNewFolder",
                                  "FileOpen",
                                  "FileMoveToTrash",
                                  "FileGetInfo",
                                  "FileDuplicate",
                                  "FileMakeAlias",
                                  "ToolsBatchInfoChanger",
                                  "ToolsPermanentlyDelete",
                                  "FileOpenIn",
                                  "FileRevealInFinder",
                                  "ToolsSaveFileList",
                                  "ToolsPreviewFile",
                                  "GoParentDirectory",
                                  "MGoBack",
                                  "MGoForward",
                                  "ViewAsList",
                                  "ViewDetails",
                                  "iconsize16",
                                  "iconsize24",
                                  "iconsize32",
                                  "iconsize48",
                                  "iconsize64",
                                  "iconsize128",
                                  "ViewShowFolderBanks",
                                  "ViewShowFilterColumn",
                                  "GoRefreshList",
                                  "GoHome",
                                  "ArrangeByName",
                                  "ArrangeByDateModified",
                                  "ArrangeByDateCreated",
                                  "ArrangeBySize",
                                  "ArrangeByReverse",
                                  "ViewAsicons",
                                  "ArrangeByKind",
                                  "FileAddToShelf",
                                  "FileShowOriginal",
                                  "FolderIconSize16",
                                  "FolderIconSize24",
                                  "FolderIconSize48",
                                  "FolderIconSize64",
                                  "FolderIconSize128",
                                  "FolderIconSize32",
                                  "ViewShowInvisibleFiles",
                                  "IconViewColumnsBestFit",
                                  "IconViewColumns10",
                                  "IconViewColumns2",
                                  "IconViewColumns3",
                                  "IconViewColumns4",
                                  "IconViewColumns5",
                                  "FileNewTab",
                                  "FileCloseTab",
                                  "ThemesDefault",
                                  "ShelfSizeHide",
                                  "ShelfSizeLarge",
                                  "ShelfSizeMedium",
                                  "ShelfSizeSmall",
                                  "FindFindFile",
                                  "ViewShowTabBar",
                                  "FlavorsAddTheme",
                                  "GoGoToSnapBack",
                                  "GoMarkFolderAsSnapBack",
                                  "GoApplications",
                                  "GoComputer",
                                  "GoDocuments",
                                  "ViewAsThumbnails",
                                  "WindowNextTab",
                                  "WindowPreviousTab",
                                  "ViewAsCompactList"};
// Each of these names is shared by several menu items, which are told apart by their Index.
const char* const kArrayNames[] = {"links", "subRecentFiles", "MenuThemes"};
// Indexes 0 to 3 exist for each array name, so a table row may not ask for 4 or more; the highest
// used is 2.
constexpr int32_t kArrayLength = 4;

// A shown browser window in front over the fixture folder (beta/, alpha.txt, gamma.txt and
// .secret), the pane holding the focus, and a menu bar holding every command by name.
class DispatchTest : public BrowserWorld {
public:
    // Keeps the old invisibles setting, dialog answerer and file-manager bus for TearDown. The
    // window is made last, so the menu bar and the recorders are in place from its first call on.
    void SetUp() override
    {
        BrowserWorld::SetUp();
        RemakeFixture();
        testfs::MakeDir(HomePath() + "/Documents");
        invisibles_ = MGlobals::ShowInvisibles;
        MGlobals::ShowInvisibles = false;
        auto bar = fw::New<fw::MenuBar>();
        auto menu = fw::New<fw::MenuItem>("Commands");
        menu->Name = "CommandsMenu";
        bar->Append(menu);
        for (const char* name : kMenuNames) menu->Append(Item(name, -1));
        for (const char* name : kArrayNames)
            for (int32_t i = 0; i < kArrayLength; ++i) menu->Append(Item(name, i));
        app->MenuBar = bar;
        // Stands for the application's side of the command: it counts the call and opens no
        // window.
        app->AddMenuHandler("FileNewBrowser", [this] {
            ++newBrowsers;
            return true;
        });
        // Open dialogs choose the fixture's program; launches and file-manager calls are recorded.
        testfs::WriteFile(HomePath() + "/viewer", "#!/bin/sh\n", 0755);
        // Only an Open request gets a path; other dialogs get a default-made answer. The call
        // hands back the answerer that was in force, which TearDown puts back.
        dialogs_ = fw::SetDialogAnswererForTesting([this](const fw::DialogRequest& r) {
            fw::DialogAnswer a;
            if (r.kind == fw::DialogRequest::Kind::Open) a.paths = {HomePath() + "/viewer"};
            return a;
        });
        // The command line is kept and no program is started; the returned 0 is the result the
        // caller sees.
        fw::SetLaunchHandler([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return 0;
        });
        // Each URI becomes an entry of its own, the method name, a space and the URI, so one call
        // with two files adds two entries.
        bus_ = finder::SetFileManagerBus({[this](const std::string& method, const std::vector<std::string>& uris) {
            for (const auto& u : uris) fileManager.push_back(method + " " + u);
            return true;
        }});
        w = NewWindow();
        w->Show();
        Go(FixturePath());
    }
    // The handlers set in SetUp capture this fixture, so they have to be replaced before it is
    // destroyed. The window reference is dropped before the base class takes down what lies
    // beneath it.
    void TearDown() override
    {
        fw::SetDialogAnswererForTesting(dialogs_);
        fw::SetLaunchHandler(nullptr);
        finder::SetFileManagerBus(bus_);
        finder::PreviewWindow::Close();
        MGlobals::QL = nullptr;
        MGlobals::ShowInvisibles = invisibles_;
        w = nullptr;
        BrowserWorld::TearDown();
    }
    // Removing the whole folder first clears what a command left there, such as a duplicate, an
    // alias or a new folder. The three files differ in content, so a copy of alpha.txt can be
    // counted by its text alone.
    void RemakeFixture()
    {
        std::filesystem::remove_all(FixturePath());
        testfs::MakeDir(FixturePath());
        testfs::MakeDir(FixturePath() + "/beta");
        testfs::WriteFile(FixturePath() + "/alpha.txt", "alpha");
        testfs::WriteFile(FixturePath() + "/gamma.txt", "gamma");
        testfs::WriteFile(FixturePath() + "/.secret", "s");
    }
    static Ref<fw::MenuItem> Item(const std::string& name, int32_t index)
    {
        auto item = fw::New<fw::MenuItem>(name);
        item->Name = name;
        // A negative index leaves Index unset, which keeps a plain item apart from element 0 of an
        // array.
        if (index >= 0) item->Index = index;
        item->AutoEnable = true;
        return item;
    }

    // Shows a folder as a visit: pane, current folder, path field and history.
    void Go(const std::string& path)
    {
        auto pane = w->CanvFileList();
        pane->ListFolderContents(FolderItem::FromPath(path));
        TrovexWNDTestAccess::SetCurrFolder(*w, FolderItem::FromPath(path), true, true);
        // The focus flag is set on one list and cleared on the other, so the file pane alone holds
        // it when a command is dispatched.
        pane->HasFocus = true;
        w->List1()->HasFocus = false;
    }
    std::string Shown() const { return CurrentFolderPath(*w); }
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> names;
        auto pane = w->CanvFileList();
        // ListCount() is the last index and not the number of rows, hence the <=; an empty pane
        // gives -1 and the loop does not run.
        for (int32_t i = 0; i <= pane->ListCount(); ++i) names.push_back(pane->List(i));
        return names;
    }
    bool Listed(const std::string& name) const
    {
        for (const auto& n : Rows())
            if (n == name) return true;
        return false;
    }
    // Replaces the selection with the named entries of the fixture folder, which must already be
    // listed. A name that is not found fails the assertion and ends this helper only: the names
    // before it stay selected and the calling row goes on.
    void Select(const std::vector<std::string>& names)
    {
        auto pane = w->CanvFileList();
        pane->RemoveAllSelections();
        for (const auto& n : names) {
            const int32_t row = pane->FindFileInList(0, FolderItem::FromPath(FixturePath() + "/" + n));
            ASSERT_GE(row, 0) << n;
            pane->Selected(row, true);
        }
    }
    // The window's tab bar shown with tabs on these fixture folders, the `selected` one chosen.
    void Tabs(const std::vector<std::string>& folders, int32_t selected)
    {
        auto bar = w->TabBar();
        // The action toggles the bar, so calling it on a visible bar would hide it.
        if (!bar->Visible()) w->_ViewShowTabBar_Action();
        // Tabs already there, including one that came with showing the bar, are dropped so that
        // the count is exactly that of `folders`. `selected` then counts from 0 within that list.
        bar->RemoveAllTabs();
        for (const auto& f : folders) w->CreateNewTab(FolderItem::FromPath(f), false);
        bar->SelectTab(bar->TData[selected], true, true);
    }
    void Dispatch(const std::string& name, int32_t index)
    {
        // As when the user opens the menu: the pass names the items and makes the lists' members.
        fw::RunMenuEnabling();
        // An array element is looked up by name and index together, a plain item by name alone.
        auto item = index < 0 ? fw::FindMenuItem(name) : fw::FindMenuItem(name, index);
        // A failed lookup ends Dispatch only; the row's check still runs and will usually fail as
        // well.
        ASSERT_TRUE(item) << name;
        fw::DispatchMenuCommand(item);
    }

    // The entries of the fixture folder that are symbolic links to `target`.
    int LinksTo(const std::string& target) const
    {
        int n = 0;
        // Snap maps relative paths to nodes, and for a link the content compared here is its
        // target. The comparison is of text, so a relative link to the same file would not count.
        for (const auto& [rel, node] : testfs::Snap(FixturePath()))
            if (node.type == 'l' && node.content == target) ++n;
        return n;
    }

    // This and the other members are public because the table's functions reach them through a
    // DispatchTest&, which protected access from the derived test class would not allow.
    Ref<TrovexWND> w;
    int newBrowsers = 0;
    // Records the openers the window calls on its host. The loop empties `calls` just before each
    // row's preparation, so a check sees the calls of its own row.
    testsupport::RecordingOpeners<BrowserHostImpl> host;
    std::vector<std::vector<std::string>> launched;
    std::vector<std::string> fileManager;

private:
    bool invisibles_ = false;
    fw::DialogAnswerer dialogs_;
    finder::FileManagerBus bus_;
};

// One command and its expected effect. `before` runs once the new window lists the fixture folder,
// `check` straight after the dispatch; both get the running test, since the window they work on is
// replaced for every row.
struct Row {
    const char* name;
    int32_t index;   // -1 for a plain item, else the element of an item array
    std::function<void(DispatchTest&)> before;
    std::function<void(DispatchTest&)> check;
};

}   // namespace

// Each command fired from the menu bar reaches the front window's handler (whatever the case
// of its name) and does what it names; FileNewBrowser goes on to the application.
TEST_F(DispatchTest, EveryCommandHasItsEffect)
{
    const std::string fixture = FixturePath(), beta = FixturePath() + "/beta";
    auto none = [](DispatchTest&) {};
    // A size of 0 means that the row makes no claim about the icon size; of the view rows only the
    // thumbnails one does, with 128.
    auto view = [](int32_t mode, int32_t size) {
        return [mode, size](DispatchTest& t) {
            EXPECT_EQ(t.w->CanvFileList()->View, mode);
            if (size) {
                EXPECT_EQ(t.w->CanvFileList()->IconSize, size);
            }
        };
    };
    // Checks the pane and the stored preference together, so a size that is applied but not kept
    // fails.
    auto fileSize = [](int32_t size) {
        return [size](DispatchTest& t) {
            EXPECT_EQ(t.w->CanvFileList()->IconSize, size);
            EXPECT_EQ(PreferenceKeys::FileIconSize(), size);
        };
    };
    auto folderSize = [](int32_t size) {
        return [size](DispatchTest& t) {
            EXPECT_EQ(t.w->List1()->IconSize, size);
            EXPECT_EQ(PreferenceKeys::FolderIconSize(), size);
        };
    };
    auto sortedBy = [](int32_t column) {
        return [column](DispatchTest& t) { EXPECT_EQ(t.w->CanvFileList()->HeadingIndex, column); };
    };
    // Starts the pane on a column other than the wanted one, so the check cannot pass without the
    // command: for column 0 it starts on 3, for any other on 0.
    auto otherColumn = [](int32_t column) {
        return [column](DispatchTest& t) { t.w->CanvFileList()->HeadingIndex = column == 0 ? 3 : 0; };
    };
    // View 1 is the icon view. The column rows need it, and for ViewAsList it gives a start that
    // differs from the expected 0.
    auto asIcons = [](DispatchTest& t) { t.w->CanvFileList()->SetView(1); };
    auto columns = [](int32_t n) {
        return [n](DispatchTest& t) { EXPECT_EQ(t.w->CanvFileList()->Layout().ColumnsPerRow(), n); };
    };
    auto shelf = [](int32_t pixels) { return [pixels](DispatchTest& t) { EXPECT_EQ(t.w->LinksSize, pixels); }; };
    auto shows = [](std::string path) { return [path](DispatchTest& t) { EXPECT_EQ(t.Shown(), path); }; };
    // The one opener call the command made; `windowed` for an opener told the window.
    auto handedOff = [](testsupport::OpenerCall want, bool windowed = false) {
        // The window is filled in when the check runs, because the table is built before the row's
        // window exists. The whole list is compared, so an extra call fails just as a missing one
        // does.
        return [want, windowed](DispatchTest& t) {
            testsupport::OpenerCall call = want;
            if (windowed) call.window = t.w.get();
            EXPECT_EQ(t.host.calls, std::vector<testsupport::OpenerCall>{call});
        };
    };
    const int32_t perItem = static_cast<int32_t>(BrowserHost::GetInfoMode::NewWindowPerItem);
    auto tabCount = [](int32_t n) { return [n](DispatchTest& t) { EXPECT_EQ(t.w->TabBar()->TabCount(), n); }; };
    auto activeTab = [](int32_t i) { return [i](DispatchTest& t) { EXPECT_EQ(t.w->TabBar()->ActiveTabIndex(), i); }; };
    // Leaves beta shown with the fixture folder just before it in the history, which the back and
    // recent-folder rows count on.
    auto visitedBeta = [beta](DispatchTest& t) { t.Go(beta); };

    // The rows run in this order. The first row of each run of icon sizes sets 32 before asking
    // for 16; those after it need no preparation, as each asks for another size than the one
    // stored just before, such as 24 after 16.
    const Row rows[] = {
        // View modes and sizes.
        {"ViewAsList", -1, asIcons, view(0, 0)},
        {"ViewAsicons", -1, none, view(1, 0)},
        {"ViewDetails", -1, none, view(2, 0)},
        {"ViewAsThumbnails", -1, none, view(3, 128)},
        {"ViewAsCompactList", -1, none, view(4, 0)},
        {"iconsize16", -1, [](DispatchTest& t) { t.w->CanvFileList()->ChangeIconSize(32); }, fileSize(16)},
        {"iconsize24", -1, none, fileSize(24)},
        {"iconsize32", -1, none, fileSize(32)},
        {"iconsize48", -1, none, fileSize(48)},
        {"iconsize64", -1, none, fileSize(64)},
        {"iconsize128", -1, none, fileSize(128)},
        {"FolderIconSize16", -1, [](DispatchTest& t) { t.w->List1()->ChangeIconSize(32); }, folderSize(16)},
        {"FolderIconSize24", -1, none, folderSize(24)},
        {"FolderIconSize32", -1, none, folderSize(32)},
        {"FolderIconSize48", -1, none, folderSize(48)},
        {"FolderIconSize64", -1, none, folderSize(64)},
        {"FolderIconSize128", -1, none, folderSize(128)},
        // Sorting.
        {"ArrangeByName", -1, otherColumn(0), sortedBy(0)},
        {"ArrangeByDateModified", -1, otherColumn(1), sortedBy(1)},
        {"ArrangeByDateCreated", -1, otherColumn(2), sortedBy(2)},
        {"ArrangeBySize", -1, otherColumn(3), sortedBy(3)},
        {"ArrangeByKind", -1, otherColumn(4), sortedBy(4)},
        {"ArrangeByReverse", -1, none,
         [](DispatchTest& t) {
             // Both the flag and the first row are checked, so a flag that changes without the
             // pane being sorted again fails.
             EXPECT_TRUE(t.w->CanvFileList()->DescendingSort);
             EXPECT_EQ(t.Rows().front(), "gamma.txt");
         }},
        // Icon columns, IconViewColumns2 bound as "iconViewColumns2".
        {"IconViewColumns2", -1, asIcons, columns(2)},
        {"IconViewColumns3", -1, asIcons, columns(3)},
        {"IconViewColumns4", -1, asIcons, columns(4)},
        {"IconViewColumns5", -1, asIcons, columns(5)},
        {"IconViewColumns10", -1, asIcons, columns(10)},
        {"IconViewColumnsBestFit", -1,
         [](DispatchTest& t) {
             t.w->CanvFileList()->SetView(1);
             // Ten columns are forced first. The check asks only for some other number, as the one
             // that fits depends on the width of the pane.
             t.w->CanvFileList()->SetColumnWidths(10);
         },
         [](DispatchTest& t) { EXPECT_NE(t.w->CanvFileList()->Layout().ColumnsPerRow(), 10); }},
        // Window settings.
        {"ViewShowInvisibleFiles", -1, none,
         [](DispatchTest& t) {
             EXPECT_TRUE(MGlobals::ShowInvisibles);
             EXPECT_TRUE(t.Listed(".secret"));
         }},
        {"ViewShowTabBar", -1, [](DispatchTest& t) { t.w->TabBar()->Visible = true; },
         [](DispatchTest& t) { EXPECT_FALSE(t.w->TabBar()->Visible()); }},
        {"ShelfSizeHide", -1, [](DispatchTest& t) { t.w->_ShelfSizeLarge_Action(); }, shelf(0)},
        {"ShelfSizeSmall", -1, none, shelf(20)},
        {"ShelfSizeMedium", -1, none, shelf(48)},
        {"ShelfSizeLarge", -1, none, shelf(63)},
        {"ThemesDefault", -1, [](DispatchTest& t) { t.w->SetTheme(1, false); },
         [](DispatchTest& t) {
             // -1 stands for the built-in theme in the window and in the preference alike; the
             // preparation applies theme 1 first so that there is something to undo.
             EXPECT_EQ(t.w->cFlavor, -1);
             EXPECT_EQ(PreferenceKeys::SelectedTheme(), -1);
         }},
        {"MenuThemes", 1, none,
         [](DispatchTest& t) {
             EXPECT_EQ(t.w->cFlavor, 1);
             EXPECT_EQ(PreferenceKeys::SelectedTheme(), 1);
         }},
        // Hand-offs to the windows that come later.
        {"ViewShowFolderBanks", -1, none, handedOff({"stacksDrawer", {}, 1}, true)},
        {"ViewShowFilterColumn", -1, none, handedOff({"filterDrawer", {}, 1}, true)},
        {"FlavorsAddTheme", -1, none, handedOff({"preferences", {}, BrowserHost::kAppearancePage})},
        {"FileGetInfo", -1, [](DispatchTest& t) { t.Select({"alpha.txt"}); },
         handedOff({"getInfo", {"alpha.txt"}, perItem})},
        {"ToolsPermanentlyDelete", -1,
         [](DispatchTest& t) {
             // The opener is expected to get gamma.txt first, the reverse of the order in which
             // the names are selected here.
             t.Select({"alpha.txt", "gamma.txt"});
         },
         handedOff({"deleteWindow", {"gamma.txt", "alpha.txt"}}, true)},
        // File commands on the selection.
        {"FileNewFolder", -1, none,
         [fixture](DispatchTest&) {
             int folders = 0;
             // Only folders directly in the fixture count: a path with a slash lies deeper, and an
             // empty one is the fixture folder itself. The new folder's name is not assumed, only
             // that the count goes from 1 to 2.
             for (const auto& [rel, node] : testfs::Snap(fixture))
                 if (node.type == 'd' && rel.find('/') == std::string::npos && !rel.empty()) ++folders;
             EXPECT_EQ(folders, 2) << "beta and the new folder";
         }},
        {"FileMoveToTrash", -1, [](DispatchTest& t) { t.Select({"alpha.txt"}); },
         [fixture, this](DispatchTest&) {
             // The trash layout keeps the file under files and a record of the same name with
             // .trashinfo under info. The Path entry is compared as plain text, though that format
             // escapes some characters, so the fixture's path must hold none that need it.
             const std::string trash = HomePath() + "/.local/share/Trash";
             EXPECT_FALSE(testfs::Exists(fixture + "/alpha.txt"));
             EXPECT_EQ(testfs::ReadFile(trash + "/files/alpha.txt"), "alpha");
             EXPECT_NE(testfs::ReadFile(trash + "/info/alpha.txt.trashinfo").find("Path=" + fixture + "/alpha.txt"),
                       std::string::npos);
         }},
        {"FileAddToShelf", -1,
         [](DispatchTest& t) {
             t.w->_ShelfSizeSmall_Action();
             t.Select({"beta"});
         },
         [beta](DispatchTest& t) {
             // The shelf numbers its links from 1, while the "links" menu array starts at 0.
             const auto link = t.w->FileLink(1);
             ASSERT_TRUE(link);
             // The link's file may be an alias to the folder and not the folder itself, so it is
             // resolved before the paths are compared.
             const auto linked = FileCommands::ResolveAlias(link->TheFile);
             ASSERT_TRUE(linked);
             EXPECT_EQ(linked->NativePath(), beta);
         }},
        // The first favourite is the shelf's first link.
        {"links", 0,
         [beta](DispatchTest& t) {
             t.w->_ShelfSizeSmall_Action();
             t.w->AddLink(FolderItem::FromPath(beta), true, -1);
         },
         shows(beta)},
        {"FileOpen", -1, [](DispatchTest& t) { t.Select({"beta"}); }, shows(beta)},
        {"FileOpenIn", -1, [](DispatchTest& t) { t.Select({"gamma.txt"}); },
         [fixture, this](DispatchTest& t) {
             // The loop does not empty `launched`, so a size of 1 also says that no earlier row
             // launched anything. A further launching row would have to clear it or change this
             // number.
             ASSERT_EQ(t.launched.size(), 1u);
             // The first argument is the program picked in the Open dialog and the last is the
             // file; anything between them is left unchecked.
             EXPECT_EQ(t.launched[0].front(), HomePath() + "/viewer");
             EXPECT_EQ(t.launched[0].back(), fixture + "/gamma.txt");
         }},
        {"FileDuplicate", -1, [](DispatchTest& t) { t.Select({"alpha.txt"}); },
         [fixture](DispatchTest&) { EXPECT_EQ(testfs::CountContent({fixture}, "alpha"), 2); }},
        {"FileMakeAlias", -1, [](DispatchTest& t) { t.Select({"alpha.txt"}); },
         [fixture](DispatchTest& t) { EXPECT_EQ(t.LinksTo(fixture + "/alpha.txt"), 1); }},
        {"FileShowOriginal", -1,
         [fixture, beta](DispatchTest& t) {
             testfs::MakeLink(beta, fixture + "/beta link");
             // The link is made after the window listed the folder, so the pane has to list it
             // again before the link can be selected.
             t.w->CanvFileList()->ListFolderContents(FolderItem::FromPath(fixture));
             t.Select({"beta link"});
         },
         shows(beta)},
        {"FileRevealInFinder", -1, [](DispatchTest& t) { t.Select({"gamma.txt"}); },
         [fixture](DispatchTest& t) {
             // Like `launched`, this list runs on from row to row, so the comparison also needs
             // every earlier row to have left it empty.
             EXPECT_EQ(t.fileManager, std::vector<std::string>{"ShowItems " + finder::FileUrl(fixture + "/gamma.txt")});
         }},
        {"ToolsPreviewFile", -1,
         [](DispatchTest& t) {
             // The preview command works through this shared object, which is made only for this
             // row; TearDown closes the preview window and clears it.
             MGlobals::QL = fw::New<QuickLookPreview>();
             t.Select({"gamma.txt"});
         },
         [fixture](DispatchTest&) {
             // The preview may open after the dispatch has returned, so the check waits for it
             // before reading the shown paths.
             EXPECT_TRUE(testsupport::WaitUntil([] { return finder::PreviewWindow::IsOpen(); }));
             EXPECT_EQ(finder::PreviewWindow::ShownPaths(), std::vector<std::string>{fixture + "/gamma.txt"});
         }},
        {"ToolsBatchInfoChanger", -1, none, handedOff({"batchInfoChanger", {}})},
        {"ToolsSaveFileList", -1, none, handedOff({"saveFileList", {}}, true)},
        // History and places.
        {"MGoBack", -1, visitedBeta, shows(fixture)},
        {"MGoForward", -1,
         [beta](DispatchTest& t) {
             t.Go(beta);
             // Going back from beta leaves it one step ahead in the history, which is what the
             // forward command needs.
             t.w->_MGoBack_Action();
         },
         shows(beta)},
        {"GoParentDirectory", -1, none, shows(HomePath())},
        {"GoRefreshList", -1, [fixture](DispatchTest&) { testfs::WriteFile(fixture + "/delta.txt", "d"); },
         [](DispatchTest& t) { EXPECT_TRUE(t.Listed("delta.txt")); }},
        {"GoHome", -1, visitedBeta, shows(HomePath())},
        {"GoDocuments", -1, none, shows(HomePath() + "/Documents")},
        {"GoApplications", -1, none, shows("/usr/share/applications")},
        {"GoComputer", -1, none,
         [fixture](DispatchTest& t) {
             ASSERT_TRUE(TreeSettled(*t.w));   // the roots are read on a worker
             EXPECT_EQ(t.w->List1()->GetFileRef(0)->NativePath(), "/");
             // The command concerns the tree alone: the window must still show the fixture folder.
             EXPECT_EQ(t.Shown(), fixture);
         }},
        {"GoMarkFolderAsSnapBack", -1, none,
         [fixture](DispatchTest& t) {
             auto snap = t.w->PathField()->GetSnapBack();
             // The assertion guards the next line, which would otherwise go through a null
             // reference if no folder had been marked.
             ASSERT_TRUE(snap);
             EXPECT_EQ(snap->NativePath(), fixture);
         }},
        {"GoGoToSnapBack", -1,
         [beta](DispatchTest& t) {
             // The fixture folder is marked while it is shown; moving to beta afterwards makes the
             // return visible.
             t.w->_GoMarkFolderAsSnapBack_Action();
             t.Go(beta);
         },
         shows(fixture)},
        // The second newest recent folder.
        {"subRecentFiles", 2, visitedBeta, shows(fixture)},
        {"FindFindFile", -1, none, [](DispatchTest& t) { EXPECT_TRUE(t.w->EdiRoundField()->HasFocus()); }},
        // Tabs; WindowPreviousTab bound as "WIndowPreviousTab", FileCloseTab as "FileCLoseTab".
        {"FileNewTab", -1, [fixture](DispatchTest& t) { t.Tabs({fixture}, 0); }, tabCount(2)},
        {"FileCloseTab", -1,
         [fixture, beta](DispatchTest& t) {
             // With two tabs open and the second one active, closing a tab must leave exactly one.
             t.Tabs({fixture, beta}, 1);
         },
         tabCount(1)},
        {"WindowNextTab", -1,
         [fixture, beta](DispatchTest& t) {
             // Starting from the first of two tabs, the next one is index 1. The row for the
             // previous tab starts at 1 and ends at 0, so neither row covers going round past the
             // end.
             t.Tabs({fixture, beta}, 0);
         },
         activeTab(1)},
        {"WindowPreviousTab", -1, [fixture, beta](DispatchTest& t) { t.Tabs({fixture, beta}, 1); }, activeTab(0)},
        // The application's own command passes the window by.
        {"FileNewBrowser", -1, none, [](DispatchTest& t) { EXPECT_EQ(t.newBrowsers, 1); }},
    };

    // The theme rows need stored themes to choose from, so a set of two goes into the preferences
    // before the loop opens its first window.
    auto themes = fw::New<TransportableThemes>();
    for (const char* name : {"Ocean", "Sand"}) {
        auto theme = fw::New<TransportableArray>();
        // A theme is an array of two elements in a fixed order, the name and then the encoded
        // colours.
        theme->Append(fw::New<TransportableString>(name));
        theme->Append(fw::New<TransportableBinary>(ThemeRecord::Encode(ThemeRecord::Colours{})));
        themes->MyThemes.Append(theme);
    }
    PreferenceKeys::ThemeSet.Set(themes);
    for (const Row& r : rows) {
        // Adds the command's name to every failure in this pass, including those raised inside the
        // row's own functions.
        SCOPED_TRACE(r.name);
        // Each row on a window of its own, showing the fixture as it was made.
        RemakeFixture();
        // Commands go to the front window, so the window of the row before is closed before the
        // next one is made.
        w->Close();
        w = NewWindow();
        w->Show();
        // The row that shows invisible files leaves this set. It is cleared before Go lists the
        // folder, so that .secret stays out of the other rows and the toggle starts from off.
        MGlobals::ShowInvisibles = false;
        Go(fixture);
        // The listing can finish after Go returns, and the preparations select rows by name, so
        // the files must be there first. A timeout here ends the whole test, while a failed
        // assertion inside `before` or `check` ends only that function.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Listed("alpha.txt"); }));
        // Cleared only now, so that opener calls made while the window was opened and filled do
        // not count against the row.
        host.calls.clear();
        r.before(*this);
        Dispatch(r.name, r.index);
        r.check(*this);
    }
}
