#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <string>
#include <vector>

#include "TabBarWindow.h"
#include "bars/BarArtwork.h"
#include "bars/ToolbarButton.h"
#include "support/TestHarness.h"

using fw::Ref;

namespace {

// The tab bar above a row of toolbar buttons and the snap-back button in its three looks,
// for a person to look at.
class DemoWindow : public TabBarWindow {
public:
    DemoWindow() : TabBarWindow(640) {}
    std::vector<Ref<ToolbarButton>> Buttons;

    void AddButtons()
    {
        const char* kinds[] = {"Go Back", "Go Forward", "Go Up", "Home", "Reload", "Separator",
                               "Delete",  "Get Info",   "Cut",   "Copy", "Paste",  "Preferences"};
        int32_t x = 4;
        for (const char* kind : kinds) {
            auto b = fw::New<ToolbarButton>();
            b->Left = x;
            b->Top = 30;
            b->Width = std::string(kind) == "Separator" ? 12 : 42;
            b->Height = 41;
            b->HelpTag = kind;
            x += b->Width() + 2;
            AddControl(b);
            Buttons.push_back(b);
        }
        for (int32_t look = 0; look < 3; ++look) {
            auto b = fw::New<ToolbarButton>();
            b->Left = 4 + look * 46;
            b->Top = 76;
            b->Width = 42;
            b->Height = 18;
            // The button's own event: a pointer, not a reference that would keep it alive.
            b->Open = [self = b.get()] {
                self->icon = BarArtwork::GetPicture(176);
                self->mask = BarArtwork::GetPicture(177);
            };
            AddControl(b);
            Buttons.push_back(b);
        }
    }
};

}   // namespace

TEST(TabBarDemo, FiveTabsOneHiddenWithBadgesHoverAndButtons)
{
    auto win = fw::New<DemoWindow>();
    win->AddTabs(5);
    win->TabBar->GetTab(2)->Label = "A folder with a rather long name";
    win->TabBar->GetTab(3)->Label = "Fish & Chips";
    win->TabBar->RedrawTab(win->TabBar->GetTab(3));
    win->TabBar->SelectTab(win->TabBar->GetTab(2), true, true);
    win->AddButtons();
    fw::test::MouseMove(*win, 200, 10);   // hover over the second tab
    ASSERT_EQ(win->TabBar->VisibleTabCount(), 4);
    ASSERT_TRUE(win->TabBar->GetTab(1)->Rollover);

    for (auto& b : win->Buttons) b->PaintNow();
    const size_t snap = win->Buttons.size() - 3;
    win->Buttons[snap + 1]->state = ToolbarButton::kStateDown;
    win->Buttons[snap + 1]->PaintNow();
    win->Buttons[snap + 2]->enable(false);
    win->TabBar->PaintNow();

    const std::string path = QCoreApplication::applicationDirPath().toStdString() + "/../bars_demo.png";
    ASSERT_TRUE(fw::test::SavePNG(*win, path));
    const QImage shot = fw::test::Render(*win);
    // The overflow arrow is drawn in its strip, and nothing of a fifth tab is.
    bool arrowInk = false;
    for (int x = 625; x < 640; ++x)
        for (int y = 4; y < 20; ++y) arrowInk |= qGray(shot.pixel(x, y)) < 110;
    EXPECT_TRUE(arrowInk);
    // The three snap-back looks differ on the icon's arrow (icon at 5, 5 in each button).
    const QRgb looks[3] = {shot.pixel(4 + 21, 76 + 12), shot.pixel(50 + 21, 76 + 12), shot.pixel(96 + 21, 76 + 12)};
    EXPECT_NE(looks[0], looks[1]);
    EXPECT_NE(looks[0], looks[2]);
    EXPECT_NE(looks[1], looks[2]);
    win->Close();
}
