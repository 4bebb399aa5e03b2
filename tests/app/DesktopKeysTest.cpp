// The desktop's keys in the real program, pressed through the framework's key entry: each
// chooses its command, a text field keeps the plain keys it edits with, and Ctrl+W closes a
// tab before it closes a window.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "bars/PathField.h"
#include "bars/Tabs.h"
#include "browser/TrovexWND.h"
#include "controls/RenameCell.h"
#include "fileview/listers/cFileLister.h"
#include "fs/FileCommands.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Application.h"
#include "support/TestHarness.h"

namespace {

using apptest::ShellTest;
namespace ft = fw::test;

class DesktopKeysTest : public apptest::OneBrowserWindowTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        for (const char* folder : {"home/projects", "home/projects/notes"}) dir.Dir(folder);
        for (const char* file : {"plan.txt", "old.txt"}) dir.File(std::string("home/projects/") + file, file);
        StartWithOneWindow();
    }

    std::string Shown() const
    {
        auto folder = FileCommands::ResolveAlias(w->CurrFolder);
        return folder ? folder->NativePath() : "";
    }
    void WaitFor(const std::function<bool()>& done)
    {
        for (int i = 0; i < 300 && !done(); ++i) app->DoEvents(10);
    }
    // Shows a folder as the path field does, and waits until the pane lists it.
    void Go(const std::string& path)
    {
        auto field = w->PathField();
        field->SetFocus();
        field->Text = path;
        ft::KeyPress(*w, std::string(1, fw::Keys::Return));
        ASSERT_EQ(Shown(), path);
        WaitFor([&] { return w->CanvFileList()->ListCount() >= 0; });
    }
    // Selects the row of `name` in the pane, which then has the focus.
    void Select(const std::string& name)
    {
        auto pane = w->CanvFileList();
        WaitFor([&] {
            for (int32_t i = 0; i <= pane->ListCount(); ++i)
                if (pane->List(i) == name) return true;
            return false;
        });
        pane->SetFocus();
        for (int32_t i = 0; i <= pane->ListCount(); ++i) {
            if (pane->List(i) != name) continue;
            pane->ListIndex(i);
            pane->Selected(i, true);
            return;
        }
        FAIL() << name << " is not listed";
    }
};

}   // namespace

// With every command available (a step back and one forward to take, two tabs, a selected file
// in the focused pane), each key chooses its menu item, or the file view's rename.
TEST_F(DesktopKeysTest, EachKeyChoosesItsCommand)
{
    ft::ChooseMenu("FileNewTab");
    ASSERT_EQ(w->TabBar()->TabCount(), 2);
    Go(dir / "home/projects");
    Go(dir / "home/projects/notes");
    ft::ChooseMenu("MGoBack");
    ASSERT_EQ(Shown(), dir / "home/projects");

    const char* const items[] = {"FileMoveToTrash", "MGoBack",         "MGoForward",    "GoParentDirectory",
                                 "GoHome",          "GoRefreshList",   "WindowNextTab", "WindowPreviousTab",
                                 "FileCloseTab",    "FileCloseWindow", "FileMakeAlias"};
    std::vector<std::string> chosen;
    for (const char* name : items) {
        fw::Ref<fw::MenuItem> item = fw::FindMenuItem(name);
        ASSERT_TRUE(item) << name;
        item->Action = [&chosen, name] {
            chosen.push_back(name);
            return true;
        };
    }
    const auto ctrl = Qt::ControlModifier, alt = Qt::AltModifier, shift = Qt::ShiftModifier;
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* command;   // "rename": the name of the selected file opens for typing
    } cases[] = {
        {Qt::Key_Delete, Qt::NoModifier, "FileMoveToTrash"},
        {Qt::Key_F2, Qt::NoModifier, "rename"},
        {Qt::Key_Left, alt, "MGoBack"},
        {Qt::Key_Right, alt, "MGoForward"},
        {Qt::Key_Up, alt, "GoParentDirectory"},
        {Qt::Key_Home, alt, "GoHome"},
        {Qt::Key_F5, Qt::NoModifier, "GoRefreshList"},
        {Qt::Key_Tab, ctrl, "WindowNextTab"},
        {Qt::Key_PageDown, ctrl, "WindowNextTab"},
        {Qt::Key_Tab, ctrl | shift, "WindowPreviousTab"},
        {Qt::Key_Backtab, ctrl | shift, "WindowPreviousTab"},   // as X11 delivers Shift+Tab
        {Qt::Key_PageUp, ctrl, "WindowPreviousTab"},
        {Qt::Key_W, ctrl, "FileCloseTab"},
        {Qt::Key_W, ctrl | shift, "FileCloseWindow"},
        {Qt::Key_L, ctrl, "FileMakeAlias"},   // the menu's own shortcut stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " by " +
                     QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString());
        Select("plan.txt");
        chosen.clear();
        ft::KeyPress(*w, c.key, c.modifiers);
        if (std::string(c.command) == "rename") {
            EXPECT_TRUE(chosen.empty());
            EXPECT_TRUE(w->EditableCell1()->Visible()) << "no name opened for typing";
            EXPECT_TRUE(w->EditableCell1()->HasFocus());
            EXPECT_EQ(w->EditableCell1()->Text(), "plan.txt");
            ft::KeyPress(*w, std::string(1, fw::Keys::Return));   // the name unchanged
            EXPECT_FALSE(w->EditableCell1()->Visible());
        } else {
            EXPECT_EQ(chosen, std::vector<std::string>{c.command});
        }
    }
    for (const char* name : items) fw::FindMenuItem(name)->Action = nullptr;
}

// Delete moves the selected file to the Trash from the pane; in a text field it deletes the
// character after the insertion point and trashes nothing.
TEST_F(DesktopKeysTest, DeleteTrashesFromThePaneAndEditsTextInAField)
{
    Go(dir / "home/projects");

    struct Case {
        const char* name;
        bool inPathField;   // else the rename cell of plan.txt
    } fields[] = {{"path field", true}, {"rename cell", false}};
    for (const Case& c : fields) {
        SCOPED_TRACE(c.name);
        Select("plan.txt");
        fw::Ref<fw::TextEdit> field;
        if (c.inPathField) {
            field = w->PathField();
        } else {
            ft::KeyPress(*w, Qt::Key_F2);
            field = w->EditableCell1();
            ASSERT_TRUE(field->Visible());
        }
        field->SetFocus();
        field->Text = "abc";
        field->SelStart = 1;
        field->SelLength = 0;
        ft::KeyPress(*w, std::string(1, fw::Keys::Delete));
        EXPECT_EQ(field->Text(), "ac");
        EXPECT_TRUE(testfs::Exists(dir / "home/projects/plan.txt"));
        if (!c.inPathField) {
            field->Text = "plan.txt";
            ft::KeyPress(*w, std::string(1, fw::Keys::Return));
        }
    }

    Select("old.txt");
    ft::KeyPress(*w, std::string(1, fw::Keys::Delete));
    EXPECT_FALSE(testfs::Exists(dir / "home/projects/old.txt"));
    EXPECT_EQ(testfs::ReadFile(dir / "data/Trash/files/old.txt"), "old.txt");
    EXPECT_TRUE(testfs::Exists(dir / "home/projects/plan.txt"));
}

// Ctrl+W closes the active tab while there are two or more, then the window; Ctrl+Shift+W
// closes the window whatever its tabs.
TEST_F(DesktopKeysTest, CtrlWClosesATabThenTheWindow)
{
    struct Case {
        const char* name;
        int tabs;
        Qt::KeyboardModifiers modifiers;
        int tabsAfter;   // 0: the window is gone
    } cases[] = {
        {"three tabs: one goes", 3, Qt::ControlModifier, 2},
        {"two tabs: one goes", 2, Qt::ControlModifier, 1},
        {"one tab: the window goes", 1, Qt::ControlModifier, 0},
        {"Ctrl+Shift+W with two tabs: the window goes", 2, Qt::ControlModifier | Qt::ShiftModifier, 0},
    };
    // A window that stays, so no case closes the last one.
    const fw::Ref<TrovexWND> keeper = w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ft::ChooseMenu("FileNewBrowser");
        ASSERT_EQ(fw::WindowCount(), 2);
        w = fw::FrontWindow().As<TrovexWND>();
        ASSERT_TRUE(w && w != keeper);
        for (int i = 0; i < c.tabs && w->TabBar()->TabCount() < c.tabs; ++i) ft::ChooseMenu("FileNewTab");
        ASSERT_EQ(w->TabBar()->TabCount(), c.tabs);
        w->CanvFileList()->SetFocus();
        ft::KeyPress(*w, Qt::Key_W, c.modifiers);
        QCoreApplication::processEvents();
        if (c.tabsAfter == 0) {
            EXPECT_EQ(fw::WindowCount(), 1);
            EXPECT_EQ(fw::WindowAt(0).get(), keeper.get());
        } else {
            ASSERT_EQ(fw::WindowCount(), 2);
            EXPECT_EQ(w->TabBar()->TabCount(), c.tabsAfter);
            w->Close();
        }
        w = nullptr;
        QCoreApplication::processEvents();
    }
}
