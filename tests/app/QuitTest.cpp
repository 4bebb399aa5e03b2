#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/App.h"
#include "bars/TabData.h"
#include "bars/Tabs.h"
#include "bars/windowSplitter.h"
#include "browser/TrovexWND.h"
#include "core/MGlobals.h"
#include "fs/FileCommands.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Application.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "prefs/TransportManager.h"

namespace {

using apptest::FakeBrowser;
using apptest::ShellTest;

using Labels = std::vector<std::string>;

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

// A window whose state cannot be written is reported once; the program still quits.
TEST_F(ShellTest, AWindowThatCannotBeSavedIsReportedAndTheQuitGoesOn)
{
    testfs::DialogRecorder dialogs;
    ShowBrowser("!");
    EXPECT_FALSE(app->Event_CancelClose());
    EXPECT_EQ(dialogs.texts.size() + size_t(reports), 1u) << dialogs.All();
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

std::vector<std::string>* gLogLines = nullptr;
void KeepLogLine(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (gLogLines) gLogLines->push_back(text.toStdString());
}

// More saved windows than a start opens: the front-most open, the start says so in the log,
// and the others stay in the document, behind the windows of the run, as they were.
TEST_F(ShellTest, AStartOpensTheFrontMostSavedWindowsAndKeepsTheOthersSaved)
{
    const int64_t most = App::kMostWindowsAtStart;
    Labels saved;
    for (int64_t i = 0; i < most + 3; ++i) saved.push_back("w" + std::to_string(i));
    WriteSettings(saved);
    std::vector<std::string> log;
    gLogLines = &log;
    const QtMessageHandler previous = qInstallMessageHandler(KeepLogLine);
    Open();
    qInstallMessageHandler(previous);
    gLogLines = nullptr;

    const Labels front(saved.begin(), saved.begin() + most);
    EXPECT_EQ(host.restored, Labels(front.rbegin(), front.rend()));
    EXPECT_EQ(BrowserLabels(), front);
    const std::string told = std::to_string(most) + " in front were opened, the other 3 stay saved";
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.find(told) != std::string::npos; }),
        1);

    // One more window of this run, in front: the document keeps every saved one behind it.
    ShowBrowser("new");
    QuitAndRestart();
    Labels after{"new"};
    after.insert(after.end(), saved.begin(), saved.end());
    EXPECT_EQ(SavedLabels(), after);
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

// A second launch seen at one of Open's yields is answered once Open is over, so it sees the
// windows that came back.
TEST_F(ShellTest, AReopenThatComesWhileWindowsComeBackWaitsForThem)
{
    WriteSettings({"A", "B", "C"});
    host.onRestore = [&](const std::string& label) {
        if (label == "B") app->DeliverAppleEvent(fw::New<fw::AppleEvent>("aevt", "rapp"));
    };
    Open();
    host.onRestore = nullptr;
    EXPECT_EQ(BrowserLabels(), (Labels{"A", "B", "C"}));
    for (int i = 0; i < 20; ++i) app->DoEvents(10);
    EXPECT_FALSE(app->IsQuitting());
    EXPECT_EQ(host.made.size(), 0u);
    EXPECT_EQ(BrowserLabels(), (Labels{"A", "B", "C"}));
}

}   // namespace

namespace {

std::vector<fw::Ref<TrovexWND>> BrowserWindowsFrontToBack()
{
    std::vector<fw::Ref<TrovexWND>> found;
    for (int32_t i = 0; i < fw::WindowCount(); ++i)
        if (auto w = fw::WindowAt(i).As<TrovexWND>()) found.push_back(w);
    return found;
}

std::vector<std::string> TabFolders(TrovexWND& w)
{
    std::vector<std::string> names;
    fw::Ref<Tabs> bar = w.TabBar();
    for (int32_t i = 0; i < bar->TabCount(); ++i) names.push_back(bar->GetTab(i)->GetFile()->Name());
    return names;
}

int CountOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}   // namespace

TEST_F(ShellTest, BrowserWindowsComeBackAfterQuitWithTheirPlaceAndTabs)
{
    dir.Dir("home/alpha");
    dir.Dir("home/beta");
    UseRealWindows();
    MakeApp();

    // The first start: one window on the home folder, tabs on, the built-in colours stored.
    Open();
    std::vector<fw::Ref<TrovexWND>> first = BrowserWindowsFrontToBack();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(FileCommands::ResolveAlias(first[0]->CurrFolder)->NativePath(), dir / "home");
    EXPECT_TRUE(MGlobals::pUseTabs);
    EXPECT_EQ(PreferenceKeys::SelectedThemeAtStartUp(), -1);

    // Three tabs, the second closed, the last selected; a second window in front of it and a
    // tool window in front of both.
    fw::Ref<TrovexWND> back = first[0];
    back->Left = 100;
    back->CreateNewTab(fw::FolderItem::FromPath(dir / "home/alpha"), false);
    back->CreateNewTab(fw::FolderItem::FromPath(dir / "home/beta"), false);
    ASSERT_EQ(TabFolders(*back), (std::vector<std::string>{"home", "alpha", "beta"}));
    back->TabBar()->RemoveTab(1);
    back->TabBar()->SelectTab(1, true);
    fw::Ref<fw::Window> front = realWindows.NewBrowserWindow();
    front->Left = 300;
    front->Show();
    apptest::ShowToolWindow();
    first.clear();
    back = nullptr;
    front = nullptr;

    QuitAndRestart();
    EXPECT_EQ(CountOf(testfs::ReadFile(DocPath()), "<TrovexWindow>"), 2);

    Open();
    std::vector<fw::Ref<TrovexWND>> again = BrowserWindowsFrontToBack();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(fw::WindowCount(), 2);
    EXPECT_EQ(again[0]->Left(), 300);
    EXPECT_EQ(again[1]->Left(), 100);
    EXPECT_EQ(TabFolders(*again[1]), (std::vector<std::string>{"home", "beta"}));
    EXPECT_EQ(again[1]->TabBar()->ActiveTabIndex(), 1);
    EXPECT_EQ(FileCommands::ResolveAlias(again[1]->CurrFolder)->NativePath(), dir / "home/beta");
}

// What a closing window leaves behind reaches the saved settings: the windows close front first,
// so the back window's folder and tree width are the ones the next start finds.
TEST_F(ShellTest, TheLastClosedWindowsPlaceIsSavedAtQuit)
{
    dir.Dir("home/alpha");
    dir.Dir("home/beta");
    UseRealWindows();
    MakeApp();
    Open();
    PreferenceKeys::StartAtLoc.Set(0);
    std::vector<fw::Ref<TrovexWND>> windows = BrowserWindowsFrontToBack();
    ASSERT_EQ(windows.size(), 1u);
    fw::Ref<TrovexWND> back = windows[0];
    back->SetCurrFolder(fw::FolderItem::FromPath(dir / "home/beta"));
    back->RBar()->Left = 180;
    back->RBar_windowSplit(0, 0, true);
    fw::Ref<fw::Window> made = realWindows.NewBrowserWindow();
    made->Show();
    fw::Ref<TrovexWND> front = made.As<TrovexWND>();
    front->SetCurrFolder(fw::FolderItem::FromPath(dir / "home/alpha"));
    front->RBar()->Left = 260;
    front->RBar_windowSplit(0, 0, true);
    ASSERT_EQ(BrowserWindowsFrontToBack().front(), front);
    windows.clear();
    back = nullptr;
    front = nullptr;
    made = nullptr;

    QuitAndRestart();
    Preferences::Load();
    auto saved = PreferenceKeys::DefaultFolder();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->NativePath(), dir / "home/beta");
    EXPECT_EQ(PreferenceKeys::FolderListWidth(), 180);
}
