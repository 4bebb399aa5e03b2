// A quit keeps every window the user had, whatever moment it comes at while a start still
// waits for a disk that does not answer: the document written holds each window with its
// place, tabs and shelf links, the ones not made or not found yet as they were saved.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/App.h"
#include "bars/Tabs.h"
#include "browser/TrovexWND.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Xml.h"
#include "prefs/PreferenceKeys.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/StartPatience.h"
#include "support/StatWatch.h"
#include "support/TestHarness.h"

namespace {

using apptest::ShellTest;

// What a window set keeps of each window, front first: "left,top tabs=N active=K links=M".
std::vector<std::string> WindowsIn(const std::string& document)
{
    std::vector<std::string> windows;
    const auto doc = fw::XmlDocument::Create();
    doc->LoadXml(document);
    const std::function<void(const fw::Ref<fw::XmlNode>&)> walk = [&](const fw::Ref<fw::XmlNode>& node) {
        for (int32_t i = 0; node && i < node->ChildCount(); ++i) {
            const auto child = node->Child(i);
            if (!child || child->Type() != fw::XmlNodeType::ELEMENT_NODE) continue;
            if (child->Name() != "TrovexWindow") {
                walk(child);
                continue;
            }
            std::string left, top, active = "-";
            int tabs = 0, links = 0;
            for (int32_t k = 0; k < child->ChildCount(); ++k) {
                const auto part = child->Child(k);
                if (!part || part->Type() != fw::XmlNodeType::ELEMENT_NODE) continue;
                const auto text = part->FirstChild();
                const std::string value = text ? text->Value() : std::string();
                if (part->Name() == "left") left = value;
                else if (part->Name() == "top") top = value;
                else if (part->Name() == "ActiveTab") active = value;
                else if (part->Name() == "Tabs") tabs = part->ChildCount();
                else if (part->Name() == "Links") links = part->ChildCount();
            }
            windows.push_back(left + "," + top + " tabs=" + std::to_string(tabs) + " active=" + active +
                              " links=" + std::to_string(links));
        }
    };
    walk(doc);
    return windows;
}

class QuitDuringStart : public ShellTest {
protected:
    std::string Slow() const { return dir / "home/slow"; }

    // A first run leaves two windows: in front one on "slow" with a tab on "other" beside it and
    // "slow" on its shelf; behind it one on home.
    void SaveTwoWindows()
    {
        dir.Dir("home/slow");
        dir.File("home/slow/one", "1");
        dir.Dir("home/other");
        UseRealWindows();
        MakeApp();
        Open();
        auto back = fw::WindowAt(0).As<TrovexWND>();
        ASSERT_TRUE(back);
        back->Left = 150;
        back->Top = 200;
        auto front = realWindows.NewBrowserWindow().As<TrovexWND>();
        front->Left = 30;
        front->Top = 220;
        front->Show();
        front->TabBar()->RemoveAllTabs();
        front->CreateNewTab(fw::FolderItem::FromPath(dir / "home/other"), false);
        front->CreateNewTab(fw::FolderItem::FromPath(Slow()), true);
        front->AddLink(fw::FolderItem::FromPath(Slow()), false, -1);
        back = nullptr;
        front = nullptr;
        QuitAndRestart();
        saved_ = testfs::ReadFile(DocPath());
        ASSERT_EQ(WindowsIn(saved_),
                  (std::vector<std::string>{"30,220 tabs=2 active=1 links=1", "150,200 tabs=1 active=0 links=0"}));
    }

    // The first run's document back in place, for a start of the program's.
    void StartAgain()
    {
        testfs::WriteFile(DocPath(), saved_);
        Preferences::ResetForTesting();
        MakeApp();
    }

    // Ctrl+Q in the first window made, at Open's yield that holds input back before the next
    // one is made: queued as the window system queues a key, or sent through Qt's delivery.
    void QuitByKeyWhileMaking(bool queued)
    {
        int32_t madeAtKey = -1;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&poll, &madeAtKey, queued] {
            QWidget* shown = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<QMainWindow*>(top) && top->isVisible()) shown = top;
            // A window being made is not handed out yet.
            if (!shown || !fw::WindowAt(0)) return;
            poll.stop();
            madeAtKey = fw::WindowCount();
            QWidget* target = shown->focusWidget() ? shown->focusWidget() : shown;
            if (queued) {
                QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier));
                QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Q, Qt::ControlModifier));
            } else {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier);
                QApplication::sendEvent(target, &press);
            }
        });
        poll.start(0);
        fw::SetYieldInterval(0);
        Open();
        fw::SetYieldInterval(10);
        EXPECT_EQ(madeAtKey, 1);
        EXPECT_TRUE(app->IsQuitting());
        EXPECT_EQ(fw::WindowCount(), 0);
    }

    std::string saved_;
};

TEST_F(QuitDuringStart, EveryWindowIsKeptWhateverMomentTheQuitComesAt)
{
    SaveTwoWindows();
    struct Moment {
        const char* name;
        std::function<void()> quit;
    } moments[] = {
        {"the menu's quit while the saved tab is looked for",
         [this] {
             Open();
             ASSERT_EQ(fw::WindowCount(), 2);
             app->Quit();
         }},
        {"a quit signal while the saved tab is looked for",
         [this] {
             Open();
             app->DeliverAppleEvent(fw::New<fw::AppleEvent>("aevt", "quit"));
             EXPECT_TRUE(testsupport::WaitUntil([this] { return app->IsQuitting(); }));
         }},
        {"the menu's quit while the windows are still being made",
         [this] {
             // Answered at Open's first yield once a window is there: the back one.
             int32_t madeAtQuit = -1;
             QTimer poll;
             QObject::connect(&poll, &QTimer::timeout, [this, &poll, &madeAtQuit] {
                 if (fw::WindowCount() == 0) return;
                 poll.stop();
                 madeAtQuit = fw::WindowCount();
                 app->Quit();
             });
             poll.start(0);
             fw::SetYieldInterval(0);
             Open();
             fw::SetYieldInterval(10);
             EXPECT_EQ(madeAtQuit, 1);
             EXPECT_EQ(fw::WindowCount(), 0);
         }},
        {"Ctrl+Q pressed in the back window while the saved tab is looked for",
         [this] {
             Open();
             ASSERT_EQ(fw::WindowCount(), 2);
             fw::test::KeyPress(*fw::WindowAt(1), "q", Qt::ControlModifier);
         }},
        {"Ctrl+Q pressed in the front window, which looks for its saved tab",
         [this] {
             Open();
             ASSERT_EQ(fw::WindowCount(), 2);
             fw::test::KeyPress(*fw::WindowAt(0), "q", Qt::ControlModifier);
         }},
        // The quit comes before the next window is made, as a quit signal's does.
        {"Ctrl+Q typed into the back window while the front one is still to be made",
         [this] { QuitByKeyWhileMaking(true); }},
        {"Ctrl+Q pressed in the back window while the front one is still to be made",
         [this] { QuitByKeyWhileMaking(false); }},
        {"the windows are off the screen while the quit's save waits for the disk",
         [this] {
             Open();
             PreferenceKeys::StartAtLoc.Set(2);
             PreferenceKeys::DefaultFolder.Set(fw::FolderItem::FromPath(Slow()));
             // Looked at the first time the save's wait lets events run.
             int32_t shownWhileSaving = -1;
             QTimer poll;
             QObject::connect(&poll, &QTimer::timeout, [this, &poll, &shownWhileSaving] {
                 if (app->IsQuitting()) return;
                 poll.stop();
                 shownWhileSaving = 0;
                 for (int32_t i = 0; i < fw::WindowCount(); ++i)
                     if (fw::WindowAt(i)->host()->isVisible()) ++shownWhileSaving;
             });
             poll.start(0);
             app->Quit();
             EXPECT_EQ(shownWhileSaving, 0);
         }},
        {"a quit signal while the quit's save waits for the disk",
         [this] {
             Open();
             // A start folder setting on the disk: the save waits for its look.
             PreferenceKeys::StartAtLoc.Set(2);
             PreferenceKeys::DefaultFolder.Set(fw::FolderItem::FromPath(Slow()));
             bool whileSaving = false;
             QTimer::singleShot(200, [this, &whileSaving] {
                 whileSaving = !app->IsQuitting();
                 app->DeliverAppleEvent(fw::New<fw::AppleEvent>("aevt", "quit"));
             });
             app->Quit();
             EXPECT_TRUE(whileSaving);
         }},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        StartAgain();
        {
            testsupport::StatWatch watch(Slow());
            testsupport::StartPatience none(0);
            m.quit();
            EXPECT_TRUE(app->IsQuitting());
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(WindowsIn(testfs::ReadFile(DocPath())), WindowsIn(saved_));
        CloseAllWindows();
    }
}

}   // namespace
