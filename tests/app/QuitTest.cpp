#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "platform/fw/runtime/Application.h"
#include "prefs/TransportManager.h"

namespace {

using apptest::FakeBrowser;
using apptest::ShellTest;

using Labels = std::vector<std::string>;

fw::Ref<fw::Window> ShowBrowser(const std::string& label)
{
    fw::Ref<FakeBrowser> w = fw::New<FakeBrowser>(label);
    WindowManager::AppendWindow(*w);
    w->Show();
    return w;
}

struct QuitCase {
    const char* name;
    const char* shown;   // shown in this order (the last in front); 'T' is a tool window
    Labels saved;        // front first
    Labels reopened;     // browser windows after the restart, front to back
};

const QuitCase kQuitCases[] = {
    {"two browser windows and a tool window in front", "ABT", {"B", "A"}, {"B", "A"}},
    {"a tool window between two browser windows", "ATB", {"B", "A"}, {"B", "A"}},
    {"no browser window", "T", {}, {"new"}},
};

TEST_F(ShellTest, QuitSavesTheBrowserWindowsFrontFirstAndARestartReopensThem)
{
    for (const QuitCase& c : kQuitCases) {
        SCOPED_TRACE(c.name);
        for (const char* k = c.shown; *k; ++k) {
            if (*k == 'T') apptest::ShowToolWindow();
            else ShowBrowser(std::string(1, *k));
        }

        QuitAndRestart();
        EXPECT_EQ(fw::WindowCount(), 0);
        EXPECT_EQ(SavedLabels(), c.saved);

        Open();
        EXPECT_EQ(BrowserLabels(), c.reopened);
        CloseAllWindows();
        Preferences::ResetForTesting();
        host.restored.clear();
    }
}

TEST_F(ShellTest, CancelCloseNeverCancelsTheQuit)
{
    ShowBrowser("A");
    EXPECT_FALSE(app->Event_CancelClose());
    app->Quit();
    EXPECT_TRUE(app->IsQuitting());
    EXPECT_EQ(fw::WindowCount(), 0);
}

TEST_F(ShellTest, QuitAfterABrokenStartWritesAFreshDocumentAndKeepsTheBrokenOne)
{
    const std::string broken = "<?xml version=\"1.0\"?><TransportableItem><Dictionary";
    testfs::WriteFile(DocPath(), broken);
    testfs::DialogRecorder dialogs;
    Open();
    ASSERT_EQ(BrowserLabels(), Labels{"new"});

    QuitAndRestart();
    EXPECT_EQ(testfs::ReadFile(DocPath() + ".bad"), broken);
    EXPECT_EQ(SavedLabels(), Labels{"new"});
    EXPECT_EQ(dialogs.texts.size(), 1u) << dialogs.All();
}

// Root writes through permission bits: the folder is a tmpfs made read-only.
TEST_F(ShellTest, AReadOnlySettingsFolderAtQuitLeavesTheOldDocumentWhole)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    if (!testfs::MountTmpfs(dir / "config")) return testfs::SkipInChild("no tmpfs here");
    WriteSettings({"A", "B"});
    const std::string before = testfs::ReadFile(DocPath());
    Open();
    ShowBrowser("C");
    if (!testfs::RemountReadOnly(dir / "config")) return testfs::SkipInChild("no read-only remount here");

    app->Quit();
    EXPECT_TRUE(app->IsQuitting());
    EXPECT_EQ(testfs::ReadFile(DocPath()), before);
    EXPECT_EQ(SavedLabels(), (Labels{"A", "B"}));
}

// A signal or a second launch seen at one of Open's yields is answered once Open is over.
TEST_F(ShellTest, AQuitOrReopenThatComesWhileWindowsComeBackWaitsForThem)
{
    struct Case {
        const char* eventID;
        bool quits;
    } cases[] = {{"quit", true}, {"rapp", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eventID);
        WriteSettings({"A", "B", "C"});
        host.onRestore = [&](const std::string& label) {
            if (label == "B") app->DeliverAppleEvent(fw::New<fw::AppleEvent>("aevt", c.eventID));
        };
        Open();
        host.onRestore = nullptr;
        EXPECT_FALSE(app->IsQuitting());
        EXPECT_EQ(BrowserLabels(), (Labels{"A", "B", "C"}));

        for (int i = 0; i < 100 && !app->IsQuitting(); ++i) app->DoEvents(10);
        EXPECT_EQ(app->IsQuitting(), c.quits);
        EXPECT_EQ(host.made.size(), 0u);
        if (c.quits) {
            EXPECT_EQ(SavedLabels(), (Labels{"A", "B", "C"}));
        } else {
            EXPECT_EQ(BrowserLabels(), (Labels{"A", "B", "C"}));
        }
        CloseAllWindows();
        host.restored.clear();
        MakeApp();
    }
}

}  // namespace
