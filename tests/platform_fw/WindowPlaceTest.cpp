// Where a window first shows: the place its code gave it, or one the framework picks.

#include "support/GuiFixture.h"

#include <QCoreApplication>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <optional>
#include <utility>

#include "platform/fw/gui/Window.h"
#include "support/FakeScreen.h"

using namespace fw;

namespace {

// A window without a frame, 300 by 200, hidden until shown, and given no place by its Layout.
class PlainWindow : public Window {
public:
    PlainWindow() { Construct(); }

protected:
    void Layout() override
    {
        Frame = kFramePlain;
        Width = 300;
        Height = 200;
        Visible = false;
    }
};

class WindowPlaceTest : public GuiTest {};

}   // namespace

// A window given a place shows there, on any screen, even where a window not placed yet lies
// already (the main screen's top left corner); one given none is placed on the main screen.
TEST_F(WindowPlaceTest, AWindowShowsWhereItWasPut)
{
    const QRect main(0, 0, 1280, 800), second(1280, 0, 1024, 768);
    test::FakeScreen screens({{main, main}, {second, second}});
    struct Case {
        const char* name;
        std::optional<QPoint> put;
        QPoint shown;
    } cases[] = {
        {"the main screen's top left corner", QPoint(0, 0), QPoint(0, 0)},
        {"its right and bottom edges", QPoint(980, 600), QPoint(980, 600)},
        {"the second screen's top left corner", QPoint(1280, 0), QPoint(1280, 0)},
        {"its right and bottom edges", QPoint(1280 + 724, 568), QPoint(1280 + 724, 568)},
        {"no place: across the middle, a third down", std::nullopt, QPoint((1280 - 300) / 2, (800 - 200) / 3)},
    };
    auto xy = [](const QPoint& p) { return std::pair(p.x(), p.y()); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = fw::New<PlainWindow>();
        if (c.put) {
            w->Left = c.put->x();
            w->Top = c.put->y();
        }
        w->Show();
        QCoreApplication::processEvents();
        EXPECT_EQ(std::pair(w->Left(), w->Top()), xy(c.shown));
        EXPECT_EQ(xy(w->content()->mapToGlobal(QPoint(0, 0))), xy(c.shown));
        w->Close();
    }
}
