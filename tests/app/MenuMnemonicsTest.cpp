// The menu bar's underlined letters in the real program: Alt and a title's letter opens that
// title's menu in the window that has the focus, pressed through QTest as a user types it
// (the shortcut map first, then the press), while the other keys keep their commands.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QtTest/QTest>

#include <set>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/ToolWindows.h"
#include "bars/PathField.h"
#include "browser/TrovexWND.h"
#include "fileview/listers/cFileLister.h"
#include "fs/FileCommands.h"
#include "info/GetInfoWND.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "support/EventWait.h"
#include "support/TestHarness.h"

namespace {

using apptest::ShellTest;
namespace ft = fw::test;
using apptest::Activate;

// A title as the bar shows it, without its mnemonic mark.
std::string Plain(const QAction& title) { return title.text().remove(QLatin1Char('&')).toStdString(); }

class MenuMnemonicsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        dir.Dir("home/projects");
        for (const char* file : {"plan.txt", "old.txt"}) dir.File(std::string("home/projects/") + file, file);
        UseRealWindows();
        MakeApp();
        InstallToolWindowOpeners(realWindows.openers());
        Open();
        ASSERT_EQ(fw::WindowCount(), 1);
        w = fw::WindowAt(0).As<TrovexWND>();
        ASSERT_TRUE(w);
        Show(*w, dir / "home/projects");
    }
    void TearDown() override
    {
        CloseMenus();
        w = nullptr;
        ShellTest::TearDown();
    }

    // Shows a folder in the window's pane and waits until the pane lists it.
    void Show(TrovexWND& win, const std::string& path)
    {
        win.CanvFileList()->ListFolderContents(fw::FolderItem::FromPath(path));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Row(win, "old.txt") >= 0; }));
        win.CanvFileList()->RemoveAllSelections();
    }
    static int32_t Row(TrovexWND& win, const std::string& name)
    {
        auto pane = win.CanvFileList();
        for (int32_t i = 0; i <= pane->ListCount(); ++i)
            if (pane->List(i) == name) return i;
        return -1;
    }
    // The window active, its pane focused with nothing selected.
    void FocusPane(TrovexWND& win)
    {
        Activate(win);
        win.CanvFileList()->RemoveAllSelections();
        win.CanvFileList()->SetFocus();
        ASSERT_EQ(QApplication::focusWidget(), win.CanvFileList()->widget());
    }
    // A key pressed and released where the focus is.
    static void Type(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClick(focus, key, modifiers);
    }
    // The title of the window's bar whose menu is open, "" when none is.
    static std::string OpenTitle(fw::Window& win)
    {
        QAction* active = win.host()->menuBar()->activeAction();
        if (!active || !active->menu() || !active->menu()->isVisible()) return "";
        return Plain(*active);
    }
    // Escape closes the menu, and again hands the focus back from the bar.
    static void CloseMenus()
    {
        for (QWidget* popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
        if (auto* bar = qobject_cast<QMenuBar*>(QApplication::focusWidget())) QTest::keyClick(bar, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }

    fw::Ref<TrovexWND> w;
};

}   // namespace

// Every title underlines a letter of its own, and Alt and that letter, pressed in the file
// view, opens that title's menu and leaves it open.
TEST_F(MenuMnemonicsTest, AltAndEachTitlesLetterOpensItsMenuFromTheFileView)
{
    const struct {
        const char* title;
        Qt::Key letter;
    } titles[] = {
        {"File", Qt::Key_F},      {"Edit", Qt::Key_E},  {"View", Qt::Key_V},   {"Go", Qt::Key_G},
        {"Favorites", Qt::Key_A}, {"Tools", Qt::Key_T}, {"Window", Qt::Key_W}, {"Help", Qt::Key_H},
    };
    const QList<QAction*> shown = w->host()->menuBar()->actions();
    ASSERT_EQ(shown.size(), static_cast<qsizetype>(std::size(titles)));
    std::set<int> keys;
    for (size_t i = 0; i < std::size(titles); ++i) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(shown[static_cast<qsizetype>(i)]->text());
        EXPECT_EQ(Plain(*shown[static_cast<qsizetype>(i)]), titles[i].title);
        EXPECT_EQ(mnemonic, QKeySequence(QKeyCombination(Qt::AltModifier, titles[i].letter))) << titles[i].title;
        keys.insert(mnemonic.isEmpty() ? 0 : mnemonic[0].toCombined());
    }
    EXPECT_EQ(keys.size(), std::size(titles)) << "two titles share a letter";

    for (const auto& [title, letter] : titles) {
        SCOPED_TRACE(title);
        FocusPane(*w);
        Type(letter, Qt::AltModifier);
        EXPECT_EQ(OpenTitle(*w), title);
        CloseMenus();
    }
}

// Alt and a title's letter opens the menu in a text field, in a second browser window and in a
// tool window with a menu bar, each in its own bar; nothing is typed into the field.
TEST_F(MenuMnemonicsTest, AltAndALetterOpensTheMenuOfTheFocusedWindow)
{
    ft::ChooseMenu("FileNewBrowser");
    ASSERT_EQ(fw::WindowCount(), 2);
    fw::Ref<TrovexWND> second = fw::FrontWindow().As<TrovexWND>();
    ASSERT_TRUE(second && second != w);
    // The window system makes the new window active, as it would for a user, before the test
    // goes back to the first: activation is told later than a show, and one still on its way
    // would leave the first window active while the new one stands first.
    Activate(*second);
    Show(*second, dir / "home/projects");

    FocusPane(*w);
    w->CanvFileList()->Selected(Row(*w, "plan.txt"), true);
    ASSERT_TRUE(ft::MenuEnabled("FileGetInfo"));
    ft::ChooseMenu("FileGetInfo");
    fw::Ref<GetInfoWND> info;
    for (int32_t i = 0; i < fw::WindowCount() && !info; ++i) info = fw::WindowAt(i).As<GetInfoWND>();
    ASSERT_TRUE(info);
    ASSERT_TRUE(info->host()->menuWidget() && info->host()->menuWidget()->isVisibleTo(info->host()));

    const auto pathField = [&] {
        Activate(*w);
        w->PathField()->SetFocus();
        w->PathField()->Text = "";
    };
    const auto secondPane = [&] { FocusPane(*second); };
    const auto infoWindow = [&] { Activate(*info); };
    const struct {
        const char* where;
        std::function<void()> focus;
        fw::Window* win;
        Qt::Key letter;
        const char* opens;
    } cases[] = {
        {"path field", pathField, w.get(), Qt::Key_G, "Go"},
        {"second window's file view", secondPane, second.get(), Qt::Key_W, "Window"},
        {"first window again", [&] { FocusPane(*w); }, w.get(), Qt::Key_E, "Edit"},
        {"Get Info window", infoWindow, info.get(), Qt::Key_F, "File"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        c.focus();
        Type(c.letter, Qt::AltModifier);
        EXPECT_EQ(OpenTitle(*c.win), c.opens);
        for (fw::Window* other : {static_cast<fw::Window*>(w.get()), static_cast<fw::Window*>(second.get()),
                                  static_cast<fw::Window*>(info.get())})
            if (other != c.win) {
                EXPECT_EQ(OpenTitle(*other), "");
            }
        CloseMenus();
    }
    EXPECT_EQ(w->PathField()->Text(), "");
}

// Keys that are no title's letter do what they did: typing selects in the file view, Alt and an
// arrow goes back, Ctrl and a letter chooses its item; none opens a menu.
TEST_F(MenuMnemonicsTest, OtherKeysKeepTheirCommands)
{
    // A step back to take.
    for (const std::string& folder : {dir / "home", dir / "home/projects"}) {
        Activate(*w);
        w->PathField()->SetFocus();
        w->PathField()->Text = folder;
        ft::KeyPress(*w, std::string(1, fw::Keys::Return));
    }
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Row(*w, "old.txt") >= 0; }));
    fw::Ref<fw::MenuItem> back = fw::FindMenuItem("MGoBack"), all = fw::FindMenuItem("EditSelectAll");
    ASSERT_TRUE(back && all);
    std::vector<std::string> chosen;
    for (const auto& item : {back, all})
        item->Action = [&chosen, name = item->Name()] {
            chosen.push_back(name);
            return true;
        };
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* chooses;   // "" for none
        const char* selects;   // the row typing selects, "" for none
    } cases[] = {
        {"o types to select", Qt::Key_O, Qt::NoModifier, "", "old.txt"},
        {"Alt+Left goes back", Qt::Key_Left, Qt::AltModifier, "MGoBack", ""},
        {"Ctrl+A selects all", Qt::Key_A, Qt::ControlModifier, "EditSelectAll", ""},
        {"Alt+Q: no title's letter", Qt::Key_Q, Qt::AltModifier, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FocusPane(*w);
        chosen.clear();
        Type(c.key, c.modifiers);
        EXPECT_EQ(OpenTitle(*w), "");
        EXPECT_EQ(chosen, *c.chooses ? std::vector<std::string>{c.chooses} : std::vector<std::string>{});
        for (const char* name : {"plan.txt", "old.txt"})
            EXPECT_EQ(w->CanvFileList()->Selected(Row(*w, name)), std::string(c.selects) == name) << name;
        CloseMenus();
    }
    back->Action = nullptr;
    all->Action = nullptr;
}
