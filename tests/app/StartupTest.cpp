#include <gtest/gtest.h>

#include <functional>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/Startup.h"
#include "bars/Tabs.h"
#include "browser/TrovexWND.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/files/FileTypes.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/gui/QuitSignals.h"
#include "platform/fw/gui/SingleInstance.h"
#include "prefs/TransportManager.h"
#include "support/EventWait.h"
#include "support/TestHarness.h"
#include "support/ScopedEnv.h"

namespace {

using apptest::ShellTest;

using Labels = std::vector<std::string>;

enum class Settings { None, Saved, Broken };

struct StartCase {
    const char* name;
    Settings settings;
    Labels saved;                   // the saved set, front first
    std::optional<int32_t> theme;   // "Selected_Theme" as stored
    std::optional<bool> tabs;       // tabbed browsing as stored
    std::string failOn;             // the saved window whose restoring raises
    // Expected:
    Labels restored;   // restoring order
    Labels windows;    // browser windows, front to back
    Labels themes;     // SetTheme calls: window=theme, " all" for every window
    size_t messages;   // alerts shown
    bool useTabs;
};

const StartCase kStartCases[] = {
    {"no settings file", Settings::None, {}, {}, {}, "", {}, {"new"}, {"new=0 all"}, 0, true},
    {"three saved windows",
     Settings::Saved,
     {"A", "B", "C"},
     {},
     {},
     "",
     {"C", "B", "A"},
     {"A", "B", "C"},
     {"A=0 all"},
     0,
     true},
    {"an empty set", Settings::Saved, {}, {}, {}, "", {}, {"new"}, {"new=0 all"}, 0, true},
    {"built-in colours stored", Settings::Saved, {"A"}, -1, false, "", {"A"}, {"A"}, {}, 0, false},
    {"a stored theme", Settings::Saved, {"A", "B"}, 2, {}, "", {"B", "A"}, {"A", "B"}, {"A=2 all"}, 0, true},
    {"a broken file", Settings::Broken, {}, {}, {}, "", {}, {"new"}, {"new=0 all"}, 1, true},
    {"the second of three restores failing",
     Settings::Saved,
     {"A", "B", "C"},
     {},
     {},
     "B",
     {"C", "B"},
     {"C"},
     {},
     0,
     true},
};

// Each window activated on its way would be drawn again and take the keyboard in turn: the
// windows behind the front one are shown without activating. (The offscreen platform
// activates whatever is shown, so the test reads what each window was shown asking for.)
TEST_F(ShellTest, StartUpActivatesOnlyTheFrontWindowItRestores)
{
    WriteSettings({"A", "B", "C"});

    Open();

    ASSERT_EQ(BrowserLabels(), (Labels{"A", "B", "C"}));
    std::vector<std::pair<std::string, bool>> asked;
    for (int32_t i = 0; i < fw::WindowCount(); ++i)
        if (auto b = fw::WindowAt(i).As<apptest::FakeBrowser>())
            asked.emplace_back(b->label, !b->content()->window()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, bool>>{{"A", true}, {"B", false}, {"C", false}}));
    CloseAllWindows();
}

const char kBrokenDocument[] = "<?xml version=\"1.0\"?><TransportableItem><Dictionary><Key";

TEST_F(ShellTest, StartUpReopensTheLastRunsWindowsOrOneNewWindow)
{
    for (const StartCase& c : kStartCases) {
        SCOPED_TRACE(c.name);
        if (c.settings == Settings::Saved) WriteSettings(c.saved, c.theme, c.tabs);
        if (c.settings == Settings::Broken) testfs::WriteFile(DocPath(), kBrokenDocument);
        MGlobals::pUseTabs = !c.useTabs;
        host.failOn = c.failOn;
        testfs::DialogRecorder dialogs;
        reports = 0;

        Open();

        EXPECT_EQ(host.restored, c.restored);
        EXPECT_EQ(BrowserLabels(), c.windows);
        EXPECT_EQ(host.themesSet, c.themes);
        EXPECT_EQ(MGlobals::pUseTabs, c.useTabs);
        ASSERT_EQ(dialogs.texts.size(), c.messages) << dialogs.All();
        if (c.failOn.empty()) {
            EXPECT_EQ(reports, 0);
        }
        if (c.settings == Settings::Broken) {
            EXPECT_EQ(testfs::ReadFile(DocPath() + ".bad"), kBrokenDocument);
            EXPECT_FALSE(testfs::Exists(DocPath()));
        }
        if (!c.failOn.empty()) {
            // One report of the failure; the program runs on and its commands work.
            EXPECT_EQ(reports, 1);
            EXPECT_FALSE(app->IsQuitting());
            EXPECT_TRUE(host.made.empty());
            app->RunMenuHandler("FileNewBrowser", 0);
            EXPECT_EQ(host.made.size(), 1u);
        }

        CloseAllWindows();
        Preferences::ResetForTesting();
        testfs::RunProgram({"rm", "-rf", dir / "config"});
        testfs::MakeDir(dir / "config");
        host.restored.clear();
        host.themesSet.clear();
        host.made.clear();
        MakeApp();
    }
}

}   // namespace

namespace {

// The first window of a first start, on a home folder with a few items, for a person to look
// at: the tree's roots, the home folder listed, one tab, the path and search fields, the toolbar.
TEST_F(ShellTest, TheFirstWindowAfterAFirstStart)
{
    dir.Dir("home/Documents");
    dir.Dir("home/Pictures");
    dir.File("home/notes.txt", "notes");
    UseRealWindows();
    MakeApp();
    Open();
    ASSERT_EQ(fw::WindowCount(), 1);
    fw::Ref<TrovexWND> w = fw::WindowAt(0).As<TrovexWND>();
    ASSERT_TRUE(w);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w->CanvFileList()->ListCount() == 2; }));
    EXPECT_GE(w->List1()->ListCount(), 1);   // the volumes, then the Trash
    EXPECT_EQ(w->TabBar()->TabCount(), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fw::test::SavePNG(*w, fw::test::BuildFolderPNG("TrovexFirstStart")));
}

}   // namespace

namespace {

// The program's chain in a test process of its own (it installs signal handlers and releases
// the sounds for good), with the fake windows: a run that reopens the saved set, listens for
// later launches and, asked to quit, saves and ends with 0 and leaves nothing registered behind.
TEST_F(ShellTest, TheWholeChainRunsReopensListensAndEndsClean)
{
    if (!testfs::InChild()) return testfs::RunInChild({}, {}, false);
    app.reset();
    dir.Dir("runtime", 0700);
    auto runtime = std::make_unique<testfs::ScopedEnv>("XDG_RUNTIME_DIR", dir / "runtime");
    WriteSettings({"A", "B"});

    bool listened = false;
    std::vector<std::string> typesDuringRun;
    // Asked once both windows are back: a quit that comes earlier is answered at the next window.
    std::function<void()> quitWhenOpen = [&] {
        if (fw::WindowCount() < 2) {
            QTimer::singleShot(0, quitWhenOpen);
            return;
        }
        listened = testfs::Exists(fw::SingleInstance::SocketPath("com.quenbrook.trovex"));
        for (const fw::FileType& t : fw::FileTypes::List()) typesDuringRun.push_back(t.Name);
        fw::DeliverQuit();
    };
    QTimer::singleShot(0, quitWhenOpen);
    const int code = RunTrovex(&host);

    runtime.reset();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(host.restored, (Labels{"B", "A"}));
    EXPECT_TRUE(listened);
    EXPECT_EQ(typesDuringRun.size(), 7u);
    EXPECT_TRUE(fw::FileTypes::List().empty());
    EXPECT_FALSE(fw::AppExists());
    EXPECT_FALSE(testfs::Exists(dir / "runtime/com.quenbrook.trovex/instance"));
    EXPECT_EQ(SavedLabels(), (Labels{"A", "B"}));
}

}   // namespace
