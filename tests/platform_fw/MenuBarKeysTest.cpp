// The desktop's key for the menu bar: F10 opens the first menu, pressed as the window system
// delivers it (the shortcut map first, then the press).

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
        QWidget* target = w->content();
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
        for (QWidget* popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
            popup->close();
        QCoreApplication::processEvents();
    }
}
