// Menu keys as the event loop hands them over: each key event built where the last one was
// (the stack of the dispatching code), and an unaccepted key offered to the parents of the
// widget that had it.

#include "support/GuiFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "platform/fw/gui/Menu.h"

using namespace fw;

namespace {

class MenuKeyDeliveryTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        auto bar = fw::New<MenuBar>();
        auto file = fw::New<MenuItem>("File");
        file->Name = "FileMenu";
        file->AutoEnable = false;
        bar->Append(file);
        // FileNew has a handler, so the enabling pass turns it on; FileOff has none.
        for (const auto& [name, shortcut] : {std::pair{"FileNew", "Cmd+N"}, std::pair{"FileOff", "Cmd+E"}}) {
            auto item = fw::New<MenuItem>();
            item->Name = name;
            item->AutoEnable = true;
            item->Text = name;
            item->KeyboardShortcut = shortcut;
            file->Append(item);
        }
        app->MenuBar = bar;
        app->AddMenuHandler("FileNew", [this] {
            ++runs;
            return true;
        });
        w = fw::New<EmptyWindow>(200, 100);
        // A child that takes no keys, so Qt offers them to the content widget next.
        child = new QWidget(w->content());
    }

    // Every press is built in the same storage; a release follows only when asked.
    void Press(QWidget* target, int key, Qt::KeyboardModifiers mods, quint64 time, bool release)
    {
        auto* press = new (slot_) QKeyEvent(QEvent::KeyPress, key, mods);
        press->setTimestamp(time);
        QApplication::sendEvent(target, press);
        press->~QKeyEvent();
        if (release) {
            QKeyEvent up(QEvent::KeyRelease, key, mods);
            QApplication::sendEvent(target, &up);
        }
    }
    int64_t EnablingPasses() const { return std::count(app->log.begin(), app->log.end(), "app.enable"); }

    Ref<EmptyWindow> w;
    QWidget* child = nullptr;
    int runs = 0;

private:
    alignas(QKeyEvent) unsigned char slot_[sizeof(QKeyEvent)];
};

}   // namespace

TEST_F(MenuKeyDeliveryTest, EachPressAtTheLastOnesAddressReachesItsMenuItem)
{
    struct Key {
        bool toChild;
        int key;
        Qt::KeyboardModifiers mods;
        quint64 time;
        bool release;
    };
    struct Case {
        const char* what;
        std::vector<Key> keys;
        int runs;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, none = Qt::NoModifier;
    const std::vector<Case> cases = {
        {"a plain key, then the menu key",
         {{false, Qt::Key_Return, none, 10, true}, {false, Qt::Key_N, ctrl, 20, true}},
         1},
        {"the same, no release between",
         {{false, Qt::Key_Return, none, 10, false}, {false, Qt::Key_N, ctrl, 20, false}},
         1},
        {"a key in a child, the menu key in its parent",
         {{true, Qt::Key_Return, none, 10, false}, {false, Qt::Key_N, ctrl, 20, false}},
         1},
        {"the menu key twice", {{false, Qt::Key_N, ctrl, 10, true}, {false, Qt::Key_N, ctrl, 20, true}}, 2},
        {"twice, the child's then the parent's, released",
         {{true, Qt::Key_N, ctrl, 0, true}, {false, Qt::Key_N, ctrl, 0, true}},
         2},
        {"twice, the child's then the parent's, at other times",
         {{true, Qt::Key_N, ctrl, 10, false}, {false, Qt::Key_N, ctrl, 20, false}},
         2},
    };
    for (const auto& c : cases) {
        runs = 0;
        for (const auto& k : c.keys) Press(k.toChild ? child : w->content(), k.key, k.mods, k.time, k.release);
        EXPECT_EQ(runs, c.runs) << c.what;
    }
}

TEST_F(MenuKeyDeliveryTest, AnUntakenKeyIsMatchedOnceOnItsWayUp)
{
    // Cmd+E's item is off: the child and then each parent are offered the key, and the
    // enabling pass runs once for it.
    app->log.clear();
    Press(child, Qt::Key_E, Qt::ControlModifier, 10, false);
    EXPECT_EQ(EnablingPasses(), 1);
    EXPECT_EQ(runs, 0);

    // The next press, built in the same place, is matched again.
    Press(child, Qt::Key_N, Qt::ControlModifier, 20, false);
    EXPECT_EQ(EnablingPasses(), 2);
    EXPECT_EQ(runs, 1);
}
