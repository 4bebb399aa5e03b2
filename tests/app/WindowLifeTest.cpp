#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include <ostream>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/gui/QuitSignals.h"
#include "support/EventWait.h"

// How the program's windows end it and come back on a desktop without a menu bar of its own.
namespace {

using apptest::FakeBrowser;
using apptest::ShellTest;
using Labels = std::vector<std::string>;

QMainWindow* HostOf(const fw::Window& w) { return reinterpret_cast<QMainWindow*>(w.Handle()); }

TEST_F(ShellTest, ClosingTheLastWindowQuitsAsQuitDoes)
{
    struct Case {
        const char* name;
        const char* shown;   // in this order; 'T' is a tool window
        char closed;
        bool byWindowManager;
        bool quits;
        Labels saved;   // front first, when it quits
    } cases[] = {
        {"the only window, by the program", "A", 'A', false, true, {"A"}},
        {"the only window, by the window manager", "A", 'A', true, true, {"A"}},
        {"one of two", "AB", 'B', false, false, {}},
        {"a tool window stays open", "TA", 'A', true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->QuitWithLastWindow = true;
        fw::Ref<fw::Window> closed;
        for (const char* k = c.shown; *k; ++k) {
            fw::Ref<fw::Window> w = *k == 'T' ? apptest::ShowToolWindow() : ShowBrowser(std::string(1, *k));
            if (*k == c.closed) closed = w;
        }
        ASSERT_TRUE(closed);
        if (c.byWindowManager) HostOf(*closed)->close();
        else closed->Close();
        QCoreApplication::processEvents();

        EXPECT_EQ(app->IsQuitting(), c.quits);
        EXPECT_FALSE(closed->IsOpen());
        if (c.quits) {
            EXPECT_EQ(fw::WindowCount(), 0);
            EXPECT_EQ(SavedLabels(), c.saved);
        } else {
            EXPECT_GE(fw::WindowCount(), 1);
        }
        closed = nullptr;
        CloseAllWindows();
        host.made.clear();
        Preferences::ResetForTesting();
        MakeApp();
    }
}

// A second launch hands over to a running program that has no browser window left.
TEST_F(ShellTest, AWindowOpenedByAHandOffHasTheMenuBar)
{
    UseRealWindows();
    MakeApp();
    Open();
    ASSERT_EQ(fw::WindowCount(), 1);
    CloseAllWindows();
    ASSERT_EQ(fw::WindowCount(), 0);

    app->DeliverAppleEvent(fw::New<fw::AppleEvent>("aevt", "rapp"));
    ASSERT_EQ(fw::WindowCount(), 1);
    fw::Ref<fw::Window> w = fw::WindowAt(0);
    QMainWindow* host = HostOf(*w);
    ASSERT_TRUE(host->menuWidget());
    // The menu bar, the toolbar and the content one below the other, as the window opens and
    // after the window system has laid it out.
    for (bool laidOut : {false, true}) {
        SCOPED_TRACE(laidOut ? "laid out" : "as opened");
        if (laidOut) QCoreApplication::processEvents();
        const QRect menu = host->menuWidget()->geometry();
        EXPECT_TRUE(host->menuWidget()->isVisibleTo(host));
        EXPECT_EQ(host->menuBar()->actions().size(), 8);
        EXPECT_EQ(menu.top(), 0);
        EXPECT_GT(menu.height(), 0);
        int32_t below = menu.bottom();
        for (QToolBar* bar : host->findChildren<QToolBar*>()) {
            if (!bar->isVisibleTo(host)) continue;
            EXPECT_GT(bar->geometry().top(), below);
            below = bar->geometry().bottom();
        }
        EXPECT_GT(host->centralWidget()->geometry().top(), below);
        EXPECT_EQ(host->centralWidget()->geometry().top(), w->Top() - host->geometry().top());
    }
}

// A quit asked while the saved windows come back is answered before the next one is made;
// the windows not made yet stay saved, in their places.
TEST_F(ShellTest, AQuitDuringStartUpIsAnsweredAtTheNextWindow)
{
    WriteSettings({"A", "B", "C"});
    host.onRestore = [&](const std::string& label) {
        if (label == "B") app->DeliverAppleEvent(fw::New<fw::AppleEvent>("aevt", "quit"));
    };
    Open();
    host.onRestore = nullptr;
    EXPECT_TRUE(app->IsQuitting());
    EXPECT_EQ(host.restored, (Labels{"C", "B"}));
    EXPECT_EQ(fw::WindowCount(), 0);
    EXPECT_EQ(host.made.size(), 0u);
    EXPECT_EQ(SavedLabels(), (Labels{"A", "B", "C"}));
}

// Only the set's "TrovexWindow" elements are windows.
TEST_F(ShellTest, OnlyTrovexWindowElementsOfTheSavedSetOpenWindows)
{
    WriteSettings({"A", "B"});
    std::string doc = testfs::ReadFile(DocPath());
    const size_t set = doc.find("<TrovexSet>");
    ASSERT_NE(set, std::string::npos) << doc;
    doc.insert(set + 11, "<item><Label>X</Label></item>text<TrovexWindows><Label>Y</Label></TrovexWindows>");
    testfs::WriteFile(DocPath(), doc);

    Open();
    EXPECT_EQ(host.restored, (Labels{"B", "A"}));
    EXPECT_EQ(BrowserLabels(), (Labels{"A", "B"}));
}

// The quit signal while a message waits for its answer: the message is answered as Cancel,
// and the program then quits, saving its windows.
TEST_F(ShellTest, TheQuitSignalAnswersAModalMessageAsCancelAndQuits)
{
    ShowBrowser("A");
    int32_t answer = 0;
    bool quittingWhileAnswered = true;
    QTimer::singleShot(0, [] { fw::DeliverQuit(); });
    answer = fw::MessageDialog("Replace it?", "", "Replace", "Cancel", "", 1);
    quittingWhileAnswered = app->IsQuitting();
    const bool quit = testsupport::WaitUntil([&] { return app->IsQuitting(); });

    EXPECT_EQ(answer, 2);
    EXPECT_FALSE(quittingWhileAnswered) << "the windows closed under the code waiting for the answer";
    EXPECT_TRUE(quit);
    EXPECT_EQ(SavedLabels(), Labels{"A"});
}

}   // namespace

namespace {

struct Geometry {
    int32_t left, top, width, height;
    bool operator==(const Geometry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Geometry& g)
{
    return out << g.left << "," << g.top << " " << g.width << "x" << g.height;
}

}   // namespace

// Quit and start five times: the window comes back where it was and as large, each time, once
// the window system has laid it out (menu bar, toolbar and content).
TEST_F(ShellTest, FiveRestartsLeaveTheWindowWhereItWas)
{
    UseRealWindows();
    MakeApp();
    Open();
    ASSERT_EQ(fw::WindowCount(), 1);
    auto geometry = [] {
        QCoreApplication::processEvents();
        fw::Ref<fw::Window> w = fw::WindowAt(0);
        return w ? Geometry{w->Left(), w->Top(), w->Width(), w->Height()} : Geometry{};
    };
    {
        fw::Ref<fw::Window> w = fw::WindowAt(0);
        w->Left = 60;
        w->Top = 150;
        w->Width = 640;
        w->Height = 420;
    }
    const Geometry first = geometry();
    for (int run = 1; run <= 5; ++run) {
        SCOPED_TRACE(run);
        QuitAndRestart();
        Open();
        ASSERT_EQ(fw::WindowCount(), 1);
        EXPECT_EQ(geometry(), first);
    }
}
