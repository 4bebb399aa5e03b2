// The rename a slow second click on a name readies, in the program with its menus and tool
// windows, driven through the windows as the window system delivers input: it opens once the
// delay runs out with nothing done meanwhile, and whatever the user does elsewhere in the program
// before then (a menu key, the toolbar, a menu chosen with the mouse, a press in the window's
// bars or in another window, another window made active) cancels it, so the keys typed next
// never rename the file.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/QTest>

#include <unistd.h>

#include <functional>
#include <future>
#include <set>
#include <string>

#include "ShellFixture.h"
#include "app/ToolWindows.h"
#include "bars/PathField.h"
#include "bars/windowSplitter.h"
#include "browser/TrovexWND.h"
#include "controls/RenameCell.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/model/DragPic.h"
#include "fileview/model/FileColumns.h"
#include "info/GetInfoWND.h"
#include "platform/fw/controls/ScrollBar.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/Time.h"
#include "platform/fw/runtime/Timer.h"
#include "platform/fw/values/Text.h"
#include "strings/Localization.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/TestHarness.h"

namespace {

using apptest::OneBrowserWindowTest;
namespace ft = fw::test;
using apptest::Activate;
using Names = std::set<std::string>;

constexpr int32_t kDelay = 500;   // the slow-click delay the window gives the field
// Long enough that nothing a test does in between runs it out, however loaded the machine.
constexpr int32_t kHeldDelay = 3600 * 1000;

class SlowClickRenameTest : public OneBrowserWindowTest {
protected:
    void SetUp() override
    {
        OneBrowserWindowTest::SetUp();
        dir.Dir("home/work");
        ASSERT_NO_FATAL_FAILURE(StartWithOneWindow());
        // Get Info opens its own window.
        InstallToolWindowOpeners(realWindows.openers());
        ft::ChooseMenu("FileNewBrowser");
        second = fw::FrontWindow().As<TrovexWND>();
        ASSERT_TRUE(second && second != w);
        Activate(*second);
        ShowFolder(*second);
        // Ticks stand still but between clicks, which are then never a double click.
        fw::SetTicksForTesting([this] { return now_; });
    }
    void TearDown() override
    {
        fw::SetTicksForTesting(nullptr);
        CloseInfoWindows();
        second = nullptr;
        OneBrowserWindowTest::TearDown();
    }

    // Lists the work folder in the window's pane and waits until the pane shows every file in it.
    void ShowFolder(TrovexWND& win)
    {
        win.CanvFileList()->ListFolderContents(fw::FolderItem::FromPath(dir / "home/work"));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Rows(win) == OnDisk(); })) << "the pane lists the folder";
    }
    static Names Rows(TrovexWND& win)
    {
        Names rows;
        auto pane = win.CanvFileList();
        for (int32_t i = 0; i <= pane->ListCount(); ++i) rows.insert(pane->List(i));
        return rows;
    }
    Names OnDisk() const
    {
        Names names;
        for (const auto& [path, node] : testfs::Snap(dir / "home/work"))
            if (!path.empty()) names.insert(path);
        return names;
    }
    static int32_t Row(TrovexWND& win, const std::string& name)
    {
        auto pane = win.CanvFileList();
        for (int32_t i = 0; i <= pane->ListCount(); ++i)
            if (pane->List(i) == name) return i;
        return -1;
    }

    // Points of the window in its Qt window's coordinates, where the window system delivers them.
    static QPoint InWindow(fw::Window& win, int32_t x, int32_t y)
    {
        return win.content()->mapTo(win.host(), QPoint(x, y));
    }
    static QPoint OnName(TrovexWND& win, const std::string& name)
    {
        auto pane = win.CanvFileList();
        const auto item = pane->Item(Row(win, name));
        const cRect r = item->GetTextRect();
        return InWindow(win, pane->Left + item->x + r.Left + 3 - pane->ScrollPositionX,
                        pane->Top + item->y + r.Top + r.Height / 2 - pane->ScrollPositionY);
    }
    // The row past its name: the press chooses it and readies nothing.
    static QPoint OffName(TrovexWND& win, const std::string& name)
    {
        auto pane = win.CanvFileList();
        const auto item = pane->Item(Row(win, name));
        return InWindow(win, pane->Left + item->x + 150 - pane->ScrollPositionX,
                        pane->Top + item->y + item->Height / 2 - pane->ScrollPositionY);
    }
    // A spot of the pane below and beside every item.
    static QPoint EmptySpot(TrovexWND& win)
    {
        auto pane = win.CanvFileList();
        return InWindow(win, pane->Left + pane->Width - 40, pane->Top + pane->Height - 40);
    }
    static QPoint CentreOf(fw::Window& win, const fw::RectControl& c)
    {
        return InWindow(win, c.Left + c.Width / 2, c.Top + c.Height / 2);
    }
    void Click(fw::Window& win, QPoint at)
    {
        now_ += 10000;
        QTest::mouseClick(win.host()->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // One notch of the wheel, down, as the window system sends it to the widget under the pointer.
    static void Wheel(fw::Window& win, QPoint at)
    {
        QWidget* const target = win.host()->childAt(at);
        ASSERT_TRUE(target);
        const QPoint local = target->mapFrom(win.host(), at);
        QWheelEvent wheel(QPointF(local), QPointF(target->mapToGlobal(local)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    }
    static void Key(fw::Window& win, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(win.host()->windowHandle(), key, modifiers);
    }
    static void Type(fw::Window& win, const char* text)
    {
        for (const char* c = text; *c; ++c) QTest::keyClick(win.host()->windowHandle(), *c);
    }

    // A press on the widget at its centre, in the Qt window it lies in.
    void ClickWidget(QWidget& widget)
    {
        now_ += 10000;
        QWidget* top = widget.window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          widget.mapTo(top, widget.rect().center()));
    }
    QToolButton* ToolbarButton(fw::Window& win, const std::string& label)
    {
        for (QToolButton* b : win.host()->findChildren<QToolButton*>())
            if (b->text().toStdString() == label && b->isVisible()) return b;
        return nullptr;
    }
    // Opens the menu that holds the item with a click on its title in the window's menu bar,
    // then clicks the item.
    void ChooseWithTheMouse(fw::Window& win, const std::string& itemName)
    {
        const fw::Ref<fw::MenuItem> item = fw::FindMenuItem(itemName);
        ASSERT_TRUE(item);
        QAction* const action = item->qaction();
        QMenuBar* const bar = win.host()->menuBar();
        QAction* title = nullptr;
        for (QAction* t : bar->actions())
            if (t->menu() && t->menu()->actions().contains(action)) title = t;
        ASSERT_TRUE(title);
        now_ += 10000;
        QTest::mouseClick(win.host()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          bar->mapTo(win.host(), bar->actionGeometry(title).center()));
        QMenu* const menu = title->menu();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return menu->isVisible(); })) << "the menu opens";
        ASSERT_TRUE(action->isEnabled());
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
    }

    int InfoWindows() const
    {
        int n = 0;
        for (int32_t i = 0; i < fw::WindowCount(); ++i)
            if (auto info = fw::WindowAt(i).As<GetInfoWND>(); info && info->IsOpen()) ++n;
        return n;
    }
    static void CloseInfoWindows()
    {
        for (int32_t i = fw::WindowCount() - 1; i >= 0; --i)
            if (auto info = fw::WindowAt(i).As<GetInfoWND>(); info && info->IsOpen()) info->Close();
        QCoreApplication::processEvents();
    }

    // The delay runs out now if it still runs: its timer fires as it would have.
    void RunOutTheDelay()
    {
        const fw::Ref<fw::Timer> delay = w->EditCellTimer();
        if (delay->Mode() != fw::Timer::ModeOff) delay->Period = 1;
        ASSERT_TRUE(testsupport::WaitUntil([&] { return delay->Mode() == fw::Timer::ModeOff; }));
        QCoreApplication::processEvents();
        delay->Period = kDelay;
    }

    fw::Ref<TrovexWND> second;

private:
    int32_t now_ = 1000;
};

// A slow second click on a name, then within the delay each thing a user may do: only with
// nothing done does the field open, over the name with the whole name selected, and take the
// keys typed next. Otherwise the keys typed once the delay has run out and the window is
// active again, and a click elsewhere, leave the file as it was.
TEST_F(SlowClickRenameTest, OnlyASlowClickWithNothingAfterItOpensTheFieldThatTakesTheKeys)
{
    struct Case {
        const char* what;
        const char* file;
        int32_t view;
        bool chosenFirst;   // the item is chosen by a click before the slow one
        std::function<void()> within;
        bool opens;
        int infoWindows;   // Get Info windows open after it
    };
    const Case cases[] = {
        {"nothing after it", "idle.txt", FileColumns::kDetailsView, true, [] {}, true, 0},
        {"nothing after it, on an item not chosen in Icons", "icons.txt", FileColumns::kIconView, false, [] {}, true,
         0},
        {"Down in the pane", "down.txt", FileColumns::kDetailsView, true, [&] { Key(*w, Qt::Key_Down); }, false, 0},
        {"Ctrl+I", "ctrl-i.txt", FileColumns::kDetailsView, true, [&] { Key(*w, Qt::Key_I, Qt::ControlModifier); },
         false, 1},
        {"Ctrl+I in Icons", "icons-ctrl-i.txt", FileColumns::kIconView, false,
         [&] { Key(*w, Qt::Key_I, Qt::ControlModifier); }, false, 1},
        {"the toolbar's Get Info", "toolbar.txt", FileColumns::kDetailsView, true,
         [&] {
             QToolButton* info = ToolbarButton(*w, Localization::kFileGetInfo());
             ASSERT_TRUE(info);
             ClickWidget(*info);
         },
         false, 1},
        {"File > Get Info chosen with the mouse", "menu.txt", FileColumns::kDetailsView, true,
         [&] { ChooseWithTheMouse(*w, "FileGetInfo"); }, false, 1},
        {"Edit > Copy chosen with the mouse", "copy.txt", FileColumns::kDetailsView, true,
         [&] { ChooseWithTheMouse(*w, "EditCopy"); }, false, 0},
        {"a click in the path field", "path.txt", FileColumns::kDetailsView, true,
         [&] { Click(*w, CentreOf(*w, *w->PathField())); }, false, 0},
        {"a click on the splitter beside the tree", "splitter.txt", FileColumns::kDetailsView, true,
         [&] { Click(*w, CentreOf(*w, *w->RBar())); }, false, 0},
        {"the wheel over the pane", "wheel.txt", FileColumns::kDetailsView, true, [&] { Wheel(*w, EmptySpot(*w)); },
         false, 0},
        {"a click in a second window", "second.txt", FileColumns::kDetailsView, true,
         [&] { Click(*second, EmptySpot(*second)); }, false, 0},
        {"another window made active", "away.txt", FileColumns::kDetailsView, true, [&] { Activate(*second); }, false,
         0},
    };
    for (const Case& c : cases) dir.File(std::string("home/work/") + c.file, c.file);
    Activate(*w);
    ShowFolder(*w);
    const fw::Ref<EditableCell> field = w->EditableCell1();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Activate(*w);
        w->CanvFileList()->SetView(c.view);
        w->CanvFileList()->RemoveAllSelections();
        w->ScrollBar1()->Value = 0;   // the wheel may have scrolled the rows
        w->EditCellTimer()->Period = kHeldDelay;
        if (c.chosenFirst) Click(*w, OffName(*w, c.file));
        ASSERT_EQ(w->CanvFileList()->Selected(Row(*w, c.file)), c.chosenFirst);
        Click(*w, OnName(*w, c.file));
        ASSERT_EQ(w->EditCellTimer()->Mode(), fw::Timer::ModeSingle) << "the slow click readies the rename";
        ASSERT_FALSE(field->Visible());

        c.within();
        EXPECT_EQ(InfoWindows(), c.infoWindows);
        RunOutTheDelay();
        CloseInfoWindows();
        Activate(*w);
        EXPECT_EQ(field->Visible(), c.opens);
        if (c.opens && field->Visible()) {
            EXPECT_EQ(field->Text(), c.file);
            EXPECT_EQ(field->SelStart(), 0);
            EXPECT_EQ(field->SelLength(), static_cast<int32_t>(fw::Len(c.file)));
            EXPECT_TRUE(field->HasFocus());
        }

        const Names before = OnDisk();
        Type(*w, "QQ");
        Click(*w, EmptySpot(*w));
        EXPECT_FALSE(field->Visible());
        Names expected = before;
        if (c.opens) {
            expected.erase(c.file);
            expected.insert("QQ");
        }
        EXPECT_TRUE(testsupport::WaitUntil([&] { return OnDisk() == expected; }));
        EXPECT_EQ(OnDisk(), expected);
        // The next case starts from the same folder.
        if (dir.Exists("home/work/QQ")) {
            testfs::WriteFile(dir / ("home/work/" + std::string(c.file)), c.file);
            ASSERT_EQ(::unlink((dir / "home/work/QQ").c_str()), 0);
            ASSERT_TRUE(testsupport::WaitUntil([&] { return Rows(*w) == OnDisk(); }));
        }
    }
}

// The window waits on a worker (a disk that answers slowly) right after the slow click, holding
// the user's input back until the work is done; Ctrl+I pressed meanwhile is done all the same, so
// the delay running out during the wait opens no field, and Get Info opens once the wait ends.
TEST_F(SlowClickRenameTest, AKeyHeldBackWhileTheWindowWaitsCancelsTheRenameToo)
{
    dir.File("home/work/held.txt", "held");
    Activate(*w);
    ShowFolder(*w);
    const fw::Ref<EditableCell> field = w->EditableCell1();
    w->EditCellTimer()->Period = kHeldDelay;
    Click(*w, OffName(*w, "held.txt"));
    Click(*w, OnName(*w, "held.txt"));
    ASSERT_EQ(w->EditCellTimer()->Mode(), fw::Timer::ModeSingle);

    std::promise<void> workDone;
    QTimer duringTheWait;
    duringTheWait.setSingleShot(true);
    QObject::connect(&duringTheWait, &QTimer::timeout, [&] {
        // As the window system queues a key: it reaches the window while the wait holds input.
        QWidget* const focus = w->host()->focusWidget();
        QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_I, Qt::ControlModifier));
        QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, Qt::Key_I, Qt::ControlModifier));
        QTimer::singleShot(0, [&] {
            RunOutTheDelay();
            workDone.set_value();
        });
    });
    duringTheWait.start(0);
    fw::RunOnWorkerThread([done = workDone.get_future().share()] { done.wait(); });

    EXPECT_TRUE(testsupport::WaitUntil([&] { return InfoWindows() == 1; })) << "Ctrl+I is done after the wait";
    EXPECT_FALSE(field->Visible());
    CloseInfoWindows();
    Activate(*w);
    EXPECT_FALSE(field->Visible());
    Type(*w, "QQ");
    Click(*w, EmptySpot(*w));
    EXPECT_TRUE(dir.Exists("home/work/held.txt"));
    EXPECT_FALSE(dir.Exists("home/work/QQ"));
}

}   // namespace
