/*
 * Runs the application's menu commands and Apple events with fake browser windows and checks the
 * windows, beeps, dialogs and menu states that follow. The fixture gives each test a new App, menu
 * bar and window list, and its host records in `made` the windows created, so tests compare that
 * list's size before and after a command. The mount lister, URL opener, alert answers and Gestalt
 * answers are replaced through hooks. These outlive the fixture and often refer to a test's local
 * variables, so the tests put them back themselves.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QByteArray>
#include <QCoreApplication>
#include <QMainWindow>
#include <QRect>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Menu.h"
#include "core/Appearance.h"
#include "core/CarbonModule.h"
#include "core/MenuAccessors.h"
#include "core/WindowManager.h"
#include "extras/about/AboutWND.h"
#include "extras/report/WNDReportIssue.h"
#include "fs/FileCommands.h"
#include "platform/finder/Trash.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Screen.h"
#include "platform/fw/gui/Window.h"
#include "strings/Localization.h"
#include "platform/carbon/Alerts.h"
#include "platform/carbon/Gestalt.h"
#include "support/ConfigHome.h"
#include "support/FakeScreen.h"
#include "support/FileFixture.h"
#include "support/GuiFixture.h"
#include "support/TestHarness.h"
#include "FakeBrowserHost.h"
#include "support/ScopedEnv.h"

namespace {

using apptest::ShowToolWindow;

class AppCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // IsOSX is static and tests change it, so TearDown puts the old value back for whatever
        // runs next.
        savedAqua_ = CarbonModule::IsOSX;
        WindowManager::ResetForTesting();
        // The word class makes App name the type even where a function or variable called App is
        // in scope.
        app = std::make_unique<class App>();
        app->MenuBar = fw::New<class Menu>();
        apptest::UseFakeBrowsers(host);
        _ApplicationAddMenuHandlers();
    }
    void TearDown() override
    {
        // Goes from the back of the list, so a window that leaves it on closing does not shift the
        // indices still to come.
        for (int32_t i = fw::WindowCount() - 1; i >= 0; --i)
            if (auto w = fw::WindowAt(i)) w->Close();
        // Lets closings that wait in Qt's event queue finish while the application object still
        // exists.
        QCoreApplication::processEvents();
        // The host's list holds references to the windows; they are let go before the application
        // object is destroyed.
        host.made.clear();
        app.reset();
        WindowManager::ResetForTesting();
        CarbonModule::IsOSX = savedAqua_;
    }

    // A browser window shown on `folder` (no folder when empty).
    fw::Ref<fw::Window> OpenBrowser(const std::string& folder)
    {
        fw::Ref<fw::Window> w = host.NewBrowserWindow();
        if (!folder.empty()) host.SetFolder(*w, folder);
        w->Show();
        return w;
    }

    // A missing item counts as disabled, so expecting false here does not prove that the item
    // exists.
    static bool Enabled(const fw::Ref<fw::MenuItem>& item) { return item && item->Enabled(); }

    testsupport::RecordingHost host;
    std::unique_ptr<class App> app;
    bool savedAqua_ = false;
};

// Counts up from 0 to the first index for which WinList answers nil, so it relies on the entries
// having no gaps.
int32_t WinListCount()
{
    int32_t n = 0;
    while (WinList(n)) ++n;
    return n;
}

}   // namespace

TEST_F(AppCommandsTest, EnablingFollowsTheOpenWindows)
{
    testfs::TempDir dir;
    dir.Dir("alpha");
    dir.Dir("beta");
    dir.Dir("gamma");
    const std::vector<std::string> names = {"alpha", "beta", "gamma"};
    struct Case {
        int windows;
        bool aqua;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}};
    // The window count and the Aqua setting change together from row to row, yet each expectation
    // below depends on just one of them: only the Bring All to Front item follows `aqua`.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        CarbonModule::IsOSX = c.aqua;
        std::vector<fw::Ref<fw::Window>> opened;
        for (int i = 0; i < c.windows; ++i) opened.push_back(OpenBrowser(dir / names[static_cast<size_t>(i)]));
        fw::RunMenuEnabling();

        EXPECT_TRUE(Enabled(FileNewBrowser()));
        EXPECT_TRUE(Enabled(SpecialEmptyTrash()));
        EXPECT_EQ(Enabled(WindowBringAlltoFront()), c.aqua);
        // Going to the next window takes two of them, while collapsing and closing need only one.
        EXPECT_EQ(Enabled(WindowShowNext()), c.windows >= 2);
        EXPECT_EQ(Enabled(WindowCollapseWindow()), c.windows >= 1);
        EXPECT_EQ(Enabled(FileCloseWindow()), c.windows >= 1);
        EXPECT_TRUE(Enabled(HelpAboutTrovex()));
        EXPECT_TRUE(Enabled(AppleAboutTrovex()));
        // Their windows do not exist yet.
        EXPECT_FALSE(Enabled(EditPreferences()));
        EXPECT_TRUE(Enabled(fw::FindMenuItem("AppleCheckForUpdateNow")));

        // Without windows the list still keeps one entry, a disabled one, hence max(1, 0) = 1.
        EXPECT_EQ(WinListCount(), std::max(1, c.windows));
        for (int i = 0; i < c.windows; ++i) {
            fw::Ref<fw::MenuItem> entry = WinList(i);
            EXPECT_EQ(entry->Text(), names[static_cast<size_t>(i)]);
            EXPECT_TRUE(entry->Enabled());
            // The window shown last is in front.
            EXPECT_EQ(entry->Checked(), i == c.windows - 1) << i;
        }
        if (c.windows == 0) {
            EXPECT_FALSE(WinList(0)->Enabled());
        }

        // The next row counts its windows from none, so this row's must be closed and their events
        // handled first.
        for (auto& w : opened) w->Close();
        QCoreApplication::processEvents();
    }
}

TEST_F(AppCommandsTest, EntriesShrinkWhenAWindowClosesAndAnUnlistedFrontWindowChecksNone)
{
    testfs::TempDir dir;
    dir.Dir("a");
    fw::Ref<fw::Window> first = OpenBrowser(dir / "a");
    fw::Ref<fw::Window> second = OpenBrowser(dir / "a");
    fw::Ref<fw::Window> third = OpenBrowser(dir / "a");
    fw::RunMenuEnabling();
    ASSERT_EQ(WinListCount(), 3);

    // The middle of the three goes, so the third window moves from entry 2 to entry 1. It is still
    // in front and carries the check mark.
    second->Close();
    QCoreApplication::processEvents();
    fw::RunMenuEnabling();
    EXPECT_EQ(WinListCount(), 2);
    EXPECT_TRUE(WinList(1)->Checked());

    // A window that never joined the program's list (an About box) in front.
    ShowToolWindow();
    fw::RunMenuEnabling();
    EXPECT_EQ(WinListCount(), 2);
    EXPECT_FALSE(WinList(0)->Checked());
    EXPECT_FALSE(WinList(1)->Checked());
    // The next-window command stays on, as two browser windows are still open behind the tool
    // window.
    EXPECT_TRUE(WindowShowNext()->Enabled());
}

TEST_F(AppCommandsTest, EntryTextsShowFolderNamesAsPlainText)
{
    testfs::TempDir dir;
    dir.Dir("caf\xff");
    dir.Dir("<b>x<br>");
    dir.Dir("gone");
    // Each name is checked twice, in the menu item and in the Qt action behind it. The byte 0xFF
    // is not valid UTF-8 and must come out as U+FFFD, whose UTF-8 form is EF BF BD; the tags in
    // the second name must stay literal text; a window with no folder is listed as a single space.
    struct Case {
        std::string folder;
        std::string text;   // the entry's text
        QString shown;      // what the menu shows
    } cases[] = {
        {dir / "caf\xff", "caf\xEF\xBF\xBD", QStringLiteral("caf") + QChar(0xFFFD)},
        {dir / "<b>x<br>", "<b>x<br>", QStringLiteral("<b>x<br>")},
        // The name the window gives its folder, not a look at the disk: a browser window
        // itself says when its folder is gone.
        {dir / "gone", "gone", QStringLiteral("gone")},
        {"", " ", QStringLiteral(" ")},
    };
    for (const Case& c : cases) OpenBrowser(c.folder);
    // The folder goes while its window is open and before the menu is built, so the entry's text
    // cannot come from a fresh look at the disk.
    ASSERT_EQ(::rmdir((dir / "gone").c_str()), 0);
    fw::RunMenuEnabling();
    // The bound of 4 must match the number of rows. Entries follow the order in which the windows
    // were opened, so entry i belongs to row i.
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        fw::Ref<fw::MenuItem> entry = WinList(i);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->Text(), cases[i].text);
        EXPECT_EQ(entry->qaction()->text(), cases[i].shown);
    }
}

// A new window is sized like the last active one and keeps the place it was made at, unless it
// would then stick out of the screen's available area: then it moves, and shrinks only if it must.
TEST_F(AppCommandsTest, NewBrowserTakesTheSizeOfTheLastActiveWindowInsideTheScreen)
{
    const QRect large(0, 30, 1920, 1170), small(0, 30, 1280, 770);
    struct Case {
        const char* what;
        QRect area;
        int32_t mainWidth, mainHeight;   // 0: no main window
        bool samePlace, sameHeight;
    } cases[] = {
        {"no window activated yet", large, 0, 0, true, true},
        {"a main window", large, 820, 610, true, true},
        {"a main window at the right of a small screen", small, 1000, 600, false, true},
        {"a main window as tall as a small screen", small, 1200, 760, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // QRect's right() and bottom() are the last pixel inside, so 1 is added to get the full
        // size. The large area ends at 1919 and 1199, which makes a screen of 1920 by 1200 whose
        // top 30 rows are not available.
        test::FakeScreen screen(QRect(0, 0, c.area.right() + 1, c.area.bottom() + 1), c.area);
        app->MainWin = nullptr;
        fw::Ref<fw::Window> main;
        if (c.mainWidth > 0) {
            main = OpenBrowser("");
            main->Width = c.mainWidth;
            main->Height = c.mainHeight;
            app->MainWin = main;
        }
        const size_t before = host.made.size();
        // False is the handler's usual answer and no sign of failure; the next check shows that
        // the window was made.
        EXPECT_FALSE(fw::DispatchMenuCommand(FileNewBrowser()));
        ASSERT_EQ(host.made.size(), before + 1);
        fw::Ref<fw::Window> made = host.made.back();
        EXPECT_TRUE(made->Visible());
        // The whole window, its title bar and close box included, lies on the screen.
        EXPECT_TRUE(c.area.contains(made->host()->frameGeometry())) << made->host()->frameGeometry().right();
        // Without a main window the expected size is the default of 694 by 543.
        const int32_t width = main ? main->Width() : 694, height = main ? main->Height() : 543;
        EXPECT_EQ(made->Width(), width);
        if (c.sameHeight) {
            EXPECT_EQ(made->Height(), height);
        } else {
            // The 770 rows available cannot hold a content height of 760 and a title bar too, so
            // the height shrinks. The width of 1200 fits into 1280 and must stay.
            EXPECT_LT(made->Height(), height);
        }
        // A window that had to move is not held to an exact place; for those rows the contains
        // check above is what counts.
        if (c.samePlace) {
            EXPECT_EQ(QPoint(made->Left(), made->Top()), QPoint(50, 60));
        }
        for (const fw::Ref<fw::Window>& w : {made, main})
            if (w) w->Close();
    }
    // Drops the reference to the last row's window, which is closed by now.
    app->MainWin = nullptr;
}

TEST_F(AppCommandsTest, WindowCommandsWorkOnTheFrontWindows)
{
    // Without windows they do nothing.
    for (const char* name : {"FileCloseWindow", "WindowShowNext", "WindowCollapseWindow"})
        EXPECT_FALSE(app->RunMenuHandler(name, -1)) << name;

    fw::Ref<fw::Window> back = OpenBrowser("");
    fw::Ref<fw::Window> front = OpenBrowser("");
    // Index 0 of the window list is the front window, here the one shown last.
    ASSERT_EQ(fw::WindowAt(0).get(), front.get());
    EXPECT_FALSE(app->RunMenuHandler("WindowShowNext", -1));
    EXPECT_EQ(fw::WindowAt(0).get(), back.get());
    // Entry 1 is the second window opened, wherever it stands in the stack. The command before
    // sent it behind, and this brings it forward again.
    EXPECT_FALSE(app->RunMenuHandler("WinList", 1));
    EXPECT_EQ(fw::WindowAt(0).get(), front.get());
    EXPECT_FALSE(app->RunMenuHandler("FileCloseWindow", -1));
    EXPECT_FALSE(front->IsOpen());
    EXPECT_TRUE(back->IsOpen());
}

TEST_F(AppCommandsTest, HandlersAnswerFalseAndTheMissingWindowsBeep)
{
    struct Case {
        const char* name;
        bool beeps;
    } cases[] = {
        {"EditPreferences", true},
        {"AppleAboutTrovex", false},
        {"HelpAboutTrovex", false},
        {"FileQuit", false},
        // Nothing of ours is in front, so the window system refuses to raise us.
        {"WindowBringAlltoFront", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t beeps = fw::BeepCount();
        EXPECT_FALSE(app->RunMenuHandler(c.name, -1));
        // BeepCount only runs up, so the row's own beeps are the difference from the count taken
        // before it.
        EXPECT_EQ(fw::BeepCount() - beeps, c.beeps ? 1 : 0);
    }
    // Running the FileQuit handler by itself does not mark the application as quitting. The quit
    // Apple event does, as AppleEventsAnswerByClassThenID checks.
    EXPECT_FALSE(app->IsQuitting());
}

// With the preferences window installed, its menu item is on, and the item and the Apple event
// open it on the page it shows; without it (the other test) the item is off and both beep.
TEST_F(AppCommandsTest, PreferencesOpenThroughTheHostsOpener)
{
    std::vector<int32_t> pages;
    // The opener notes the page it is asked for. One call from the menu and one from the Apple
    // event must give two entries, both kKeepPage, and no beep.
    host.openers().preferences = [&](int32_t page) { pages.push_back(page); };
    fw::RunMenuEnabling();
    EXPECT_TRUE(Enabled(EditPreferences()));
    const int32_t beeps = fw::BeepCount();
    EXPECT_FALSE(app->RunMenuHandler("EditPreferences", -1));
    // The same request answers true as an Apple event but false as a menu command.
    EXPECT_TRUE(app->DeliverAppleEvent(fw::Ref<fw::AppleEvent>(std::make_shared<fw::AppleEvent>("aevt", "pref"))));
    EXPECT_EQ(pages, (std::vector<int32_t>{BrowserHost::kKeepPage, BrowserHost::kKeepPage}));
    EXPECT_EQ(fw::BeepCount(), beeps);
}

TEST_F(AppCommandsTest, HelpPagesOpenOnTheMakersSite)
{
    std::vector<std::string> opened;
    // SetURLOpener hands back the opener it replaces. The lambda writes to a local list, so the
    // old one must return before this test ends.
    fw::URLOpener old = fw::SetURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_FALSE(fw::DispatchMenuCommand(fw::FindMenuItem("HelpKnowledgeBase")));
    EXPECT_FALSE(fw::DispatchMenuCommand(fw::FindMenuItem("HelpOnlineDiscussionForum")));
    fw::SetURLOpener(old);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://www.quenbrook.com/knowledgebase/trovex/",
                                                "https://www.quenbrook.com/forums/"}));
}

TEST_F(AppCommandsTest, EmptyTrashTellsTheUserWhenItFails)
{
    testfs::TempDir data;
    // The home Trash lies in the folder Trash under XDG_DATA_HOME, so the test fills and empties a
    // temporary one and leaves the user's alone.
    testfs::ScopedEnv dataHome("XDG_DATA_HOME", data.path());
    // With no mounts listed, the home Trash is the only one counted and emptied.
    finder::SetMountListerForTesting([] { return std::vector<std::string>{}; });
    data.Dir("Trash", 0700);
    data.Dir("Trash/files", 0700);
    data.Dir("Trash/info", 0700);
    data.File("Trash/files/x", "x");
    // Each item in files has a description of the same name in info, ending in .trashinfo, that
    // tells where it came from.
    data.File("Trash/info/x.trashinfo", "[Trash Info]\nPath=/x\n");
    {
        testfs::DialogRecorder dialogs;   // answers the question with Empty Trash
        EXPECT_FALSE(app->RunMenuHandler("SpecialEmptyTrash", -1));
        ASSERT_EQ(dialogs.texts.size(), 1u) << dialogs.All();
        // The wording is the same for any number, so one item reads "1 items".
        EXPECT_EQ(dialogs.texts[0], "Empty the Trash? 1 items will be deleted permanently.\n");
        EXPECT_EQ(data.Read("Trash/files/x"), "<missing>");
    }
    // A folder where the size cache file belongs cannot be removed as a file: the Trash is
    // not emptied completely, and the user hears of it.
    data.File("Trash/files/y", "y");
    data.Dir("Trash/directorysizes");
    // With a file inside, the folder cannot be removed as an empty directory either.
    data.File("Trash/directorysizes/keep", "k");
    {
        testfs::DialogRecorder dialogs;
        EXPECT_FALSE(app->RunMenuHandler("SpecialEmptyTrash", -1));
        // The question comes first and the error message second.
        ASSERT_EQ(dialogs.texts.size(), 2u);
        EXPECT_NE(
            dialogs.texts[1].find("An Apple Event error occured and Trovex was not able to complete the process."),
            std::string::npos)
            << dialogs.texts[1];
    }
    finder::SetMountListerForTesting(nullptr);
}

// Emptying asks first, counting the items of every Trash it would empty; Cancel is the button
// that Return answers, and only the action button empties. An empty Trash asks nothing.
TEST_F(AppCommandsTest, EmptyTrashAsksFirstWithCancelTheDefault)
{
    testfs::TempDir data;
    testfs::TempDir volume;
    testfs::ScopedEnv dataHome("XDG_DATA_HOME", data.path());
    finder::SetMountListerForTesting([&] { return std::vector<std::string>{volume.path()}; });
    // The Trash of another volume is a folder at its top named after the user's number, for
    // instance .Trash-1000 for user 1000.
    const std::string other = ".Trash-" + std::to_string(::geteuid());

    // `emptied` tells whether the count must be 0 afterwards, so it is true in the last row as
    // well, where there was nothing to delete and no question came.
    struct Case {
        const char* name;
        int homeItems;
        int otherItems;
        bool pressReturn;   // else the first button, Empty Trash, is pressed
        bool asks;
        bool emptied;
    } cases[] = {
        {"Return answers Cancel: nothing goes", 2, 1, true, true, false},
        {"Empty Trash empties both Trashes", 2, 1, false, true, true},
        {"items on another volume alone are counted", 0, 3, true, true, false},
        {"nothing to delete: no question", 0, 0, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& trash : {data / "Trash", volume / other}) {
            // Each row starts from empty Trashes. The first one cancels and so leaves its three
            // items behind, which would spoil the next row's count.
            ASSERT_EQ(testfs::RunProgram({"rm", "-rf", trash}), 0);
            testfs::MakeDir(trash, 0700);
            testfs::MakeDir(trash + "/files", 0700);
            testfs::MakeDir(trash + "/info", 0700);
        }
        for (int i = 0; i < c.homeItems; ++i) testfs::WriteFile(data / ("Trash/files/h" + std::to_string(i)), "h");
        // Items on the other volume are folders and those at home are files; each counts as one.
        for (int i = 0; i < c.otherItems; ++i) testfs::MakeDir(volume / (other + "/files/v" + std::to_string(i)));

        std::vector<carbon::AlertRequest> asked;
        carbon::SetAlertAnswererForTesting([&](const carbon::AlertRequest& r) {
            asked.push_back(r);
            // Return is played by answering with whatever button the request names as its default.
            // The row therefore fails if the action button ever becomes the default, because the
            // items would then be gone.
            const int16_t hit = c.pressReturn ? r.defaultItem : int16_t(carbon::kAlertStdAlertOKButton);
            return carbon::AlertAnswer{hit, carbon::kNoErr};
        });
        EXPECT_FALSE(app->RunMenuHandler("SpecialEmptyTrash", -1));
        carbon::SetAlertAnswererForTesting(nullptr);

        if (!c.asks) {
            EXPECT_TRUE(asked.empty());
        } else {
            ASSERT_EQ(asked.size(), 1u);
            // The number covers both Trashes: 2 at home and 1 on the volume make "3 items".
            EXPECT_EQ(asked[0].message, "Empty the Trash? " + std::to_string(c.homeItems + c.otherItems) +
                                            " items will be deleted permanently.");
            EXPECT_EQ(asked[0].buttons[0], "Empty Trash");
            EXPECT_EQ(asked[0].buttons[1], "Cancel");
            EXPECT_EQ(asked[0].defaultItem, carbon::kAlertStdAlertCancelButton);
            EXPECT_EQ(asked[0].escapeItem, carbon::kAlertStdAlertCancelButton);
        }
        // After Cancel the count must be the full number again, which shows that neither Trash was
        // touched.
        EXPECT_EQ(finder::TrashItemCount(), c.emptied ? 0 : c.homeItems + c.otherItems);
    }
    finder::SetMountListerForTesting(nullptr);
}

TEST_F(AppCommandsTest, AppleEventsAnswerByClassThenID)
{
    // The rapp window is placed 100 below the top of the available area, which depends on the
    // screen in use, so its expected top is worked out and not written as a fixed number.
    const int32_t availTop = fw::Screen(0)->AvailableTop();
    // The rows tell class and ID apart: "rapp" works under aevt but does nothing under misc, and
    // "quit" quits under aevt but not under TRVX. They also show that rapp opens a window only
    // when none is open, while wind opens one either way and yet answers false.
    struct Case {
        const char* cls;
        const char* id;
        bool windowOpen;
        bool answer;
        int newWindows;
        // Compared only in rows that make a window; the zeros elsewhere merely fill the columns.
        int32_t left, top, width, height;   // of the new window
        bool quits;
        int beeps;
    } cases[] = {
        {"aevt", "rapp", false, true, 1, 20, availTop + 100, 614, 533, false, 0},
        {"aevt", "rapp", true, true, 0, 0, 0, 0, 0, false, 0},
        {"TRVX", "wind", false, false, 1, 50, 60, 694, 543, false, 0},
        {"TRVX", "wind", true, false, 1, 50, 60, 694, 543, false, 0},
        {"aevt", "pref", false, true, 0, 0, 0, 0, 0, false, 1},
        {"aevt", "odoc", false, false, 0, 0, 0, 0, 0, false, 0},
        {"TRVX", "quit", false, false, 0, 0, 0, 0, 0, false, 0},
        {"misc", "rapp", false, false, 0, 0, 0, 0, 0, false, 0},
        {"aevt", "quit", false, true, 0, 0, 0, 0, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "/" + c.id + (c.windowOpen ? " with a window" : ""));
        // Each row gets an application object of its own, as a quit cannot be taken back.
        TearDown();
        // Leaves a complete fixture again, so the TearDown that the framework runs at the end has
        // the last row's objects to clear.
        SetUp();
        if (c.windowOpen) OpenBrowser("");
        // Counted after the row's own window is opened, so that one is not taken for a new one.
        const size_t before = host.made.size();
        const int32_t beeps = fw::BeepCount();
        EXPECT_EQ(app->DeliverAppleEvent(fw::Ref<fw::AppleEvent>(std::make_shared<fw::AppleEvent>(c.cls, c.id))),
                  c.answer);
        ASSERT_EQ(host.made.size(), before + static_cast<size_t>(c.newWindows));
        if (c.newWindows) {
            fw::Ref<fw::Window> w = host.made.back();
            EXPECT_TRUE(w->Visible());
            EXPECT_EQ(w->Left(), c.left);
            EXPECT_EQ(w->Top(), c.top);
            EXPECT_EQ(w->Width(), c.width);
            EXPECT_EQ(w->Height(), c.height);
        }
        EXPECT_EQ(app->IsQuitting(), c.quits);
        EXPECT_EQ(fw::BeepCount() - beeps, c.beeps);
    }
}

TEST_F(AppCommandsTest, StartUpAdaptsTheMenusAndOpensOneBrowserWindowWhenNoneIsOpen)
{
    testfs::TempDir config;
    testfs::ConfigHome home(config.path());
    struct Case {
        // 3 is binary 11 and has bit 1 set; 1 is binary 01 and has not. The middle row is thus the
        // one without the Aqua layout.
        int32_t menuGestalt;   // bit 1: the Aqua layout
        bool browserOpen;      // a browser window is already open
        bool find;             // File > Find still there
        bool prefsVisible;
        bool bringAllVisible;
        int newWindows;
    } cases[] = {
        {3, false, false, false, true, 1},
        {1, false, true, true, false, 1},
        {3, true, false, false, true, 0},
    };
    for (const Case& c : cases) {
        // The trace packs both inputs into one number: 30 and 10 for the first two rows, 31 for
        // the one with a browser window open.
        SCOPED_TRACE(c.menuGestalt * 10 + c.browserOpen);
        TearDown();
        SetUp();
        // Must be in place before Event_Open, which adapts the menus by it, and is reset right
        // after so that no other test sees it.
        carbon::SetGestaltAnswerForTesting("menu", c.menuGestalt);
        if (c.browserOpen) OpenBrowser("");
        // A tool window in front is no browser window.
        ShowToolWindow();
        const size_t before = host.made.size();
        app->Event_Open();
        carbon::ResetGestaltForTesting();

        // The accessor answers nil once the item is out of the menu, so the cast asks whether Find
        // is still there.
        EXPECT_EQ(static_cast<bool>(FileFind()), c.find);
        // Find must go alone: the menu has 22 items with it and 21 without.
        EXPECT_EQ(fw::FindMenuItem("UntitledMenu25")->Count(), c.find ? 22 : 21);
        EXPECT_TRUE(EditPreferences()->Enabled());
        EXPECT_EQ(EditPreferences()->Visible(), c.prefsVisible);
        EXPECT_EQ(WindowBringAlltoFront()->Visible(), c.bringAllVisible);
        ASSERT_EQ(host.made.size(), before + static_cast<size_t>(c.newWindows));
        if (c.newWindows) {
            EXPECT_TRUE(host.made.back()->Visible());
        }
        EXPECT_TRUE(Appearance::DisclosureClosed);
        EXPECT_TRUE(Appearance::DisclosuredOpened);
    }
}

// A failure nobody caught becomes a report for the maker: the reporter's dialog, and with
// "E-mail Report" one mail link whose body names the failure; the program runs on.
TEST_F(AppCommandsTest, AFailureNobodyCaughtIsReportedOnceAndTheProgramRunsOn)
{
    std::vector<std::string> urls;
    fw::URLOpener old = fw::SetURLOpener([&](const std::string& url) {
        urls.push_back(url);
        return true;
    });
    int reports = 0;
    // Stands in for the user at the modal dialog: it checks the dialog's type, counts it and
    // pushes its OK button. ASSERT_NE returns only from this lambda, so with the wrong dialog the
    // count stays 0 and the check on `reports` fails too.
    fw::test::OnModal([&](fw::Window& w) {
        auto* dialog = dynamic_cast<WNDReportIssue*>(&w);
        ASSERT_NE(dialog, nullptr);
        ++reports;
        dialog->ok()->Push();
    });
    // Guarded catches what the function throws and answers false, so the exception does not reach
    // the test.
    EXPECT_FALSE(fw::Guarded([] {
        fw::OutOfBoundsException e("index 7");
        // The trail begins with a carriage return, and the method name after it must turn up in
        // the report.
        e.Trail = "\rDragCanvas.SetView";
        throw e;
    }));
    fw::test::OnModal(nullptr);
    fw::SetURLOpener(old);
    EXPECT_EQ(reports, 1);
    ASSERT_EQ(urls.size(), 1u);
    // Takes the link from "&body=" to its end and undoes the percent encoding. The marker stays in
    // front, which does no harm as the checks only look for parts of the text.
    const QByteArray body =
        QByteArray::fromPercentEncoding(QByteArray::fromStdString(urls[0].substr(urls[0].find("&body="))));
    for (const char* part : {"OutOfBoundsException", "DragCanvas.SetView", "Location: Unknown Source"})
        EXPECT_TRUE(body.contains(part)) << part << " in " << body.toStdString();
    EXPECT_FALSE(app->IsQuitting());
}

// Both About items bring the one About window.
TEST_F(AppCommandsTest, AboutOpensOneAboutWindow)
{
    EXPECT_FALSE(app->RunMenuHandler("AppleAboutTrovex", -1));
    fw::Ref<AboutWND> about = AboutWND::Instance();
    EXPECT_TRUE(about->Visible());
    EXPECT_FALSE(app->RunMenuHandler("HelpAboutTrovex", -1));
    // Compares the objects themselves: the second command must bring back the same window, not an
    // equal one.
    EXPECT_EQ(AboutWND::Instance().get(), about.get());
    int32_t abouts = 0;
    // Instance names one window only, so a second About window would go unnoticed without this
    // walk through all the open ones.
    for (int32_t i = 0; i < fw::WindowCount(); ++i)
        if (dynamic_cast<AboutWND*>(fw::WindowAt(i).get())) ++abouts;
    EXPECT_EQ(abouts, 1);
    about->Close();
}
