/*
 * Checks the window list that WindowManager keeps, and the window marks, proxy files and
 * attributes set through ProxyIcon and the carbon calls. Tests make ListedWindow objects, change
 * the list and compare Titles() with the expected order. The list and the Gestalt answers are
 * shared by the whole process, so the fixture closes the listed windows and resets both after each
 * test. A window that a test never lists, or takes off the list, is not closed by the fixture.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QMainWindow>

#include <string>
#include <vector>

#include "core/ProxyIcon.h"
#include "core/WindowManager.h"
#include "platform/carbon/FileManager.h"
#include "platform/carbon/Gestalt.h"
#include "platform/carbon/WindowServices.h"
#include "platform/fw/gui/Window.h"
#include "support/FileFixture.h"

namespace {

class ListedWindow : public fw::Window {
public:
    // title_ is set before the body runs, so it is ready when Layout() copies it into Title.
    explicit ListedWindow(const std::string& title, bool addSelf = false) : title_(title)
    {
        Construct();
        // The window enters the list before fw::New has handed its caller a reference.
        if (addSelf) WindowManager::AppendWindow(*this);   // as a browser window's constructor does
    }

protected:
    void Layout() override
    {
        Title = title_;
        Width = 200;
        Height = 100;
    }

private:
    std::string title_;
};

// The list as text, in list order. An entry whose window no longer exists reads as null and shows
// as "<nil>", so a test can tell a dead entry from a removed one.
std::vector<std::string> Titles()
{
    std::vector<std::string> out;
    for (const auto& w : WindowManager::WindowList()) out.push_back(w ? w->Title() : "<nil>");
    return out;
}

// Order matters in the teardown: the windows are closed while the list still names them, then the
// list is reset, and the event loop runs last because closed windows are released from there.
class WindowManagerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const auto& w : WindowManager::WindowList())
            if (w) w->Close();
        WindowManager::ResetForTesting();
        // Some tests take away the "wind" answer; the next test must find it again.
        carbon::ResetGestaltForTesting();
        QCoreApplication::processEvents();
    }
};

// A Carbon file specification, as the file system layer makes one.
fw::Ref<fw::MemoryBlock> SpecFor(const std::string& path)
{
    carbon::FSRef ref;
    // A path that cannot be resolved, such as one with no file behind it, gives a null block.
    if (carbon::FSPathMakeRef(path, &ref) != carbon::noErr) return nullptr;
    // The block is exactly one FSSpec long, and the call below writes the specification straight
    // into its bytes.
    auto block = fw::NewMemoryBlock(sizeof(carbon::FSSpec));
    carbon::FSGetCatalogInfo(&ref, carbon::kFSCatInfoNone, nullptr, nullptr,
                             reinterpret_cast<carbon::FSSpec*>(block->Data()), nullptr);
    return block;
}

}   // namespace

TEST_F(WindowManagerTest, ListKeepsOrderAndRemovalPicksTheRightEntry)
{
    auto a = fw::New<ListedWindow>("A");
    auto b = fw::New<ListedWindow>("B");
    auto c = fw::New<ListedWindow>("C");
    for (auto& w : {a, b, c}) WindowManager::AppendWindow(*w);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "B", "C"}));
    WindowManager::RemoveWindow(*b);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "C"}));
    b->Close();
    c->Hide();
    // With B gone C has moved up to index 1. Bringing it to the front also shows it, although it
    // was hidden.
    WindowManager::BringToFront(1);
    EXPECT_TRUE(c->Visible());
    // fw::WindowAt counts from the front, so index 0 is the frontmost window and not the first
    // entry of the WindowManager list.
    EXPECT_EQ(fw::WindowAt(0).get(), c.get());
    WindowManager::BringToFront(0);
    EXPECT_EQ(fw::WindowAt(0).get(), a.get());

    auto stranger = fw::New<ListedWindow>("S");
    WindowManager::RemoveWindow(*stranger);   // not listed: nothing changes
    EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "C"}));
    stranger->Close();
    // Two entries are left, so 2 is the first index past the end.
    EXPECT_THROW(WindowManager::BringToFront(2), fw::OutOfBoundsException);
    EXPECT_THROW(WindowManager::BringToFront(-1), fw::OutOfBoundsException);
}

TEST_F(WindowManagerTest, AWindowAddedTwiceAndRemovedOnceStaysOnce)
{
    auto a = fw::New<ListedWindow>("A");
    auto b = fw::New<ListedWindow>("B");
    WindowManager::AppendWindow(*a);
    WindowManager::AppendWindow(*b);
    WindowManager::AppendWindow(*a);
    // From A, B, A this leaves A, B; taking the earlier entry would leave B, A.
    WindowManager::RemoveWindow(*a);   // the later entry goes
    EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(WindowManagerTest, AWindowCanListItselfWhileBeingMade)
{
    auto w = fw::New<ListedWindow>("Self", true);
    // Fatal, because the next line reads entry 0.
    ASSERT_EQ(WindowManager::WindowList().Count(), 1);
    EXPECT_EQ(WindowManager::WindowList()[0].get(), w.get());
}

TEST_F(WindowManagerTest, EntriesOfWindowsThatAreGoneAreNil)
{
    {
        // The inner block ends the test's own reference. The list does not keep the window alive,
        // so once the event loop has run the entry has nothing to refer to.
        auto w = fw::New<ListedWindow>("Gone");
        WindowManager::AppendWindow(*w);
        EXPECT_EQ(Titles(), (std::vector<std::string>{"Gone"}));
        w->Close();   // closed without leaving the list
    }
    QCoreApplication::processEvents();   // the closed window is released
    auto again = fw::New<ListedWindow>("New");
    WindowManager::AppendWindow(*again);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"<nil>", "New"}));
    // Index 0 is still within the list, so unlike an index out of range it does not throw.
    WindowManager::BringToFront(0);   // nothing to bring: no effect, no failure
    EXPECT_EQ(Titles(), (std::vector<std::string>{"<nil>", "New"}));
}

TEST_F(WindowManagerTest, CollapseMinimisesTheWindow)
{
    auto w = fw::New<ListedWindow>("Min");
    w->Show();
    WindowManager::CollapseWindow(*w);
    EXPECT_TRUE(w->host()->windowState() & Qt::WindowMinimized);
    w->Close();
}

TEST_F(WindowManagerTest, ProxyStateMarksTheWindowModified)
{
    auto w = fw::New<ListedWindow>("Doc");
    // The flag means "unmodified": false sets the modified mark and true clears it.
    ProxyIcon::SetProxyState(*w, false);
    EXPECT_TRUE(carbon::IsWindowModified(w->Handle()));
    ProxyIcon::SetProxyState(*w, true);
    EXPECT_FALSE(carbon::IsWindowModified(w->Handle()));
    // With no answer for "wind" the call does nothing, so the mark stays cleared from the step
    // before.
    carbon::SetGestaltAnswerForTesting("wind", std::nullopt);
    ProxyIcon::SetProxyState(*w, false);
    EXPECT_FALSE(carbon::IsWindowModified(w->Handle()));
    w->Close();
}

TEST_F(WindowManagerTest, ProxyFromFileNamesTheFileInTheTitleBar)
{
    testfs::TempDir dir;
    // The space and angle brackets must come through unchanged in the proxy path and in the
    // window's file path.
    ASSERT_NO_FATAL_FAILURE(dir.File("Report <b>1.txt"));
    const std::string file = dir / "Report <b>1.txt";
    auto w = fw::New<ListedWindow>("Info");
    // Marks the window modified first, so that the check near the end shows that setting a proxy
    // clears the mark.
    ProxyIcon::SetProxyState(*w, false);

    int made = 0;
    carbon::SetGestaltAnswerForTesting("wind", std::nullopt);
    // The specification is passed as a function, so it is made only when needed; `made` counts how
    // often that happens.
    ProxyIcon::detail::ProxyFromSpec(*w, [&] {
        ++made;
        return SpecFor(file);
    });
    EXPECT_EQ(made, 0);   // without the Window Manager nothing is asked of the file system
    EXPECT_TRUE(w->host()->windowFilePath().isEmpty());
    EXPECT_EQ(w->Title(), "Info");

    carbon::ResetGestaltForTesting();
    ProxyIcon::detail::ProxyFromSpec(*w, [&] {
        ++made;
        return SpecFor(file);
    });
    EXPECT_EQ(made, 1);
    EXPECT_EQ(carbon::GetWindowProxyPath(w->Handle()), file);
    // Qt holds the path as a QString, so the file's bytes are decoded the way Qt decodes file
    // names before comparing.
    EXPECT_EQ(w->host()->windowFilePath(), QFile::decodeName(QByteArray::fromStdString(file)));
    EXPECT_FALSE(carbon::IsWindowModified(w->Handle()));
    // The proxy sets the file path but leaves the window's own title alone.
    EXPECT_EQ(w->Title(), "Info");
    w->Close();
}

TEST_F(WindowManagerTest, WindowAttributesAndUnknownWindows)
{
    auto w = fw::New<ListedWindow>("Attrs");
    ASSERT_TRUE(w->MinimizeButton());
    // The second argument names the attributes to set and the third those to clear.
    EXPECT_EQ(
        carbon::ChangeWindowAttributes(w->Handle(), carbon::kWindowNoAttributes, carbon::kWindowCollapseBoxAttribute),
        carbon::kNoErr);
    EXPECT_FALSE(w->MinimizeButton());
    EXPECT_TRUE(w->CloseButton());   // only the named attribute changes
    EXPECT_EQ(
        carbon::ChangeWindowAttributes(w->Handle(), carbon::kWindowCollapseBoxAttribute, carbon::kWindowNoAttributes),
        carbon::kNoErr);
    EXPECT_TRUE(w->MinimizeButton());
    // Setting and clearing the same attribute in one call is refused, and the window keeps its
    // close button.
    EXPECT_EQ(
        carbon::ChangeWindowAttributes(w->Handle(), carbon::kWindowCloseBoxAttribute, carbon::kWindowCloseBoxAttribute),
        carbon::kParamErr);
    EXPECT_TRUE(w->CloseButton());

    // A handle that belongs to no window here. Each call below must report it as invalid; the
    // rectangle is well formed, so the handle is the only thing wrong with the transition call.
    const carbon::WindowRef unknown = w->Handle() + 1;
    const carbon::Rect r{0, 0, 10, 10};
    EXPECT_EQ(carbon::ChangeWindowAttributes(unknown, 0, carbon::kWindowCloseBoxAttribute),
              carbon::errInvalidWindowRef);
    EXPECT_EQ(carbon::TransitionWindow(unknown, carbon::kWindowSlideTransitionEffect,
                                       carbon::kWindowResizeTransitionAction, &r),
              carbon::errInvalidWindowRef);
    EXPECT_EQ(carbon::CollapseWindow(unknown, true), carbon::errInvalidWindowRef);
    EXPECT_EQ(carbon::SetWindowModified(unknown, true), carbon::errInvalidWindowRef);
    w->Close();
}
