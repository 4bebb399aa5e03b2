#include "support/GuiFixture.h"

#include <string>

#include "platform/fw/controls/Canvas.h"

using namespace fw;

namespace {

class MenuEnablingTest : public GuiTest {
protected:
    // A bar with one Tools menu: ToolsItem and a quit item.
    void MakeBar(bool autoEnable)
    {
        auto bar = fw::New<MenuBar>();
        auto tools = fw::New<MenuItem>("Tools");
        tools->Name = "ToolsMenu";
        bar->Append(tools);
        item = fw::New<MenuItem>("Item");
        item->Name = "ToolsItem";
        item->AutoEnable = autoEnable;
        tools->Append(item);
        quit = fw::New<QuitMenuItem>("Quit");
        quit->Name = "FileQuit";
        tools->Append(quit);
        app->MenuBar = bar;
    }
    Ref<MenuItem> item;
    Ref<MenuItem> quit;
};

enum class Binder { Nobody, Focus, UnfocusedControl, Window, Application };

}   // namespace

// An auto-enabled item is enabled only while someone a command would reach binds its name
// (case ignored); an item without AutoEnable stays off whoever binds it.
TEST_F(MenuEnablingTest, AutoEnableNeedsAHandlerWhereTheCommandWouldGo)
{
    struct Case {
        const char* what;
        Binder binder;
        const char* boundAs;
        bool autoEnable;
        bool enabled;
    } cases[] = {
        {"bound nowhere", Binder::Nobody, "", true, false},
        {"the focused control", Binder::Focus, "ToolsItem", true, true},
        {"a control without the focus", Binder::UnfocusedControl, "ToolsItem", true, false},
        {"the front window", Binder::Window, "ToolsItem", true, true},
        {"the application", Binder::Application, "ToolsItem", true, true},
        {"the window, other case", Binder::Window, "toolsITEM", true, true},
        {"the focus, other case", Binder::Focus, "TOOLSITEM", true, true},
        {"the application, other case", Binder::Application, "toolsitem", true, true},
        {"a longer name", Binder::Window, "ToolsItem2", true, false},
        {"a shorter name", Binder::Window, "ToolsIte", true, false},
        {"bound but not auto-enabled", Binder::Window, "ToolsItem", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.reset();
        app = std::make_unique<TestApp>();
        MakeBar(c.autoEnable);
        auto w = fw::New<EmptyWindow>(200, 100);
        auto canvas = Put<Canvas>(*w, 10, 10, 50, 50);
        canvas->AcceptFocus = true;
        auto handler = [] { return true; };
        switch (c.binder) {
        case Binder::Nobody:
            break;
        case Binder::Focus:
            canvas->AddMenuHandler(c.boundAs, handler);
            canvas->SetFocus();
            break;
        case Binder::UnfocusedControl:
            canvas->AddMenuHandler(c.boundAs, handler);
            break;
        case Binder::Window:
            w->AddMenuHandler(c.boundAs, handler);
            break;
        case Binder::Application:
            app->AddMenuHandler(c.boundAs, handler);
            break;
        }
        item->Enabled = !c.enabled;   // the pass sets it whatever it was
        RunMenuEnabling();
        EXPECT_EQ(item->Enabled(), c.enabled);
        EXPECT_TRUE(quit->Enabled());   // quits when nobody takes it, so never off
        w->Close();
    }
}

// The enabling events come after auto-enabling, so a bound item they turn off stays off.
TEST_F(MenuEnablingTest, EnablingEventsOverrideAutoEnable)
{
    MakeBar(true);
    auto w = fw::New<EmptyWindow>(200, 100);
    w->AddMenuHandler("ToolsItem", [] { return true; });
    app->onEnable = [this] { item->Enabled = false; };
    RunMenuEnabling();
    EXPECT_FALSE(item->Enabled());
}
