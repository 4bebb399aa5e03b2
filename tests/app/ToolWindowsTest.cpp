#include <gtest/gtest.h>

#include <QDockWidget>
#include <QMainWindow>

#include "app/ToolWindows.h"
#include "fileview/listers/cFileLister.h"
#include "support/GuiFixture.h"

namespace {

// A document window for the drawer to dock in.
class HostWindow : public fw::Window {
public:
    HostWindow() { Construct(); }

protected:
    void Layout() override
    {
        Frame = kFrameDocument;
        Width = 600;
        Height = 400;
    }
};

class ToolWindowsTest : public GuiTest {};

}  // namespace

// The filter column's opener makes a drawer docked at the right of the window it is given.
TEST_F(ToolWindowsTest, TheFilterDrawerOpenerDocksADrawerInTheGivenWindow)
{
    BrowserHost::Openers openers;
    InstallToolWindowOpeners(openers);
    ASSERT_TRUE(openers.filterDrawer);
    auto window = fw::New<HostWindow>();
    const fw::Ref<FilterColumn> column = openers.filterDrawer(*window);
    ASSERT_TRUE(column);
    ASSERT_TRUE(column->FilterFileLst());
    const auto docks = window->host()->findChildren<QDockWidget*>();
    ASSERT_EQ(docks.size(), 1);
    EXPECT_EQ(window->host()->dockWidgetArea(docks[0]), Qt::RightDockWidgetArea);
    column->Close();
    EXPECT_TRUE(window->host()->findChildren<QDockWidget*>().isEmpty());
}
