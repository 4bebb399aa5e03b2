// The mouse's back and forward buttons and the keyboard's Back and Forward keys in the real
// program: each goes back or forward in the window's history as Alt+Left and Alt+Right do, with
// the focus (or the pointer) on the pane, the tree, the path field or the search field.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "ShellFixture.h"
#include "bars/PathField.h"
#include "browser/TrovexWND.h"
#include "controls/NotifyingEditField.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Window.h"
#include "support/EventWait.h"
#include "support/ReadsDone.h"
#include "support/TestHarness.h"

namespace {

namespace ft = fw::test;

class BackForwardButtonsTest : public apptest::OneBrowserWindowTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        std::filesystem::create_directories(dir / "home/upper/lower");
        ASSERT_NO_FATAL_FAILURE(StartWithOneWindow());
    }

    static std::string CurrentPath(const TrovexWND& window)
    {
        const auto folder = FileCommands::ResolveAlias(window.CurrFolder);
        return folder ? folder->NativePath() : "<none>";
    }
    std::string Shown() const { return CurrentPath(*w); }
    // Waits until the window shows `path` and its pane and tree have read it.
    bool Showing(const std::string& path)
    {
        return testsupport::WaitUntil([&] { return Shown() == path && !w->CanvFileList()->ShowsBusyWheel(); }) &&
               testsupport::ReadsDone(*w->List1());
    }
};

// Where the focus is, and the control the mouse's buttons are pressed over.
struct Place {
    const char* name;
    std::function<fw::Ref<fw::RectControl>(TrovexWND& w)> control;
};
const Place kPlaces[] = {
    {"pane", [](TrovexWND& w) -> fw::Ref<fw::RectControl> { return w.CanvFileList(); }},
    {"tree", [](TrovexWND& w) -> fw::Ref<fw::RectControl> { return w.List1(); }},
    {"path field", [](TrovexWND& w) -> fw::Ref<fw::RectControl> { return w.PathField(); }},
    {"search field", [](TrovexWND& w) -> fw::Ref<fw::RectControl> { return w.EdiRoundField(); }},
};

// A way of stepping through the history.
struct Way {
    const char* name;
    std::function<void(TrovexWND&w, fw::RectControl&at)> back, forward;
};
void Press(TrovexWND& w, fw::RectControl& at, Qt::MouseButton button)
{
    ft::Click(w, at.Left + at.Width / 2, at.Top + at.Height / 2, button);
}
const Way kWays[] = {
    {"Alt+Left and Alt+Right", [](TrovexWND& w, fw::RectControl&) { ft::KeyPress(w, Qt::Key_Left, Qt::AltModifier); },
     [](TrovexWND& w, fw::RectControl&) { ft::KeyPress(w, Qt::Key_Right, Qt::AltModifier); }},
    {"the Back and Forward keys", [](TrovexWND& w, fw::RectControl&) { ft::KeyPress(w, Qt::Key_Back); },
     [](TrovexWND& w, fw::RectControl&) { ft::KeyPress(w, Qt::Key_Forward); }},
    {"the mouse's back and forward buttons", [](TrovexWND& w, fw::RectControl& at) { Press(w, at, Qt::BackButton); },
     [](TrovexWND& w, fw::RectControl& at) { Press(w, at, Qt::ForwardButton); }},
};

// Up with Alt+Up, back where it was, forward up again.
TEST_F(BackForwardButtonsTest, BackAndForwardFromEveryPlaceInTheWindow)
{
    const std::string lower = dir / "home/upper/lower", upper = dir / "home/upper";
    TypeIntoPathField(lower);
    ASSERT_TRUE(Showing(lower)) << Shown();
    for (const Way& way : kWays)
        for (const Place& place : kPlaces) {
            SCOPED_TRACE(std::string(way.name) + ", in the " + place.name);
            const fw::Ref<fw::RectControl> at = place.control(*w);
            ASSERT_TRUE(at);
            at->SetFocus();
            ft::KeyPress(*w, Qt::Key_Up, Qt::AltModifier);
            ASSERT_TRUE(Showing(upper)) << Shown();

            at->SetFocus();
            way.back(*w, *at);
            EXPECT_TRUE(Showing(lower)) << Shown();

            at->SetFocus();
            way.forward(*w, *at);
            EXPECT_TRUE(Showing(upper)) << Shown();

            // Back to the start for the next case.
            TypeIntoPathField(lower);
            ASSERT_TRUE(Showing(lower)) << Shown();
        }
}

// The back button pressed in a window behind the front one goes back in that window, and
// leaves the front one where it is; pressed in the front one, which has nowhere to go back to,
// it changes nothing.
TEST_F(BackForwardButtonsTest, BackButtonGoesBackInTheWindowItIsPressedIn)
{
    const std::string lower = dir / "home/upper/lower", upper = dir / "home/upper";
    TypeIntoPathField(lower);
    ASSERT_TRUE(Showing(lower)) << Shown();
    ft::KeyPress(*w, Qt::Key_Up, Qt::AltModifier);
    ASSERT_TRUE(Showing(upper)) << Shown();

    ft::ChooseMenu("FileNewBrowser");
    const auto front = fw::FrontWindow().As<TrovexWND>();
    ASSERT_TRUE(front && front != w);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !front->CanvFileList()->ShowsBusyWheel(); }));
    const std::string frontShows = CurrentPath(*front);
    ASSERT_NE(frontShows, "<none>");

    const auto frontPane = front->CanvFileList();
    Press(*front, *frontPane, Qt::BackButton);
    EXPECT_EQ(CurrentPath(*front), frontShows);
    EXPECT_EQ(Shown(), upper);

    const auto pane = w->CanvFileList();
    Press(*w, *pane, Qt::BackButton);
    EXPECT_TRUE(Showing(lower)) << Shown();
    EXPECT_EQ(CurrentPath(*front), frontShows);
    EXPECT_EQ(fw::FrontWindow().get(), front.get());
}

}   // namespace
