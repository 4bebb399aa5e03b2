/*
 * Builds one window filled with controls, renders it together with a menu bar, and saves a PNG for
 * a person to inspect. The same window is then rendered to an image in memory, where a few pixels
 * are compared with the colours drawn on the canvas. Control positions are in content coordinates
 * while the image covers the whole host widget, so each pixel lookup maps from one to the other.
 * Moving or recolouring the canvas means changing the expected pixels too.
 */
#include "support/GuiFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QMainWindow>
#include <QPainter>

#include "platform/fw/controls/BevelButton.h"
#include "platform/fw/controls/Canvas.h"
#include "platform/fw/controls/CheckBox.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/controls/GroupBox.h"
#include "platform/fw/controls/ImageWell.h"
#include "platform/fw/controls/MoviePlayer.h"
#include "platform/fw/controls/PagePanel.h"
#include "platform/fw/controls/PopupMenu.h"
#include "platform/fw/controls/ProgressBar.h"
#include "platform/fw/controls/ProgressWheel.h"
#include "platform/fw/controls/PushButton.h"
#include "platform/fw/controls/ScrollBar.h"
#include "platform/fw/controls/Separator.h"
#include "platform/fw/controls/Slider.h"
#include "platform/fw/controls/StaticText.h"
#include "platform/fw/controls/TabPanel.h"
#include "support/TestHarness.h"
#include "platform/fw/controls/TextArea.h"
#include "platform/fw/controls/TextField.h"
#include "platform/fw/controls/UpDownArrows.h"

using namespace fw;

namespace {

// Creates a control, gives it name and frame, and adds it to the window, or to a container when
// one is passed. Left and top count from the window's content even inside a container: the group
// starts at 12, 192 and its check box at 24, 220. The page number goes into PanelIndex and matters
// for containers with several panels.
template <class T>
Ref<T> Make(Window& w, const char* name, int l, int t, int width, int height, RectControl* container = nullptr,
            int page = 0)
{
    auto c = fw::New<T>();
    c->Name = name;
    c->Left = l;
    c->Top = t;
    c->Width = width;
    c->Height = height;
    c->PanelIndex = page;
    w.AddControl(c, container);
    return c;
}

// A window with one of every control, for a person to look at.
class DemoWindow : public Window {
public:
    DemoWindow() { Construct(); }
    // Kept as a member because the test draws on it after the window is built.
    Ref<Canvas> canvas;

protected:
    void Layout() override
    {
        Title = "Every control <b>as typed</b>";
        Width = 640;
        Height = 460;
    }
    void CreateControls() override
    {
        auto label = Make<StaticText>(*this, "Label", 12, 12, 300, 20);
        // QLabel by default treats text that looks like markup as rich text, and Qt widgets often
        // take & as a shortcut marker. Here both should appear as typed.
        label->Text = "StaticText: a file named <b>x</b> & co";
        auto field = Make<TextField>(*this, "Field", 12, 38, 200, 22);
        field->CueText = "Search";
        auto field2 = Make<TextField>(*this, "Field2", 220, 38, 180, 22);
        field2->Text = "TextField with text";
        auto area = Make<TextArea>(*this, "Area", 12, 68, 200, 70);
        // The line break is a lone carriage return, which has to start a new line as well.
        area->Text = "TextArea line one\rline two";
        auto check = Make<CheckBox>(*this, "Check", 220, 68, 180, 20);
        check->Caption = "CheckBox";
        check->Value = true;
        auto push = Make<PushButton>(*this, "Push", 220, 94, 100, 26);
        push->Caption = "PushButton";
        push->Default = true;
        auto bevel = Make<BevelButton>(*this, "Bevel", 326, 94, 90, 26);
        bevel->Caption = "Bevel";
        auto pop = Make<PopupMenu>(*this, "Pop", 220, 126, 180, 24);
        pop->AddRows({"PopupMenu row 0", "Home Directory", "Other..."});
        // Rows count from 0, so this selects the first of the rows just added.
        pop->ListIndex = 0;
        auto slider = Make<Slider>(*this, "Slider", 12, 150, 200, 24);
        slider->Maximum = 100;
        slider->Value = 60;
        auto progress = Make<ProgressBar>(*this, "Progress", 220, 156, 180, 16);
        progress->Maximum = 100;
        progress->Value = 45;
        Make<ProgressWheel>(*this, "Wheel", 410, 156, 16, 16);
        Make<UpDownArrows>(*this, "Arrows", 432, 152, 13, 23);
        Make<Separator>(*this, "Sep", 12, 182, 600, 4);

        auto group = Make<GroupBox>(*this, "Group", 12, 192, 200, 90);
        group->Caption = "GroupBox";
        auto inner = Make<CheckBox>(*this, "Inner", 24, 220, 170, 20, group.get());
        inner->Caption = "Inside the group";
        auto inner2 = Make<StaticText>(*this, "Inner2", 24, 246, 170, 20, group.get());
        inner2->Text = "Label in the group";

        auto tabs = Make<TabPanel>(*this, "Tabs", 220, 192, 220, 90);
        // The panels are created before captions and children refer to them by index 0 and 1.
        tabs->PanelCount = 2;
        tabs->SetCaption(0, "First tab");
        tabs->SetCaption(1, "Second");
        auto onTab = Make<StaticText>(*this, "OnTab", 236, 230, 180, 20, tabs.get(), 0);
        onTab->Text = "On the first tab";

        auto pages = Make<PagePanel>(*this, "Pages", 450, 192, 170, 90);
        pages->PanelCount = 2;
        // Selects the second page before either child exists. The label with index 1 should then
        // show and the one with index 0 stay hidden, which the test checks by the name "Hidden".
        pages->Value = 1;
        auto onPage = Make<StaticText>(*this, "OnPage", 458, 200, 150, 20, pages.get(), 1);
        onPage->Text = "PagePanel page 1";
        auto hidden = Make<StaticText>(*this, "Hidden", 458, 230, 150, 20, pages.get(), 0);
        hidden->Text = "YOU SHOULD NOT SEE THIS";

        auto well = Make<ImageWell>(*this, "Well", 12, 290, 100, 100);
        auto pic = NewPicture(64, 64);
        {
            // The inner block releases this Graphics before the picture is handed to the image
            // well. The white square spans 24 to 39 in both directions, the middle of the 64 by 64
            // picture.
            Ref<Graphics> g = pic->Graphics();
            g->ForeColor = Color(30, 120, 200);
            g->FillOval(0, 0, 64, 64);
            g->ForeColor = Color(255, 255, 255);
            g->FillRect(24, 24, 16, 16);
        }
        well->Image = pic;

        canvas = Make<Canvas>(*this, "Canvas1", 120, 290, 200, 100);
        // The background is filled first, since it would cover the frame and the text if it came
        // later. The test reads back both the fill and the frame colour.
        canvas->Paint = [](Ref<Graphics> g) {
            g->ForeColor = Color(240, 240, 200);
            g->FillRect(0, 0, g->Width(), g->Height());
            g->ForeColor = Color(200, 0, 0);
            g->DrawRect(0, 0, g->Width(), g->Height());
            g->ForeColor = Color(0, 0, 0);
            g->TextSize = 12;
            g->DrawString("Canvas Paint", 8, 20);
        };
        auto movie = Make<MoviePlayer>(*this, "Movie", 330, 290, 120, 100);
        (void)movie;
        auto vbar = Make<ScrollBar>(*this, "VBar", 604, 12, 16, 170);
        vbar->Maximum = 100;
        vbar->Value = 30;
        auto hbar = Make<ScrollBar>(*this, "HBar", 12, 400, 438, 16);
        hbar->Maximum = 100;
        hbar->Value = 70;
    }
};

class GuiDemoTest : public GuiTest {};

}   // namespace

TEST_F(GuiDemoTest, RendersEveryControlToAPicture)
{
    auto bar = fw::New<MenuBar>();
    for (const char* t : {"File", "Edit", "View", "Help"}) {
        auto m = fw::New<MenuItem>(t);
        m->Name = std::string(t) + "Menu";
        m->Append(fw::New<MenuItem>("Item"));
        bar->Append(m);
    }
    // Set before the window is created; the test later expects the bar to take up space above that
    // window's content.
    app->MenuBar = bar;
    auto w = fw::New<DemoWindow>();
    // Drawing outside Paint shows in the picture too.
    Ref<Graphics> g = w->canvas->Graphics();
    g->ForeColor = Color(0, 140, 0);
    // In canvas coordinates the oval spans x 150 to 189 and y 40 to 79, so its centre is near 170,
    // 60.
    g->FillOval(150, 40, 40, 40);

    const std::string path = test::BuildFolderPNG("gui-demo");
    ASSERT_TRUE(test::SavePNG(*w, path)) << path;
    QImage img = test::Render(*w);
    // Reading pixels from a null image would give no usable colours, so the test ends here in that
    // case.
    ASSERT_FALSE(img.isNull());
    // The menu bar sits above the content.
    EXPECT_GT(w->content()->mapTo(w->host(), QPoint(0, 0)).y(), 0);
    // Only the width is compared with the layout, because the menu bar shares the height of the
    // image. It also shows that one image pixel stands for one layout unit, which the lookups
    // below rely on.
    EXPECT_EQ(img.width(), 640);
    // Takes content coordinates and shifts them to the host's, without which each lookup would be
    // too high by the offset of the content below the menu bar.
    auto at = [&](int x, int y) { return img.pixelColor(w->content()->mapTo(w->host(), QPoint(x, y))); };
    // The canvas starts at 120, 290, so the oval's centre is at 290, 350. Paint fills this spot as
    // well, so green here proves that the outside drawing is not lost under it.
    EXPECT_EQ(at(120 + 170, 290 + 60), QColor(0, 140, 0));       // the oval drawn outside Paint
    // Canvas point 100, 90 lies below the oval and the text and above the bottom frame line at 99,
    // so only the fill can show.
    EXPECT_EQ(at(120 + 100, 290 + 90), QColor(240, 240, 200));   // the canvas's Paint
    // Canvas column 0, halfway down, is the left line of the frame.
    EXPECT_EQ(at(120, 290 + 50), QColor(200, 0, 0));             // its frame
    // isVisibleTo tells whether the label would show if the content were shown, so the answer does
    // not depend on the window being on screen.
    EXPECT_FALSE(w->Control("Hidden")->widget()->isVisibleTo(w->content()));
}
