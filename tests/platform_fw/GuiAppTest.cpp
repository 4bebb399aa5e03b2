/*
 * Drives an application object through synthetic clicks, menu triggers, Apple events and direct
 * calls, then checks what the handlers recorded. The small subclass of the test application turns
 * callbacks into lists of strings, and the small window offers one button to click. Much of the
 * state touched here belongs to the process and not to a test: the open windows, the URL opener,
 * the automatic wait cursor, the bundle path and the signal mask. It is therefore put back at the
 * end of a scope, a test or TearDown, and new tests need to do the same.
 */
#include "support/GuiFixture.h"

#include <sys/stat.h>

#include <QApplication>
#include <QAction>
#include <QCursor>
#include <QProcess>

#include <csignal>
#include <optional>

#include "platform/fw/files/Bundle.h"
#include "platform/fw/controls/PushButton.h"
#include "platform/fw/gui/QuitSignals.h"
#include "support/FileFixture.h"
#include "support/EventWait.h"
#include "support/TestHarness.h"

using namespace fw;

namespace {

class ErrorApp : public TestApp {
public:
    std::vector<std::string> errors;
    bool keepRunning = true;
    std::vector<std::string> events;
    // The return value decides whether the program goes on: with keepRunning false, the
    // application is quitting once this returns.
    bool Event_UnhandledException(RuntimeException& e) override
    {
        errors.push_back(e.Message);
        return keepRunning;
    }
    // The result comes back to the caller of DeliverAppleEvent. An event without a "----"
    // parameter leaves the last part of the record empty, as in "TRVX/wind/".
    bool Event_HandleAppleEvent(Ref<AppleEvent> e, const std::string& cls, const std::string& id) override
    {
        events.push_back(cls + "/" + id + "/" + e->StringParam("----"));
        return id == "quit";
    }
};

class ButtonWindow : public Window {
public:
    Ref<PushButton> button;
    // Construct() is called here because virtual calls made from the base constructor would not
    // yet reach the overrides below.
    ButtonWindow() { Construct(); }

protected:
    void Layout() override
    {
        Width = 200;
        Height = 100;
    }
    void CreateControls() override
    {
        button = fw::New<PushButton>();
        // The button covers x 10 to 109 and y 10 to 39, so the tests' click at 20, 20 lands on it.
        button->Left = 10;
        button->Top = 10;
        button->Width = 100;
        button->Height = 30;
        AddControl(button);
    }
};

class GuiAppTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Counting down keeps the remaining indexes valid when a closed window leaves the list.
        for (int32_t i = WindowCount() - 1; i >= 0; --i)
            if (auto w = WindowAt(i)) w->Close();
        QCoreApplication::processEvents();
        // The opener set in the ShowURL test captures a local vector by reference, and that vector
        // is already destroyed when TearDown runs.
        SetURLOpener(nullptr);
    }
};

}   // namespace

TEST_F(GuiAppTest, ExceptionsFromEventHandlersReachUnhandledException)
{
    ErrorApp app;
    auto w = fw::New<ButtonWindow>();
    w->button->Action = [] { throw NilObjectException("nil in Action"); };
    test::Click(*w, 20, 20);   // through Qt: the exception must not cross it
    // An ASSERT, because errors.back() further down needs a list that is not empty.
    ASSERT_EQ(app.errors, (std::vector<std::string>{"nil in Action"}));
    EXPECT_FALSE(app.IsQuitting());

    // A plain std::exception arrives as a RuntimeException with its text.
    w->button->Action = [] { throw std::runtime_error("plain"); };
    app.keepRunning = false;
    test::Click(*w, 20, 20);
    EXPECT_EQ(app.errors.back(), "plain");
    EXPECT_TRUE(app.IsQuitting());

    // Called directly by the program, Push lets the exception reach the caller.
    w->button->Action = [] { throw OutOfBoundsException("direct"); };
    EXPECT_THROW(w->button->Push(), OutOfBoundsException);
}

TEST_F(GuiAppTest, AppleEventsReachTheApplication)
{
    ErrorApp app;
    auto e = fw::New<AppleEvent>("aevt", "quit");
    e->Params["----"] = "x";
    EXPECT_TRUE(app.DeliverAppleEvent(e));
    EXPECT_FALSE(app.DeliverAppleEvent(fw::New<AppleEvent>("TRVX", "wind")));
    EXPECT_EQ(app.events, (std::vector<std::string>{"aevt/quit/x", "TRVX/wind/"}));
}

TEST_F(GuiAppTest, ApplicationCursorAndAutomaticWaitCursor)
{
    TestApp app;
    app.MouseCursor = Cursors::FingerPointer();
    // Stops the test on null, since the next line dereferences the pointer.
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    app.MouseCursor = nullptr;
    EXPECT_FALSE(QApplication::overrideCursor());

    // While a command runs the wait cursor is up, unless it was switched off.
    auto bar = fw::New<MenuBar>();
    auto menu = fw::New<MenuItem>("File");
    bar->Append(menu);
    auto item = fw::New<MenuItem>("Work");
    item->Name = "Work";
    menu->Append(item);
    app.MenuBar = bar;
    std::vector<int> shapes;
    app.AddMenuHandler("Work", [&] {
        // The cursor has to be read inside the handler, while the command is running; -1 stands
        // for no override cursor.
        shapes.push_back(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : -1);
        return true;
    });
    item->qaction()->trigger();
    DisableAutoWaitCursor();
    item->qaction()->trigger();
    EnableAutoWaitCursor();
    EXPECT_EQ(shapes, (std::vector<int>{Qt::WaitCursor, -1}));
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(GuiAppTest, AutoWaitCursorOffNestsAndComesBackWhenAnExceptionLeaves)
{
    ASSERT_TRUE(AutoWaitCursorEnabled());
    try {
        // Leaving the inner scope must not switch the cursor back on while the outer one lives.
        // The throw then unwinds the outer object before the handler is entered, so the check
        // after it sees the cursor enabled again.
        AutoWaitCursorOff outer;
        {
            AutoWaitCursorOff inner;
        }
        EXPECT_FALSE(AutoWaitCursorEnabled()) << "the outer scope still holds it off";
        throw RuntimeException("step failed");
    } catch (const RuntimeException&) {}
    EXPECT_TRUE(AutoWaitCursorEnabled());
}

TEST_F(GuiAppTest, ShowURLOpensOnlyWebMailAndFileAddresses)
{
    std::vector<std::string> opened;
    // Replaces the real opener, so no browser or mail program starts. Its true result is what
    // ShowURL hands back for accepted addresses.
    SetURLOpener([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://www.example.com/pads/trovexPAD.plist", true},
        {"http://example.com", true},
        {"mailto:support@example.com?subject=Trovex%20issue", true},
        {"file:///usr/share/trovex/Contents/Resources/Documentation/index.html", true},
        {"javascript:alert(1)", false},
        {"smb://server/share", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ShowURL(c.url), c.ok) << c.url;
    // Refused addresses must not reach the opener at all: seven cases go in and four are recorded.
    EXPECT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[2], "mailto:support@example.com?subject=Trovex%20issue");
}

// The test program blocks the quit signals in every thread, as the program does. A program
// started for the user (the desktop's opener of an address, started by Qt from this thread)
// starts with none blocked while the block is opened for children, and inherits it otherwise.
TEST_F(GuiAppTest, ProgramsStartedForTheUserTakeTheQuitSignals)
{
    testfs::TempDir t;
    // Not a shell script: the shell clears its blocked signals as it starts.
    t.File("tool",
           "#!/usr/bin/awk -f\nBEGIN { out = ARGV[1]; ARGV[1] = \"/proc/self/status\" }\n"
           "/^SigBlk:/ { print > out }\n");
    ::chmod((t / "tool").c_str(), 0755);
    auto maskOf = [&](const std::string& name, bool opened) {
        // An optional lets one code path run with or without the scope object, and lets it end
        // before the wait below.
        std::optional<QuitSignalsOpenForChildren> open;
        if (opened) open.emplace();
        EXPECT_TRUE(QProcess::startDetached(QString::fromStdString(t / "tool"), {QString::fromStdString(t / name)}));
        // The child got its mask when it was started, so the block can return to this thread at
        // once.
        open.reset();
        // The detached program reports no end to this process, so its file is polled. Existing is
        // not enough, because awk creates the file before the text is in it.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return testfs::Exists(t / name) && !t.Read(name).empty(); }));
        return t.Read(name);
    };
    // The mask is hexadecimal with one bit per signal: SIGTERM, number 15, alone would read
    // 0000000000004000. All zeros means nothing is blocked.
    EXPECT_EQ(maskOf("opened", true), "SigBlk:\t0000000000000000\n");
    EXPECT_NE(maskOf("kept", false), "SigBlk:\t0000000000000000\n");
    // The block is back for the program's own threads.
    sigset_t now;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &now);
    // The call above passes a null set, so it changes nothing and only reads this thread's mask.
    EXPECT_EQ(sigismember(&now, SIGTERM), 1);
}

TEST_F(GuiAppTest, VersionTextsComeFromTheBundle)
{
    TestApp app;
    testfs::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(dir.File("Info.plist",
                                     "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                     "<key>CFBundleShortVersionString</key><string>2.5.1</string>"
                                     "<key>CFBundleSignature</key><string>TRVX</string>"
                                     "</dict></plist>"));
    SetBundleContentsPathForTesting(dir.path());
    // This first plist has no CFBundleGetInfoString, so the long version falls back to the short
    // one.
    EXPECT_EQ(app.ShortVersion(), "2.5.1");
    EXPECT_EQ(app.LongVersion(), "2.5.1");
    EXPECT_EQ(app.PackageInfo(), "");
    ASSERT_NO_FATAL_FAILURE(dir.File("Info.plist",
                                     "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                     "<key>CFBundleShortVersionString</key><string>2.5.1</string>"
                                     "<key>CFBundleGetInfoString</key><string>2.5.1 beta</string>"
                                     "<key>NSHumanReadableCopyright</key><string>\xC2\xA9 Maker</string>"
                                     "</dict></plist>"));
    // The file was rewritten under the same path without setting the path again, so values kept
    // from the first read would fail here.
    EXPECT_EQ(app.LongVersion(), "2.5.1 beta");
    EXPECT_EQ(app.PackageInfo(), "\xC2\xA9 Maker");
    SetBundleContentsPathForTesting("");
}
