#include <gtest/gtest.h>

#include <QDockWidget>
#include <QMainWindow>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/ToolWindows.h"
#include "bars/AutoCompleteWindow.h"
#include "controls/EDateWND.h"
#include "core/WindowManager.h"
#include "extras/about/AboutWND.h"
#include "extras/delete/DeleteWND.h"
#include "extras/puzzle/WNDGame.h"
#include "extras/report/WNDReportIssue.h"
#include "extras/update/WNDCheckNew.h"
#include "info/batch/BatchInfoWND.h"
#include "platform/fw/runtime/EventLoop.h"
#include "prefswindow/PrefsWND.h"
#include "tools/filelist/SaveListWND.h"
#include "tools/filters/FilterFolderDRW.h"
#include "tools/filters/NewFilterWND.h"
#include "tools/stacks/StacksDRW.h"
#include "fileview/listers/cFileLister.h"
#include "info/GetInfoWND.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/GuiFixture.h"
#include "support/LayoutInvariants.h"
#include "support/NullBrowserHost.h"
#include "support/TestHarness.h"
#include "support/ToolWorld.h"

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

namespace {

using layoutcheck::Faults;
using layoutcheck::Order;

// The newest open window of kind T.
template <class T>
fw::Ref<T> Newest()
{
    for (int32_t i = fw::WindowCount() - 1; i >= 0; --i)
        if (auto w = fw::WindowAt(i).As<T>(); w && w->IsOpen()) return w;
    return nullptr;
}

class ToolWindowLayout : public tooltest::ToolWorld {
protected:
    void SetUp() override
    {
        ToolWorld::SetUp();
        InstallToolWindowOpeners(host.openers());
        browser = host.AddWindow();
        browser->Show();
        testfs::WriteFile(*home / "notes.txt", "notes");
        item = {fw::FolderItem::FromPath(*home / "notes.txt")};
    }
    void TearDown() override
    {
        fw::test::OnModal(nullptr);
        fw::ReleaseWorker();
        ToolWorld::TearDown();
    }

    fw::Ref<fw::Window> browser;
    BrowserHost::Items item;
};

// One window in one of its states.
struct LaidOut {
    const char* what;
    // Opens it as the program does and answers it, or nil for a modal window, which is
    // checked while it shows.
    std::function<fw::Ref<fw::Window>()> open;
    // Brings it into the state checked.
    std::function<void(fw::Window&)> then;
    layoutcheck::Expect expect;
    // Texts the layout gives less room than the test font needs.
    std::vector<std::string> cramped;
    // The orders its controls are meant to stand in.
    std::vector<std::pair<Order, std::vector<std::string>>> orders;
};

void CheckLayout(fw::Window& w, const LaidOut& l)
{
    if (l.then) l.then(w);
    EXPECT_EQ(layoutcheck::Placement(w, l.expect), Faults{});
    std::vector<std::string> texts;
    for (const std::string& name : layoutcheck::Captioned(w))
        if (std::find(l.cramped.begin(), l.cramped.end(), name) == l.cramped.end()) texts.push_back(name);
    EXPECT_EQ(layoutcheck::TextFits(w, texts), Faults{});
    for (const auto& [order, names] : l.orders) EXPECT_EQ(layoutcheck::InOrder(w, order, names), Faults{});
}

}   // namespace

// Every tool window, opened as the program opens it: each control it shows lies within the
// window and its container and clear of the others, holds its text, and the controls meant
// to stand in an order stand in it.
TEST_F(ToolWindowLayout, EveryToolWindowKeepsItsControlsApartInsideAndInOrder)
{
    const BrowserHost::Openers& open = BrowserHost::Installed();
    const auto modal = [](std::function<void()> show) {
        return [show] {
            show();
            return fw::Ref<fw::Window>();
        };
    };
    const LaidOut windows[] = {
        {"about",
         [] {
             AboutWND::Instance()->Show();
             return fw::Ref<fw::Window>(AboutWND::Instance());
         },
         nullptr,
         {},
         {},
         {{Order::TopToBottom, {"Canvas1", "StaticText1", "StaticText4", "StaticText3"}}}},
        {"delete",
         modal([&] { open.deleteWindow(item, *browser); }),
         nullptr,
         {},
         {},
         {{Order::LeftToRight, {"p2", "p3", "p1"}}, {Order::Tab, {"ListBox1", "s1", "p1", "p3", "p2"}}}},
        {"delete at its least size",
         modal([&] { open.deleteWindow(item, *browser); }),
         [](fw::Window& w) {
             w.Width = w.MinWidth();
             w.Height = w.MinHeight();
         },
         {},
         // Narrowed with the window, the description needs a fourth line its height has no
         // room for.
         {"s1"},
         {{Order::LeftToRight, {"p2", "p3", "p1"}}}},
        {"get info",
         [&] {
             open.getInfo(item, BrowserHost::GetInfoMode::SharedWindow);
             return fw::Ref<fw::Window>(GetInfoWND::Instance());
         },
         nullptr,
         // The fork sizes stand right of the window, never seen; the rule under the name runs
         // across the whole width, past both edges.
         {.offWindow = {"TRSize", "TDSize", "rforksize", "dforksize"}, .pastEdge = {"sepInfo"}},
         {},
         {{Order::TopToBottom, {"TSize1", "TSize", "TLoc", "TCreated", "TMod"}},
          {Order::LeftToRight, {"PushButton3", "PushButton2", "PushButton1"}}}},
        {"batch info",
         [&] {
             open.batchInfoChanger();
             return fw::Ref<fw::Window>(BatchInfoWND::Instance());
         },
         nullptr,
         {},
         {},
         {{Order::LeftToRight, {"p2", "p1"}},
          {Order::Tab, {"fName",  "st1", "spop",    "st2",           "pop2",        "st3",         "st4",        "mpop",
                        "cpop",   "st5", "flocked", "fvisible",      "p1",          "p2",          "st6",        "c1",
                        "rfield", "st7", "fcom",    "ChangeTypeCHk", "StaticText1", "StaticText2", "fmaccreator"}}}},
        {"preferences",
         [&] {
             open.preferences(0);
             return fw::Ref<fw::Window>(PrefsWND::Instance());
         },
         nullptr,
         // The Finder box lies below the window, never seen. Once open, the Views button sits on
         // the window itself over the strip, no longer held by it.
         {.offWindow = {"c7"}, .overlapping = {{"Canvas1", "btnViews"}}},
         // "Default Settings:" advances a pixel past its label in the test font; the colon
         // still shows whole.
         {"StaticText3"},
         {{Order::LeftToRight, {"btnApplication", "btnAppearance", "btnViews"}},
          {Order::LeftToRight, {"PushButton5", "p4"}},
          {Order::Tab,
           {"c2", "c4", "SprngLdSld", "PopStartAt", "chkUseTabs", "chkCollapseAll", "ChkFolderSize", "chkCheckUpdate",
            "chkSingleClick", "chkSortFoldersFirst", "chkShowConnections"}}}},
        {"save list",
         [&] {
             open.saveFileList(*browser);
             return fw::Ref<fw::Window>(SaveListWND::Instance());
         },
         nullptr,
         {},
         {},
         {{Order::TopToBottom, {"ChkModeDate", "ChkCreatDate", "ChkSize", "ChkKind", "ChkComment"}},
          {Order::TopToBottom, {"ChkLocation", "ChkVisible", "ChkLocked", "ChkType", "ChkCreator"}},
          {Order::LeftToRight, {"CancelBut", "SaveBut"}},
          {Order::Tab,
           {"ChkModeDate", "SaveBut", "FormatLbl", "SepPop", "CancelBut", "ChkCreatDate", "CharField", "CharLbl",
            "ChkSize", "ChkKind", "ChkComment", "ChkLocation", "ChkVisible", "ChkLocked", "ChkType", "ChkCreator"}}}},
        {"filter drawer",
         [&] {
             open.filterDrawer(*browser);
             return fw::Ref<fw::Window>(Newest<FilterFolderDRW>());
         },
         nullptr,
         {},
         {},
         {}},
        {"new filter, a typed value",
         [&] {
             open.filterDrawer(*browser);
             Newest<FilterFolderDRW>()->PopupMenu1()->ListIndex = FilterFolderDRW::kNewFilterRow;
             return fw::Ref<fw::Window>(NewFilterWND::Instance());
         },
         nullptr,
         {},
         {},
         {{Order::LeftToRight, {"s2", "e2"}},
          {Order::LeftToRight, {"p1", "StaticText1", "e1", "push2"}},
          {Order::LeftToRight, {"PushButton3", "btnOK"}},
          {Order::Tab, {"s1", "e2", "p1", "e1", "btnOK", "StaticText1", "push2", "PushButton3", "push1", "s2"}}}},
        {"new filter, a date",
         [&] {
             open.filterDrawer(*browser);
             Newest<FilterFolderDRW>()->PopupMenu1()->ListIndex = FilterFolderDRW::kNewFilterRow;
             return fw::Ref<fw::Window>(NewFilterWND::Instance());
         },
         [](fw::Window& w) { static_cast<NewFilterWND&>(w).p1()->ListIndex = 2; },
         {},
         {},
         {{Order::LeftToRight, {"p1", "StaticText1", "push1", "push2"}}}},
        {"stacks drawer",
         [&] {
             open.stacksDrawer(*browser, true);
             return fw::Ref<fw::Window>(StacksDRW::Open());
         },
         nullptr,
         {},
         {},
         {}},
        {"puzzle",
         [&] {
             open.puzzle();
             return fw::Ref<fw::Window>(WNDGame::Instance());
         },
         nullptr,
         {},
         {},
         {}},
        {"update check",
         [] {
             fw::Ref<WNDCheckNew> w = WNDCheckNew::Instance();
             w->Show();
             // Checked once the check has ended (here, failed), with its longest status.
             EXPECT_TRUE(testsupport::WaitUntil([&] { return !w->ProgressIndicator()->Visible(); }));
             return fw::Ref<fw::Window>(w);
         },
         nullptr,
         {},
         {},
         // Each label with its value beside it; Download, once shown, left of OK.
         {{Order::LeftToRight, {"s1(0)", "s1(2)", "s1(1)", "s1(3)"}},
          {Order::LeftToRight, {"PushButton1", "PushButton2"}},
          {Order::Tab, {"TxtINfo", "EditField1", "s1(0)", "s1(1)", "s1(2)", "s1(3)", "PushButton2", "PushButton1"}}}},
        {"report issue",
         modal([] {
             fw::RuntimeException e("x");
             WNDReportIssue::ReportUnhandled(e);
         }),
         nullptr,
         {},
         {},
         {{Order::LeftToRight, {"cancel", "ok"}},
          {Order::Tab, {"iconCanvas", "slabel", "tlabel", "bodyFld", "cancel", "ok", "StaticText1", "StaticText2"}}}},
        {"date editor",
         modal([] { EDateWND::Instance()->AskDate(fw::New<fw::Date>(2026, 8, 9, 10, 11, 12)); }),
         nullptr,
         {},
         {},
         {{Order::TopToBottom, {"gb", "PushButton2"}},
          {Order::LeftToRight, {"PushButton2", "PushButton1"}},
          {Order::Tab,
           {"St2", "st3", "e1(0)", "e1(1)", "e1(2)", "LittleArrows1", "LittleArrows2", "LittleArrows3", "e1(3)",
            "e1(4)", "e1(5)", "LittleArrows4", "LittleArrows5", "LittleArrows6", "p1"}},
          {Order::Tab, {"gb", "PushButton1", "PushButton2"}}}},
        {"folder completion",
         [] { return fw::Ref<fw::Window>(WNDAutoComplete::Instance()); },
         nullptr,
         // The list is laid out from five pixels left of the window, and as much wider.
         {.pastEdge = {"LstDirChildren"}},
         {},
         {}},
    };
    for (const LaidOut& l : windows) {
        SCOPED_TRACE(l.what);
        bool checked = false;
        fw::test::OnModal([&](fw::Window& m) {
            CheckLayout(m, l);
            checked = true;
            m.Close();
        });
        if (const fw::Ref<fw::Window> w = l.open()) {
            CheckLayout(*w, l);
            checked = true;
        }
        fw::test::OnModal(nullptr);
        EXPECT_TRUE(checked);
        CloseAllWindows();
        browser = host.AddWindow();
        browser->Show();
    }
}
