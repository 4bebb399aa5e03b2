#include <gtest/gtest.h>

#include <QDockWidget>
#include <QMainWindow>

#include <functional>
#include <set>
#include <string>

#include "app/ToolWindows.h"
#include "core/WindowManager.h"
#include "extras/about/AboutWND.h"
#include "extras/delete/DeleteWND.h"
#include "extras/puzzle/WNDGame.h"
#include "info/batch/BatchInfoWND.h"
#include "tools/filelist/SaveListWND.h"
#include "fileview/listers/cFileLister.h"
#include "info/GetInfoWND.h"
#include "support/FileFixture.h"
#include "support/GuiFixture.h"
#include "support/NullBrowserHost.h"
#include "support/TestHarness.h"

namespace {

// The Get Info windows open now, each with the title it shows.
std::multiset<std::string> GetInfoTitles()
{
    std::multiset<std::string> titles;
    for (int32_t i = 0; i < fw::WindowCount(); ++i)
        if (auto w = fw::WindowAt(i).As<GetInfoWND>(); w && w->IsOpen()) titles.insert(w->Title());
    return titles;
}

// A document window for the drawer to dock in.
class HostWindow : public fw::Window {
public:
    HostWindow() { Construct(); }

protected:
    void Layout() override
    {
        Frame = kFrameDocument;
        Width = 600;
        Height = 400;
    }
};

class ToolWindowsTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        WindowManager::ResetForTesting();
        InstallToolWindowOpeners(host.openers());
    }
    void TearDown() override
    {
        GuiTest::TearDown();
        WindowManager::ResetForTesting();
    }
    testsupport::NullBrowserHost host;
    testsupport::HostRegistration registration{host};
    testfs::TempDir dir;
};

TEST_F(ToolWindowsTest, GetInfoOpensAWindowPerItemOrReusesTheSharedOne)
{
    testfs::WriteFile(dir / "a", "a");
    testfs::WriteFile(dir / "b", "b");
    const BrowserHost::Items both{fw::FolderItem::FromPath(dir / "b"), fw::FolderItem::FromPath(dir / "a")};
    ASSERT_TRUE(BrowserHost::Call(BrowserHost::Installed().getInfo, both, BrowserHost::GetInfoMode::NewWindowPerItem));
    EXPECT_EQ(GetInfoTitles(), (std::multiset<std::string>{"a", "b"}));

    // The empty-area and shelf menus: one shared window, showing the latest item.
    const BrowserHost::Items folder{fw::FolderItem::FromPath(dir.path())};
    const BrowserHost::Items file{fw::FolderItem::FromPath(dir / "a")};
    BrowserHost::Call(BrowserHost::Installed().getInfo, folder, BrowserHost::GetInfoMode::SharedWindow);
    BrowserHost::Call(BrowserHost::Installed().getInfo, file, BrowserHost::GetInfoMode::SharedWindow);
    EXPECT_EQ(GetInfoTitles(), (std::multiset<std::string>{"a", "a", "b"}));
    EXPECT_EQ(GetInfoWND::Instance()->Title(), "a");
    EXPECT_EQ(GetInfoWND::Instance()->CPop()->ListCount(), 6) << "one date row";
}

// Each tool window, opened as the program opens it, shows the desktop a title that says what
// it is for, with no blank around it.
TEST_F(ToolWindowsTest, ToolWindowsAreTitledByTheirPurpose)
{
    testfs::WriteFile(dir / "a", "a");
    const BrowserHost::Items item{fw::FolderItem::FromPath(dir / "a")};
    auto browser = fw::New<HostWindow>();
    browser->Show();
    // A modal window (the delete window) is read while it shows, then closed.
    std::string modalTitle, modalShown;
    fw::test::OnModal([&](fw::Window& m) {
        modalTitle = m.Title();
        modalShown = m.host()->windowTitle().toStdString();
        m.Close();
    });
    const BrowserHost::Openers& open = BrowserHost::Installed();
    const struct {
        const char* what;
        std::function<fw::Ref<fw::Window>()> open;   // nil: the window was modal
        std::string title;
    } cases[] = {
        {"about",
         [] {
             AboutWND::Instance()->Show();
             return fw::Ref<fw::Window>(AboutWND::Instance());
         },
         "About Trovex"},
        {"delete",
         [&] {
             open.deleteWindow(item, *browser);
             return fw::Ref<fw::Window>();
         },
         "Delete Items"},
        {"get info",
         [&] {
             open.getInfo(item, BrowserHost::GetInfoMode::SharedWindow);
             return fw::Ref<fw::Window>(GetInfoWND::Instance());
         },
         "a"},
        {"batch info",
         [&] {
             open.batchInfoChanger();
             return fw::Ref<fw::Window>(BatchInfoWND::Instance());
         },
         "Batch Info Changer"},
        {"save list",
         [&] {
             open.saveFileList(*browser);
             return fw::Ref<fw::Window>(SaveListWND::Instance());
         },
         "Save File List"},
        {"puzzle",
         [&] {
             open.puzzle();
             return fw::Ref<fw::Window>(WNDGame::Instance());
         },
         "Numeric Scramble"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        modalTitle = modalShown = "(not shown)";
        if (const fw::Ref<fw::Window> w = c.open()) {
            EXPECT_EQ(w->Title(), c.title);
            EXPECT_EQ(w->host()->windowTitle().toStdString(), c.title);
            w->Close();
        } else {
            EXPECT_EQ(modalTitle, c.title);
            EXPECT_EQ(modalShown, c.title);
        }
    }
    fw::test::OnModal(nullptr);
    browser->Close();
}

}   // namespace

// The filter column's opener makes a drawer docked at the right of the window it is given.
TEST_F(ToolWindowsTest, TheFilterDrawerOpenerDocksADrawerInTheGivenWindow)
{
    BrowserHost::Openers openers;
    InstallToolWindowOpeners(openers);
    ASSERT_TRUE(openers.filterDrawer);
    auto window = fw::New<HostWindow>();
    const fw::Ref<FilterColumn> column = openers.filterDrawer(*window);
    ASSERT_TRUE(column);
    ASSERT_TRUE(column->FilterFileLst());
    const auto docks = window->host()->findChildren<QDockWidget*>();
    ASSERT_EQ(docks.size(), 1);
    EXPECT_EQ(window->host()->dockWidgetArea(docks[0]), Qt::RightDockWidgetArea);
    column->Close();
    EXPECT_TRUE(window->host()->findChildren<QDockWidget*>().isEmpty());
}

// The path field's secret word reaches the puzzle through the host's opener: one window,
// brought forward again by a second call.
TEST_F(ToolWindowsTest, ThePuzzleOpenerShowsOnePuzzle)
{
    BrowserHost::Openers openers;
    InstallToolWindowOpeners(openers);
    ASSERT_TRUE(openers.puzzle);
    openers.puzzle();
    fw::Ref<WNDGame> game = WNDGame::Instance();
    EXPECT_TRUE(game->Visible());
    openers.puzzle();
    EXPECT_EQ(WNDGame::Instance().get(), game.get());
    int32_t games = 0;
    for (int32_t i = 0; i < fw::WindowCount(); ++i)
        if (dynamic_cast<WNDGame*>(fw::WindowAt(i).get())) ++games;
    EXPECT_EQ(games, 1);
}
