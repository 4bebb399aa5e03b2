// The desktop's keys for the menu bar, pressed as the window system delivers them (the shortcut
// map first, then the press): F10 opens the first menu, Alt and a title's underlined letter
// opens that title's menu.

#include "support/EventWait.h"
#include "support/GuiFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <QWindow>

#include <string>
#include <vector>

#include "platform/fw/controls/TextField.h"
#include "platform/fw/gui/Menu.h"

// Qt's own entry for a key the window system delivers: the shortcut map sees it before any widget.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

using namespace fw;

namespace {

class MenuBarKeysTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        bar = fw::New<MenuBar>();
        for (const char* title : {"File", "Edit", "Favorites", "Go"}) {
            auto menu = fw::New<MenuItem>(title);
            menu->Name = std::string(title) + "Menu";
            auto item = fw::New<MenuItem>(std::string("An item of ") + title);
            item->Name = std::string(title) + "Item";
            menu->Append(item);
            bar->Append(menu);
        }
        app->MenuBar = bar;
        w = fw::New<EmptyWindow>(300, 200);
        w->Show();
        w->host()->activateWindow();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return QApplication::activeWindow() == w->host(); }, 5000));
    }
    void TearDown() override
    {
        for (QWidget* popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
            popup->close();
        w->Close();
        w = nullptr;
        GuiTest::TearDown();
    }

    void Press(int key, Qt::KeyboardModifiers mods, const QString& text)
    {
        QWidget* target = w->host()->focusWidget() ? w->host()->focusWidget() : w->content();
        if (qt_sendShortcutOverrideEvent(w->host()->windowHandle(), 0, key, mods, text, false, 1)) return;
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(target, &release);
    }
    // The title whose menu is open, "" when none is.
    std::string OpenMenu() const
    {
        for (int32_t i = 0; i < bar->Count(); ++i) {
            QMenu* menu = bar->Item(i)->qmenu();
            if (menu && menu->isVisible()) return bar->Item(i)->Text();
        }
        return "";
    }

    // The titles as the window's menu bar shows them.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> shown;
        for (QAction* title : w->host()->menuBar()->actions()) shown.push_back(title->text().toStdString());
        return shown;
    }
    // Escape closes the open menu, and again leaves the menu bar for the control that had the focus.
    void ClosePopups()
    {
        auto escape = [](QWidget* to) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(to, &press);
        };
        for (QWidget* popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
            escape(popup);
        QWidget* bar = w->host()->menuBar();
        if (bar->hasFocus()) escape(bar);
        QCoreApplication::processEvents();
        // Without a window manager a closed pop-up leaves no window active.
        w->host()->activateWindow();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return QApplication::activeWindow() == w->host(); }, 5000));
    }

    Ref<MenuBar> bar;
    Ref<EmptyWindow> w;
};

}   // namespace

TEST_F(MenuBarKeysTest, F10OpensTheFirstMenu)
{
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        std::string opens;
    } cases[] = {
        {"F10", Qt::Key_F10, Qt::NoModifier, "", "File"},
        {"Shift+F10 is no menu key", Qt::Key_F10, Qt::ShiftModifier, "", ""},
        {"Ctrl+F10 is no menu key", Qt::Key_F10, Qt::ControlModifier, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Press(c.key, c.mods, c.text);
        EXPECT_EQ(OpenMenu(), c.opens);
        ClosePopups();
    }
}

// Each shown title underlines its first letter or digit that no shown title before it took,
// so no two titles answer the same key; a title without a free one underlines nothing, and a
// "&" in a title is a character.
TEST_F(MenuBarKeysTest, EachTitleUnderlinesALetterNoOtherTitleHas)
{
    struct Case {
        const char* what;
        std::vector<std::string> titles;   // "~" first: a hidden title
        std::vector<std::string> shown;
    } cases[] = {
        {"first letters", {"File", "Edit", "View"}, {"&File", "&Edit", "&View"}},
        {"a taken letter passes on", {"File", "Favorites", "Find", "Fix"}, {"&File", "F&avorites", "F&ind", "Fi&x"}},
        {"letters compare without case", {"Go", "go on"}, {"&Go", "g&o on"}},
        {"no free letter", {"Ab", "ba", "AB"}, {"&Ab", "&ba", "AB"}},
        {"digits count", {"1 2", "Help"}, {"&1 2", "&Help"}},
        {"an ampersand is shown", {"Tom & Jerry", "Tools"}, {"&Tom && Jerry", "T&ools"}},
        {"a hidden title takes no letter", {"~Fonts", "File"}, {"Fonts", "&File"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto made = fw::New<MenuBar>();
        for (const std::string& title : c.titles) {
            const bool hidden = title.front() == '~';
            auto menu = fw::New<MenuItem>(hidden ? title.substr(1) : title);
            menu->Append(fw::New<MenuItem>("An item"));
            menu->Visible = !hidden;
            made->Append(menu);
        }
        app->MenuBar = made;
        EXPECT_EQ(Shown(), c.shown);
    }
}

// A title's new text or visibility moves the letters of the titles after it.
TEST_F(MenuBarKeysTest, ATitlesChangeMovesTheLettersAfterIt)
{
    ASSERT_EQ(Shown(), (std::vector<std::string>{"&File", "&Edit", "F&avorites", "&Go"}));
    Ref<MenuItem> first = bar->Item(0);
    first->Text = "Gadgets";
    EXPECT_EQ(Shown(), (std::vector<std::string>{"&Gadgets", "&Edit", "&Favorites", "G&o"}));
    first->Visible = false;
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Gadgets", "&Edit", "&Favorites", "&Go"}));
}

// Alt and a title's letter opens its menu, and keeps it open while the menu runs its enabling
// pass, wherever the focus is; keys that are no title's letter open nothing.
TEST_F(MenuBarKeysTest, AltAndATitlesLetterOpensItsMenu)
{
    Ref<TextField> field = Put<TextField>(*w, 10, 10, 200, 22);
    struct Case {
        const char* what;
        bool inField;
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        std::string opens;
    } cases[] = {
        {"Alt+F", false, Qt::Key_F, Qt::AltModifier, "f", "File"},
        {"Alt+E", false, Qt::Key_E, Qt::AltModifier, "e", "Edit"},
        {"Alt+A", false, Qt::Key_A, Qt::AltModifier, "a", "Favorites"},
        {"Alt+G", false, Qt::Key_G, Qt::AltModifier, "g", "Go"},
        {"Alt+G in a text field", true, Qt::Key_G, Qt::AltModifier, "g", "Go"},
        {"Alt+Shift+E", false, Qt::Key_E, Qt::AltModifier | Qt::ShiftModifier, "E", ""},
        {"Alt+Q: no title's letter", false, Qt::Key_Q, Qt::AltModifier, "q", ""},
        {"G without Alt", false, Qt::Key_G, Qt::NoModifier, "g", ""},
        {"G without Alt in a text field", true, Qt::Key_G, Qt::NoModifier, "g", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.inField) field->SetFocus();
        else w->host()->setFocus();
        field->Text = "";
        Press(c.key, c.mods, c.text);
        EXPECT_EQ(OpenMenu(), c.opens);
        // The bar shows the open title as its current one.
        QAction* active = w->host()->menuBar()->activeAction();
        EXPECT_EQ(active ? active->text().remove(QLatin1Char('&')).toStdString() : "", c.opens);
        const bool typed = c.inField && c.mods == Qt::NoModifier;
        EXPECT_EQ(field->Text(), typed ? c.text.toStdString() : "");
        ClosePopups();
    }
}
