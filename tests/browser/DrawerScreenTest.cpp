// The filter column and the banks drawer of a real browser window on a screen of 1280 by 800:
// the window with its drawer stays on the screen and gets back its own bounds when the drawer
// closes.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <QRect>

#include <memory>
#include <string>

#include "BrowserWorld.h"
#include "browser/BrowserHostImpl.h"
#include "support/RecordingHost.h"
#include "controls/NotifyingEditField.h"
#include "support/FakeScreen.h"
#include "support/TestHarness.h"
#include "tools/filters/FilterFolderDRW.h"
#include "tools/search/SearchTask.h"
#include "tools/stacks/StacksDRW.h"

namespace {

const QRect kWhole(0, 0, 1280, 800);
const QRect kArea(0, 28, 1280, 772);   // below a panel

// A search that finds nothing and is over at once.
class EmptySearch : public SearchTask {
public:
    void Run() override {}
    void Stop() override {}
};

class DrawerScreenTest : public BrowserWorld {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        host.openers().filterDrawer = [](fw::Window& window) { return FilterFolderDRW::OpenFor(window); };
        host.openers().stacksDrawer = [](fw::Window& window, bool show) { StacksDRW::ShowFor(window, show); };
        host.openers().searchTask = [] { return fw::Ref<SearchTask>(std::make_shared<EmptySearch>()); };
    }

    // A shown window whose content has these bounds, as far as the window system lets it.
    fw::Ref<TrovexWND> ShownWindow(const QRect& bounds)
    {
        auto w = fw::New<TrovexWND>(false);
        w->Left = bounds.x();
        w->Top = bounds.y();
        w->Width = bounds.width();
        w->Height = bounds.height();
        w->Show();
        QCoreApplication::processEvents();
        return w;
    }
    static QRect Bounds(const fw::Window& w) { return QRect(w.Left(), w.Top(), w.Width(), w.Height()); }
    static QRect Outer(const fw::Window& w) { return w.host()->frameGeometry(); }
    static bool BanksShownIn(const fw::Window& w)
    {
        const auto banks = StacksDRW::Open();
        return banks && banks->DrawerParent() == &w;
    }

    testsupport::RecordingOpeners<BrowserHostImpl> host;
    test::FakeScreen screen{kWhole, kArea};
};

}   // namespace

// The column opened by a search or by the View menu, and the banks drawer by the View menu, in a
// window as wide or as tall as the screen allows: the window and its drawer stay on the screen,
// and the window is as before once the drawer closes.
TEST_F(DrawerScreenTest, ADrawerStaysOnTheScreenAndTheWindowComesBackWhenItCloses)
{
    enum Way { Search, ColumnMenu, BanksMenu };
    struct Case {
        const char* what;
        QRect bounds;
        Way way;
    } cases[] = {
        {"a search in a window 1000 wide at the left edge", {1, 120, 1000, 560}, Search},
        {"the column in a window 1000 wide in the middle", {200, 120, 1000, 560}, ColumnMenu},
        {"the banks in a window as tall as the screen", {40, 130, 900, 640}, BanksMenu},
        {"the banks in a small window", {40, 150, 700, 400}, BanksMenu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = ShownWindow(c.bounds);
        const QRect before = Bounds(*w), outerBefore = Outer(*w);
        ASSERT_TRUE(kArea.contains(outerBefore));
        auto toggle = [&] {
            if (c.way == Search) {
                if (w->FilterWindowVisible) return w->RunMenuHandler("ViewShowFilterColumn", -1);
                w->EdiRoundField()->SetFocus();
                w->EdiRoundField()->Text = std::string("a");
                fw::test::KeyPress(*w, "\r");
                return true;
            }
            return w->RunMenuHandler(c.way == BanksMenu ? "ViewShowFolderBanks" : "ViewShowFilterColumn", -1);
        };
        toggle();
        QCoreApplication::processEvents();
        ASSERT_TRUE(c.way == BanksMenu ? BanksShownIn(*w) : w->FilterWindowVisible);
        EXPECT_TRUE(kArea.contains(Outer(*w))) << "on the screen with the drawer";
        EXPECT_GE(w->Width(), w->MinWidth());
        EXPECT_GE(w->Height(), w->MinHeight());
        EXPECT_EQ(Outer(*w).size().expandedTo(outerBefore.size()), Outer(*w).size()) << "no smaller for its drawer";

        toggle();
        QCoreApplication::processEvents();
        ASSERT_FALSE(c.way == BanksMenu ? BanksShownIn(*w) : w->FilterWindowVisible);
        EXPECT_EQ(Bounds(*w), before);
        EXPECT_EQ(Outer(*w), outerBefore);
        w->Close();
    }
}
