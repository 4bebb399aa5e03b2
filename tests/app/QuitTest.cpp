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

// The window set of the document on disk, front first.
Labels SavedLabels()
{
    Preferences::ResetForTesting();
    Preferences::Load();
    Labels labels;
    for (int64_t i = 0; i <= TransportManager::TrovexWindowSets.Ubound(); ++i)
        labels.push_back(apptest::LabelOf(TransportManager::TrovexWindowSets[i]));
    Preferences::ResetForTesting();
    return labels;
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

}  // namespace
