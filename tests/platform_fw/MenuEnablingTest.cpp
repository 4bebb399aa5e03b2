#include "support/GuiFixture.h"

#include <string>

#include "platform/fw/controls/Canvas.h"

using namespace fw;

namespace {

// A window whose canvas and the window itself bind what each test asks for.
class BindingWindow : public Window {
public:
    BindingWindow() { Construct(); }
    Ref<Canvas> canvas;

protected:
    void Layout() override
    {
        Width = 200;
        Height = 100;
    }
    void CreateControls() override
    {
        canvas = fw::New<Canvas>();
        canvas->Name = "Canvas1";
        canvas->AcceptFocus = true;
        canvas->Left = 10;
        canvas->Top = 10;
        canvas->Width = 50;
        canvas->Height = 50;
        AddControl(canvas);
    }
};

class MenuEnablingTest : public GuiTest {};

enum class Binder { Nobody, Focus, UnfocusedControl, Window, Application };

}  // namespace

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
        auto bar = fw::New<MenuBar>();
        auto tools = fw::New<MenuItem>("Tools");
        tools->Name = "ToolsMenu";
        bar->Append(tools);
        auto item = fw::New<MenuItem>("Item");
        item->Name = "ToolsItem";
        item->AutoEnable = c.autoEnable;
        tools->Append(item);
        auto quit = fw::New<QuitMenuItem>("Quit");
        quit->Name = "FileQuit";
        tools->Append(quit);
        app->MenuBar = bar;

        auto w = fw::New<BindingWindow>();
        auto handler = [] { return true; };
        switch (c.binder) {
        case Binder::Nobody: break;
        case Binder::Focus:
            w->canvas->AddMenuHandler(c.boundAs, handler);
            w->canvas->SetFocus();
            break;
        case Binder::UnfocusedControl: w->canvas->AddMenuHandler(c.boundAs, handler); break;
        case Binder::Window: w->AddMenuHandler(c.boundAs, handler); break;
        case Binder::Application: app->AddMenuHandler(c.boundAs, handler); break;
        }
        item->Enabled = !c.enabled;   // the pass sets it whatever it was
        RunMenuEnabling();
        EXPECT_EQ(item->Enabled(), c.enabled);
        EXPECT_TRUE(quit->Enabled());   // quits when nobody takes it, so never off
        w->Close();
    }
}

// The window's own enabling comes after auto-enabling, so a bound item it turns off stays off.
TEST_F(MenuEnablingTest, TheWindowsEnablingOverridesAutoEnable)
{
    class OffWindow : public BindingWindow {
    protected:
        void Event_EnableMenuItems() override { FindMenuItem("ToolsItem")->Enabled = false; }
    };
    auto bar = fw::New<MenuBar>();
    auto tools = fw::New<MenuItem>("Tools");
    tools->Name = "ToolsMenu";
    bar->Append(tools);
    auto item = fw::New<MenuItem>("Item");
    item->Name = "ToolsItem";
    tools->Append(item);
    app->MenuBar = bar;
    auto w = fw::New<OffWindow>();
    w->AddMenuHandler("ToolsItem", [] { return true; });
    RunMenuEnabling();
    EXPECT_FALSE(item->Enabled());
}
