/*
 * Exercises a LinkText in a small window with simulated mouse input: its colour at rest, under the
 * mouse and while pressed, and which releases open its address. SetUp swaps the URL opener for one
 * that records into opened, so a test reads that list instead of starting a browser; TearDown puts
 * the old opener back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "controls/LinkText.h"
#include "platform/fw/gui/Cursor.h"
#include "platform/fw/gui/Application.h"
#include "support/TestHarness.h"

using namespace fw;
using controlstest::ControlsTest;

namespace {

// The label at (20, 30), 120 x 16, with the URLs it hands on recorded instead of opened.
class LinkTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        previous = SetURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        w = New<EmptyWindow>(300, 100);
        link = New<LinkText>();
        link->Left = 20;
        link->Top = 30;
        link->Width = 120;
        link->Height = 16;
        link->Text = "Technical support";
        link->Open = [this] {
            link->sURL = "https://example.com/support";
            openedLook = link->TextColor().Value();
        };
        // Adding the label runs its Open, so the handler has to be set before this; openedLook
        // then holds the colour the label already had when Open began.
        w->AddControl(link);
    }
    void TearDown() override
    {
        // The replacement captures this, so it must be gone before the test object is.
        SetURLOpener(previous);
        ControlsTest::TearDown();
    }
    uint32_t Colour() const { return link->TextColor().Value(); }

    URLOpener previous;
    std::vector<std::string> opened;
    Ref<EmptyWindow> w;
    Ref<LinkText> link;
    uint32_t openedLook = 0;
};

}   // namespace

TEST_F(LinkTest, OpensWithTheLinkLookBeforeTheWindowGivesItsAddress)
{
    EXPECT_EQ(openedLook, LinkText::kColorAtRest);
    EXPECT_TRUE(link->Underline());
    EXPECT_EQ(link->sURL, "https://example.com/support");
}

TEST_F(LinkTest, ColoursFollowTheMouse)
{
    link->MouseEnter();
    EXPECT_EQ(Colour(), LinkText::kColorOver);
    ASSERT_TRUE(link->MouseCursor());
    EXPECT_EQ(link->MouseCursor()->Name(), Cursors::FingerPointer()->Name());
    link->MouseExit();
    EXPECT_EQ(Colour(), LinkText::kColorAtRest);
    test::MouseDown(*w, 30, 35);
    EXPECT_EQ(Colour(), LinkText::kColorPressed);
    EXPECT_TRUE(opened.empty()) << "never on the press";
    test::MouseUp(*w, 30, 35);
    EXPECT_EQ(Colour(), LinkText::kColorOver);
}

// Release points in the label's own coordinates after a press inside it.
TEST_F(LinkTest, OpensOnlyOnAReleaseStrictlyInside)
{
    // The edges do not count: inside the 120 x 16 label x opens from 1 to 119 and y from 1 to 15,
    // so 0, 120 and 16 miss.
    const struct {
        int32_t x, y;
        bool opens;
    } releases[] = {
        {10, 8, true},   {119, 8, true},  {1, 1, true},   {0, 8, false},    {10, 0, false},
        {120, 8, false}, {10, 16, false}, {-5, 8, false}, {200, 40, false}, {119, 15, true},
    };
    for (const auto& r : releases) {
        opened.clear();
        test::MouseDown(*w, 30, 35);
        // Adds the label's origin (20, 30) to get window coordinates; {119, 15} becomes (139, 45).
        test::MouseDrag(*w, 20 + r.x, 30 + r.y);
        test::MouseUp(*w, 20 + r.x, 30 + r.y);
        EXPECT_EQ(opened.size(), r.opens ? 1u : 0u) << r.x << "," << r.y;
        if (r.opens && !opened.empty()) {
            EXPECT_EQ(opened[0], "https://example.com/support");
        }
        EXPECT_EQ(Colour(), LinkText::kColorOver) << "released: the over colour, inside or not";
    }
}
