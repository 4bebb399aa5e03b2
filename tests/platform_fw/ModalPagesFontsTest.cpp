/*
 * Checks four behaviours of the framework's windows, page panels, fonts and popup menus, mostly
 * against the live Qt objects beneath them. Apart from the font test, each one builds an
 * EmptyWindow, drives framework objects through their properties and calls, then reads the outcome
 * back from Qt, from the object or from a log filled by its event handlers. Steps inside a test
 * build on each other: a second show or a repeated choice means something only because of the
 * state the step before it left.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QFont>
#include <QGuiApplication>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/fw/controls/PagePanel.h"
#include "platform/fw/controls/PopupMenu.h"
#include "platform/fw/controls/StaticText.h"
#include "platform/fw/gui/Graphics.h"
#include "support/GuiFixture.h"
#include "support/TestHarness.h"

namespace {

using fw::Ref;

class ModalPagesFontsTest : public GuiTest {};

TEST_F(ModalPagesFontsTest, AModalShowThatReturnsHoldsOtherWindowsUntilItCloses)
{
    auto other = fw::New<EmptyWindow>(100, 100);
    auto dialog = fw::New<EmptyWindow>(120, 80);
    dialog->ShowModalReturning();
    // Here, so the show returned; the window is up and modal over the whole application.
    EXPECT_TRUE(dialog->host()->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), dialog->host());
    dialog->ShowModalReturning();   // again: still one modal window, still shown
    EXPECT_EQ(QApplication::activeModalWidget(), dialog->host());
    dialog->Close();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    auto sheet = fw::New<EmptyWindow>(120, 80);
    // Passing an owner narrows the modality: the sheet's host becomes a Qt child of the other
    // window's host and blocks at window level, not application level.
    sheet->ShowModalReturning(other.get());
    EXPECT_EQ(sheet->host()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->host()->parentWidget(), other->host());
    EXPECT_TRUE(sheet->host()->isVisible());
}

TEST_F(ModalPagesFontsTest, TabPanelIndexCountsPagesFromOne)
{
    auto w = fw::New<EmptyWindow>(300, 200);
    auto panel = Put<fw::PagePanel>(*w, 0, 0, 300, 200);
    panel->PanelCount = 5;
    struct Case {
        int32_t tabPanelIndex, page;
    };
    std::vector<Ref<fw::StaticText>> labels;
    // The page is the index less one, so 3 gives page 2. An index of 0 also lands on page 0, not
    // -1, yet still reads back as 0.
    for (const Case c : {Case{1, 0}, Case{3, 2}, Case{4, 3}, Case{0, 0}}) {
        auto s = fw::New<fw::StaticText>();
        s->TabPanelIndex = c.tabPanelIndex;
        EXPECT_EQ(s->PanelIndex(), c.page) << c.tabPanelIndex;
        EXPECT_EQ(s->TabPanelIndex(), c.tabPanelIndex);
        w->AddControl(s, panel.get());
        labels.push_back(s);
    }
    // Value counts from zero, so 2 shows the label whose TabPanelIndex is 3, which is labels[1].
    panel->Value = 2;
    EXPECT_TRUE(labels[1]->widget()->isVisibleTo(w->host()));
    EXPECT_FALSE(labels[0]->widget()->isVisibleTo(w->host()));
    EXPECT_FALSE(labels[2]->widget()->isVisibleTo(w->host()));
}

TEST_F(ModalPagesFontsTest, FrameworkFontNamesAndTheFontList)
{
    const QFont app = QGuiApplication::font();
    const QFont system = fw::Graphics::MakeFont("System", 0, false, false, false);
    const QFont small = fw::Graphics::MakeFont("smallSystem", 0, false, false, false);
    const QFont geneva = fw::Graphics::MakeFont("Geneva", 10, false, false, false);
    EXPECT_EQ(system.family(), app.family());
    EXPECT_EQ(small.family(), app.family());
    // Size 0 leaves the size to the named font, so only the relation between the two is checked;
    // an explicit size, such as 14 below, wins.
    EXPECT_LT(small.pixelSize(), system.pixelSize());
    EXPECT_EQ(geneva.family(), app.family());
    EXPECT_EQ(geneva.pixelSize(), 10);
    EXPECT_EQ(fw::Graphics::MakeFont("smallSystem", 14, false, false, false).pixelSize(), 14);

    std::vector<std::string> first;
    for (int32_t i = 0; i < fw::FontCount(); ++i) first.push_back(fw::Font(i));
    std::vector<std::string> again;
    for (int32_t i = 0; i < fw::FontCount(); ++i) again.push_back(fw::Font(i));
    EXPECT_EQ(first, again);
    EXPECT_EQ(fw::Font(-1), "");
    EXPECT_EQ(fw::Font(fw::FontCount()), "");
}

TEST_F(ModalPagesFontsTest, APopupRaisesPressChoiceAndReleaseInThatOrderAndKeysRaiseOnlyChange)
{
    auto w = fw::New<EmptyWindow>(300, 100);
    auto menu = Put<fw::PopupMenu>(*w, 10, 10, 200, 22);
    menu->AddRows({"zero", "one", "two"});
    // Set before the handlers are attached, so it cannot reach the log. Starting at row 0 also
    // makes the later choice of row 2 a real change.
    menu->ListIndex = 0;
    std::vector<std::string> order;
    menu->MouseDown = [&](int32_t, int32_t) {
        order.push_back("down");
        // Returning false here does not cost the control its release: "up" still arrives once the
        // list has closed.
        return false;
    };
    menu->MouseUp = [&](int32_t, int32_t) { order.push_back("up"); };
    menu->Change = [&] { order.push_back("change " + std::to_string(menu->ListIndex())); };

    // The release reaches the control before the row is chosen.
    fw::test::Click(*w, 50, 20);
    EXPECT_EQ(order, std::vector<std::string>{"down"});
    ASSERT_TRUE(fw::test::ChooseInOpenPopup(*menu, 2));
    EXPECT_EQ(order, (std::vector<std::string>{"down", "change 2", "up"}));

    // The list closed without a choice: press and release, no change.
    order.clear();
    fw::test::Click(*w, 50, 20);
    ASSERT_TRUE(fw::test::ChooseInOpenPopup(*menu, 2));
    EXPECT_EQ(order, (std::vector<std::string>{"down", "up"}));

    order.clear();
    menu->SetFocus();
    // Row 2 is still current, so the key moves to row 1.
    fw::test::KeyPress(*w, Qt::Key_Up);
    EXPECT_EQ(order, std::vector<std::string>{"change 1"});
}

}   // namespace
