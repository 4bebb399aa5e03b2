/*
 * Exercises a window's life from construction to release: the order of its build hooks, control
 * lookup, resizing, closing and quitting, modal runs, drawers and sheets. The small window classes
 * record what the framework calls, in a list or a counter, and the tests compare that record with
 * the expected order or count. Open windows are held by the framework itself, and closed ones go
 * when the event loop turns, when ReleaseClosedWindows is called or when Run ends. Tests about
 * lifetime therefore watch through weak pointers and must drop their own references first.
 */
#include "support/GuiFixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <functional>
#include <utility>

#include "platform/fw/controls/Canvas.h"
#include "platform/fw/controls/GroupBox.h"
#include "platform/fw/controls/PushButton.h"
#include "platform/fw/controls/StaticText.h"
#include "support/EventWait.h"
#include "support/TestHarness.h"

using namespace fw;

namespace {

// Notes each build hook as it is called. Construct is called from this class's own constructor
// because a base constructor could not reach these overrides.
class BuildOrderWindow : public Window {
public:
    // Members are initialised before the constructor body, so the hooks that run inside Construct
    // can already append here.
    std::vector<std::string> steps;
    Ref<Canvas> canvas;
    explicit BuildOrderWindow(bool visible = true) : visible_(visible)
    {
        Construct();
        steps.push_back("constructor body");
    }

protected:
    void Layout() override
    {
        steps.push_back("Layout");
        Title = "Build";
        Width = 300;
        Height = 200;
        Visible = visible_;
    }
    void CreateControls() override
    {
        steps.push_back("CreateControls");
        canvas = fw::New<Canvas>();
        canvas->Name = "Canvas1";
        AddControl(canvas);
    }
    void BindEvents() override
    {
        steps.push_back("BindEvents");
        // The handler is in place before the canvas opens: the expected order has Canvas1.Open
        // after both BindEvents and AddMenuHandlers.
        canvas->Open = [this] { steps.push_back("Canvas1.Open"); };
    }
    void AddMenuHandlers() override { steps.push_back("AddMenuHandlers"); }
    void Event_Open() override { steps.push_back("Open"); }

private:
    bool visible_;
};

// A window whose controls are placed by a table of rectangles and locks.
class LockWindow : public Window {
public:
    // A null container makes a GroupBox and a non-null one a Canvas. A non-empty container also
    // names the control that the new one is put in.
    struct Row {
        const char* name;
        int l, t, w, h;
        bool lockL, lockT, lockR, lockB;
        const char* container;
    };
    explicit LockWindow(std::vector<Row> rows) : rows_(std::move(rows)) { Construct(); }
    int resized = 0;

protected:
    void Layout() override
    {
        Width = 400;
        Height = 300;
    }
    void CreateControls() override
    {
        // Rows are added in order, and a container is looked up by name among the controls already
        // there, so its row must come before the rows that name it.
        for (const auto& s : rows_) {
            Ref<RectControl> c =
                s.container ? Ref<RectControl>(fw::New<Canvas>()) : Ref<RectControl>(fw::New<GroupBox>());
            c->Name = s.name;
            c->Left = s.l;
            c->Top = s.t;
            c->Width = s.w;
            c->Height = s.h;
            c->LockLeft = s.lockL;
            c->LockTop = s.lockT;
            c->LockRight = s.lockR;
            c->LockBottom = s.lockB;
            RectControl* parent = s.container && *s.container ? Control(s.container).get() : nullptr;
            AddControl(c, parent);
        }
    }
    void Event_Resized() override { ++resized; }

private:
    std::vector<Row> rows_;
};

// Logs the question and the close separately, so a test can tell a refused close from a completed
// one. The log belongs to the test and must outlive the window.
class ClosingWindow : public Window {
public:
    bool refuse = false;
    std::vector<std::string>* log;
    explicit ClosingWindow(std::vector<std::string>* l) : log(l) { Construct(); }
    // Returning true keeps the window open. The question is logged before the answer, so refused
    // attempts show up too.
    bool Event_CancelClose(bool quitting) override
    {
        log->push_back(quitting ? "cancelclose(quit)" : "cancelclose");
        return refuse;
    }
    void Event_Close() override { log->push_back("close"); }
};

class WindowTest : public GuiTest {};

}   // namespace

TEST_F(WindowTest, BuildsInTheFrameworksOrder)
{
    auto w = fw::New<BuildOrderWindow>();
    // Construct runs the whole sequence, both Open events included, before it returns, which is
    // why the constructor's own entry comes last.
    EXPECT_EQ(w->steps, (std::vector<std::string>{"Layout", "CreateControls", "BindEvents", "AddMenuHandlers",
                                                  "Canvas1.Open", "Open", "constructor body"}));
    EXPECT_TRUE(w->host()->isVisible());
    auto hidden = fw::New<BuildOrderWindow>(false);
    EXPECT_FALSE(hidden->host()->isVisible());
}

TEST_F(WindowTest, ControlLookupsAnswerNilWhenAbsent)
{
    auto w = fw::New<BuildOrderWindow>();
    // Lookup ignores case: "canvas1" finds the control named "Canvas1".
    EXPECT_EQ(w->Control("canvas1").get(), w->canvas.get());
    EXPECT_FALSE(w->Control("Nothing"));
    EXPECT_FALSE(w->Control("Canvas1", 3));
    // Control arrays: one name, told apart by index.
    for (int i = 0; i < 3; ++i) {
        auto b = fw::New<PushButton>();
        b->Name = "Link";
        b->Index = i;
        w->AddControl(b);
    }
    ASSERT_TRUE(w->Control("Link", 2));
    EXPECT_EQ(w->Control("Link", 2)->Index(), 2);
    // Without an index, the lookup gives the array's element 0.
    EXPECT_EQ(w->Control("Link")->Index(), 0);
    EXPECT_FALSE(w->Control("Link", 3));
    EXPECT_TRUE(w->ControlAs<PushButton>("Link", 1));
    // The control exists but is a PushButton, so asking for a Canvas gives an empty reference.
    EXPECT_FALSE(w->ControlAs<Canvas>("Link", 1));
}

TEST_F(WindowTest, WindowListIsFrontToBack)
{
    auto a = fw::New<BuildOrderWindow>();
    auto b = fw::New<BuildOrderWindow>();
    auto c = fw::New<BuildOrderWindow>();
    // These windows show themselves as they are built, and the newest goes in front, so the list
    // reads c, b, a.
    ASSERT_EQ(WindowCount(), 3);
    EXPECT_EQ(WindowAt(0).get(), c.get());
    EXPECT_EQ(WindowAt(2).get(), a.get());
    // Showing a window that is already open brings it to the front; the others keep their order,
    // giving a, c, b.
    a->Show();
    EXPECT_EQ(WindowAt(0).get(), a.get());
    EXPECT_EQ(WindowAt(1).get(), c.get());
    EXPECT_EQ(FrontWindow().get(), a.get());
    a->Close();
    EXPECT_EQ(WindowCount(), 2);
    EXPECT_EQ(WindowAt(0).get(), c.get());
    EXPECT_FALSE(WindowAt(2));
}

TEST_F(WindowTest, ControlsKeepTheirAnchorsOnResize)
{
    // name, rect, locks L T R B, container
    std::vector<LockWindow::Row> rows = {
        {"TopLeft", 10, 10, 50, 20, true, true, false, false, nullptr},
        {"Stretch", 10, 40, 380, 200, true, true, true, true, nullptr},
        {"RightBottom", 330, 270, 60, 20, false, false, true, true, nullptr},
        {"RightOnly", 300, 10, 80, 20, false, true, true, false, nullptr},
        {"Inner", 20, 60, 100, 30, true, true, true, false, "Stretch"},
    };
    auto w = fw::New<LockWindow>(rows);
    // Width and height are set separately, so the window is resized at least twice, which the
    // count of Event_Resized below relies on.
    w->Width = 500;    // +100
    w->Height = 350;   // +50
    // Locks on both sides stretch a control and a far-side lock alone moves it. Stretch grows from
    // 380 by 200 to 480 by 250, while RightBottom keeps its size and moves from 330, 270 to 430,
    // 320. Inner has no bottom lock, so its width goes from 100 to 200 and its height stays 30.
    struct Want {
        const char* name;
        int l, t, w, h;
    } wants[] = {
        {"TopLeft", 10, 10, 50, 20},    {"Stretch", 10, 40, 480, 250}, {"RightBottom", 430, 320, 60, 20},
        {"RightOnly", 400, 10, 80, 20}, {"Inner", 20, 60, 200, 30},   // follows its container's width
    };
    for (const auto& x : wants) {
        Ref<RectControl> c = w->Control(x.name);
        ASSERT_TRUE(c) << x.name;
        EXPECT_EQ(c->Left(), x.l) << x.name;
        EXPECT_EQ(c->Top(), x.t) << x.name;
        EXPECT_EQ(c->Width(), x.w) << x.name;
        EXPECT_EQ(c->Height(), x.h) << x.name;
        // The widget sits where the framework says (relative to its container).
        EXPECT_EQ(c->widget()->width(), x.w) << x.name;
    }
    EXPECT_EQ(w->Control("RightBottom")->widget()->x(), 430);
    // Left counts from the window, the widget's x from its container: 20 less Stretch's left of 10
    // gives 10.
    EXPECT_EQ(w->Control("Inner")->widget()->x(), 10);
    EXPECT_GE(w->resized, 2);

    // Moving a container moves what is in it.
    w->Control("Stretch")->Left = 30;
    // Stretch went from 10 to 30, so Inner's window position follows by the same 20, from 20 to
    // 40.
    EXPECT_EQ(w->Control("Inner")->Left(), 40);
}

TEST_F(WindowTest, SizeLimitsAndPlainTitle)
{
    auto w = fw::New<BuildOrderWindow>();
    w->MinWidth = 250;
    w->MaxHeight = 400;
    EXPECT_EQ(w->content()->minimumWidth(), 250);
    EXPECT_EQ(w->content()->maximumHeight(), 400);
    // Qt reads [*] in a window title as the place of its modified mark and leaves it out of an
    // unmodified window's title, so the text has to be prepared for it to show as typed.
    w->Title = "<b>x</b> [*]";
    EXPECT_EQ(w->Title(), "<b>x</b> [*]");
    // What the window system is given shows the title as typed.
    ASSERT_TRUE(w->host()->windowHandle());
    EXPECT_EQ(w->host()->windowHandle()->title(), QStringLiteral("<b>x</b> [*]"));
}

// A window placed by its content's top, then given a toolbar, keeps its bars on the screen.
TEST_F(WindowTest, BarsNeverStartAboveTheScreen)
{
    const int32_t screenTop = QGuiApplication::primaryScreen()->availableGeometry().top();
    EmptyWindow w(300, 200);
    // Top is the content's top, so this leaves 5 pixels above the content, too few for the toolbar
    // added below.
    w.Top = screenTop + 5;
    w.Show();
    EXPECT_GE(w.host()->geometry().top(), screenTop);
    auto* bar = new QToolBar(w.host());
    bar->addAction(QStringLiteral("Back"));
    w.ChangeBars([&] {
        w.host()->addToolBar(bar);
        bar->show();
    });
    // Guards the premise: a toolbar of 5 pixels or less would fit above the content, and nothing
    // would have to move.
    ASSERT_GT(bar->sizeHint().height(), 5);
    EXPECT_GE(w.host()->geometry().top(), screenTop);
    // The content has to give way: with a bar 30 high, Top moves from screenTop + 5 to at least
    // screenTop + 30.
    EXPECT_GE(w.Top(), screenTop + bar->sizeHint().height());
    EXPECT_EQ(w.content()->mapTo(w.host(), QPoint(0, 0)).y(), w.Top() - w.host()->geometry().top());
    w.Close();
}

TEST_F(WindowTest, CancelCloseKeepsTheWindowOpen)
{
    std::vector<std::string> log;
    auto w = fw::New<ClosingWindow>(&log);
    w->refuse = true;
    EXPECT_FALSE(w->Close());
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(WindowCount(), 1);
    w->refuse = false;
    EXPECT_TRUE(w->Close());
    EXPECT_FALSE(w->IsOpen());
    // The refused attempt leaves a question but no close; the second attempt asks again before it
    // closes.
    EXPECT_EQ(log, (std::vector<std::string>{"cancelclose", "cancelclose", "close"}));
    EXPECT_EQ(WindowCount(), 0);
}

TEST_F(WindowTest, QuitAsksEveryWindowBeforeClosingAny)
{
    std::vector<std::string> log;
    auto a = fw::New<ClosingWindow>(&log);
    auto b = fw::New<ClosingWindow>(&log);
    a->refuse = true;
    // One refusal calls off the whole quit. The window that would agree must stay open as well,
    // whichever of the two is asked first.
    app->Quit();
    EXPECT_FALSE(app->IsQuitting());
    EXPECT_TRUE(a->IsOpen());
    EXPECT_TRUE(b->IsOpen());
    EXPECT_EQ(std::count(log.begin(), log.end(), "close"), 0);
    a->refuse = false;
    // Cleared so that the count of two below covers the second quit alone, one question per
    // window.
    log.clear();
    app->Quit();
    EXPECT_TRUE(app->IsQuitting());
    EXPECT_FALSE(a->IsOpen());
    EXPECT_FALSE(b->IsOpen());
    EXPECT_EQ(std::count(log.begin(), log.end(), "cancelclose(quit)"), 2);
    EXPECT_EQ(app->log.back(), "app.close");
}

TEST_F(WindowTest, OpenWindowLivesWithoutAnOwnerUntilItCloses)
{
    std::weak_ptr<Window> weak;
    {
        auto w = fw::New<BuildOrderWindow>();
        weak = w.shared();
    }
    // The test's reference ended with the block, so what keeps the window alive now is the
    // framework, because it is open.
    ASSERT_FALSE(weak.expired());
    weak.lock()->Close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(weak.expired());
}

// Closed windows stay whole until the loop comes round (their closer may run inside them);
// ReleaseClosedWindows lets go of them at once.
TEST_F(WindowTest, ClosedWindowsAreReleasedWhenAskedWithoutALoopTurn)
{
    std::vector<std::weak_ptr<Window>> weak;
    for (int i = 0; i < 3; ++i) weak.push_back(fw::New<BuildOrderWindow>().shared());
    // The pointer from lock() ends with its statement, so it does not keep the closed window
    // alive.
    for (auto& w : weak) w.lock()->Close();
    for (auto& w : weak) EXPECT_FALSE(w.expired());
    fw::ReleaseClosedWindows();
    for (auto& w : weak) EXPECT_TRUE(w.expired());
    // A window closed afterwards still goes on the loop's next turn.
    std::weak_ptr<Window> later = fw::New<BuildOrderWindow>().shared();
    later.lock()->Close();
    EXPECT_FALSE(later.expired());
    QCoreApplication::processEvents();
    EXPECT_TRUE(later.expired());
}

// Qt tells the window coming to the front first, then the one going back, from a list it made
// before it began: a handler of the first that lets the other go (the release of closed windows
// running inside it, or its last holder letting it go) leaves its Qt window until Qt is done.
TEST_F(WindowTest, AWindowLetGoWhileAnActivationIsToldGoesOnceItIsTold)
{
    class Front : public EmptyWindow {
    public:
        using EmptyWindow::EmptyWindow;
        std::function<void()> activated;
        void Event_Activate() override
        {
            // The handler is taken out before it is called, so it runs once even if the window is
            // activated again.
            if (activated) std::exchange(activated, nullptr)();
        }
    };
    const struct {
        const char* name;
        bool heldElsewhere;   // closed and released before, another holder lets it go then
    } cases[] = {
        {"closed and released from the closed windows then", false},
        {"its last holder lets it go then", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fw::Ref<Window> holder = fw::New<EmptyWindow>(200, 100);
        std::weak_ptr<Window> back = holder.shared();
        holder->Show();
        // The back window must be the active one first, or bringing up the front window would have
        // nothing to deactivate.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return QApplication::activeWindow() == back.lock()->host(); }));
        // Watches the Qt window apart from the fw window, since the two are expected to end at
        // different times.
        QPointer<QMainWindow> backHost = holder->host();
        // In this case the framework has already let go, which leaves holder as the last owner
        // when the activation comes.
        if (c.heldElsewhere) {
            holder->Close();
            fw::ReleaseClosedWindows();
        }
        auto front = fw::New<Front>(200, 100);
        bool gone = false, hostKeptWhileTold = false;
        front->activated = [&] {
            if (!c.heldElsewhere) holder->Close();
            // The reference has to go before the release below, or it would keep the window alive
            // and gone would stay false.
            holder = nullptr;
            fw::ReleaseClosedWindows();
            gone = back.expired();
            hostKeptWhileTold = !backHost.isNull();
        };
        front->Show();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return QApplication::activeWindow() == front->host(); }));
        EXPECT_TRUE(gone);
        EXPECT_TRUE(hostKeptWhileTold);
        // The Qt window outlasts the handler but not for good: it goes in a later turn of the
        // loop.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return backHost.isNull(); }));
        front->Close();
        fw::ReleaseClosedWindows();
    }
}

// A quit closes the windows and ends the loop before the closed windows' release comes round:
// they are released once Run ends all the same.
TEST_F(WindowTest, WindowsClosedByTheQuitAreReleasedWhenRunEnds)
{
    std::weak_ptr<Window> weak;
    // Fires once Run has started its loop, so the window is made and the quit asked for from
    // inside that loop.
    QTimer::singleShot(0, [&] {
        weak = fw::New<BuildOrderWindow>().shared();
        app->Quit();
    });
    app->Run();
    EXPECT_TRUE(app->IsQuitting());
    EXPECT_TRUE(weak.expired());
}

TEST_F(WindowTest, ShowModalReturnsWhenTheWindowCloses)
{
    std::vector<std::string> log;
    auto w = fw::New<ClosingWindow>(&log);
    bool wasModal = false;
    // ShowModal does not return until the window closes, so the closing has to come from this
    // hook, which runs meanwhile.
    test::OnModal([&](Window& m) {
        wasModal = m.IsModal();
        m.Close();
    });
    w->ShowModal();
    // The hook refers to this test's locals, so it is taken away before they go.
    test::OnModal(nullptr);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(w->IsOpen());
}

TEST_F(WindowTest, DefaultAndCancelButtonsAnswerReturnAndEscape)
{
    auto w = fw::New<BuildOrderWindow>();
    int ok = 0, cancel = 0;
    auto okB = fw::New<PushButton>();
    okB->Default = true;
    okB->Action = [&] { ++ok; };
    auto cancelB = fw::New<PushButton>();
    cancelB->Cancel = true;
    cancelB->Action = [&] { ++cancel; };
    w->AddControl(okB);
    w->AddControl(cancelB);
    // Neither button is given the focus; Default and Cancel alone decide which one answers Return
    // (\r) and which Escape (\x1b).
    test::KeyPress(*w, std::string(1, '\r'));
    test::KeyPress(*w, std::string(1, '\x1b'));
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(cancel, 1);
}

namespace {
// Starts hidden, so that a test can choose how it is shown: by itself, within another window or as
// a sheet.
class FrameWindow : public Window {
public:
    explicit FrameWindow(int32_t frame) : frame_(frame) { Construct(); }

protected:
    void Layout() override
    {
        Frame = frame_;
        Width = 150;
        Height = 120;
        Visible = false;
    }

private:
    int32_t frame_;
};
}   // namespace

TEST_F(WindowTest, DrawersDockInTheirWindowAndCloseWithIt)
{
    auto browser = fw::New<FrameWindow>(Window::kFrameDocument);
    browser->Show();
    auto drawer = fw::New<FrameWindow>(Window::kFrameDrawer);
    drawer->ShowWithin(*browser, Window::kFacingBottom);
    EXPECT_EQ(drawer->DrawerParent(), browser.get());
    ASSERT_TRUE(drawer->content()->parentWidget());
    // A docked drawer has its content inside the browser's Qt window, so the top-level widget
    // above it is the browser's host.
    EXPECT_EQ(drawer->content()->window(), browser->host());
    // Drawers take no menu commands: the browser stays the front window.
    EXPECT_EQ(FrontWindow().get(), browser.get());
    browser->Close();
    EXPECT_FALSE(drawer->IsOpen());
}

TEST_F(WindowTest, SheetIsModalToItsParentOnly)
{
    auto parent = fw::New<FrameWindow>(Window::kFrameDocument);
    parent->Show();
    auto sheet = fw::New<FrameWindow>(Window::kFrameSheet);
    Qt::WindowModality seen = Qt::NonModal;
    QWidget* seenParent = nullptr;
    // Modality and parent are copied while the sheet is up, since it is closed by the time
    // ShowModalWithin returns.
    test::OnModal([&](Window& w) {
        seen = w.host()->windowModality();
        seenParent = w.host()->parentWidget();
        w.Close();
    });
    sheet->ShowModalWithin(*parent);
    test::OnModal(nullptr);
    EXPECT_EQ(seen, Qt::WindowModal);
    EXPECT_EQ(seenParent, parent->host());
    EXPECT_FALSE(sheet->IsOpen());
}

TEST_F(WindowTest, WindowShownWithinAnotherOutlivesIt)
{
    auto parent = fw::New<FrameWindow>(Window::kFrameDocument);
    parent->Show();
    auto palette = fw::New<FrameWindow>(Window::kFrameFloating);
    palette->ShowWithin(*parent);
    // Qt deletes a widget's children along with it, so this link must be undone before the
    // parent's Qt window goes, or the palette would lose its own.
    EXPECT_EQ(palette->host()->parentWidget(), parent->host());
    std::weak_ptr<Window> gone = parent.shared();
    parent->Close();
    parent.reset();
    QCoreApplication::processEvents();
    // The parent must really be gone here, or the palette's checks below would not show that it
    // outlives it.
    ASSERT_TRUE(gone.expired());
    // The palette and its Qt window are still whole.
    EXPECT_TRUE(palette->IsOpen());
    palette->Title = "still here";
    EXPECT_EQ(palette->host()->windowTitle(), QStringLiteral("still here"));
    EXPECT_TRUE(palette->Close());
}
