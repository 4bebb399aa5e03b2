/*
 * Checks a button that holds a colour, shows it as a framed swatch and lets the user change it in
 * a colour picker. Colours go in directly or as text, and the swatch and the button's face are
 * read back pixel by pixel. The picker is replaced by a scripted answer, and action, picker and
 * change events go into one log, so their order is checked too. Only a different colour confirmed
 * in the picker raises ColorChanged.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "ControlsFixture.h"
#include "controls/SelectColorBevel.h"
#include "platform/fw/gui/Dialogs.h"
#include "support/FileFixture.h"
#include "support/ScopedEnv.h"

using namespace fw;
using controlstest::ControlsTest;
using Log = std::vector<std::string>;

namespace {

class ColorWellTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        w = New<EmptyWindow>(200, 100);
        well = Put<SelectColorBevel>(*w, 10, 10, 40, 30);
        well->Action = [this] { log.push_back("action"); };
        // Reads the colour back inside the handler, so the log also proves that the new colour is
        // already stored when the event is raised.
        well->ColorChanged = [this] { log.push_back("changed " + well->GetColorAsString()); };
    }
    void TearDown() override
    {
        // The scripted answer captures this fixture, so it is removed before the fixture goes
        // away.
        SetDialogAnswererForTesting(nullptr);
        ControlsTest::TearDown();
    }
    // The picker answers with `c` (accepted) or is cancelled.
    void Picker(bool accept, Color c = Color())
    {
        // accept and c are captured by value because the answer is given later, after Picker has
        // returned. The logged number is the colour the picker was asked to open with.
        SetDialogAnswererForTesting([this, accept, c](const DialogRequest& r) {
            log.push_back("picker " + std::to_string(r.color.Value()));
            DialogAnswer a;
            a.accepted = accept;
            a.color = c;
            return a;
        });
    }
    static uint32_t At(const Ref<Picture>& p, int32_t x, int32_t y) { return p->RGBSurface().Pixel(x, y).Value(); }

    Ref<EmptyWindow> w;
    Ref<SelectColorBevel> well;
    Log log;
};

}   // namespace

TEST_F(ColorWellTest, ColourReadsAndWritesAsText)
{
    // 0x0A0B0C is here for its leading zeros: each part must be written with two digits.
    const struct {
        uint32_t colour;
        const char* text;
    } cases[] = {{0x000000, "&h000000"}, {0x0A0B0C, "&h0A0B0C"}, {0x336699, "&h336699"}, {0xFFFFFF, "&hFFFFFF"}};
    for (const auto& c : cases) {
        well->SetColor(Color::FromValue(c.colour));
        EXPECT_EQ(well->GetColorAsString(), c.text);
        EXPECT_EQ(well->GetHTMLColor(), c.text);
        // An unrelated grey is set first, so the reading below cannot succeed with the colour left
        // over from above.
        well->SetColor(Color::FromValue(0x777777));
        well->SetColorFromString(c.text);
        EXPECT_EQ(well->GetColor().Value(), c.colour) << c.text;
    }
}

TEST_F(ColorWellTest, TextIsReadFromFixedBytePositions)
{
    // The first two characters are skipped whatever they are, then three pairs are read and
    // anything further is ignored. A missing pair counts as 0, and a pair is read up to its first
    // invalid digit: "&h33669" ends in a lone 9 and gives 09, "3Z" gives 03, and "ZZ" gives 00.
    const struct {
        std::string text;
        uint32_t colour;
    } cases[] = {
        {"&h336699", 0x336699}, {"&h0a0b0c", 0x0A0B0C}, {"xx336699", 0x336699}, {"&h336699FF", 0x336699},
        {"&h3366", 0x336600},   {"&h33669", 0x336609},  {"&h", 0x000000},       {"", 0x000000},
        {"&hZZ6699", 0x006699}, {"&h3Z6699", 0x036699},
    };
    for (const auto& c : cases) {
        well->SetColor(Color::FromValue(0x777777));
        well->SetColorFromString(c.text);
        EXPECT_EQ(well->GetColor().Value(), c.colour) << c.text;
    }
}

// The swatch is 12 pixels smaller than the button; two frames in darker shades round the colour.
TEST_F(ColorWellTest, SwatchFramesAreTheColourDarkened)
{
    // The outer frame is 80 percent of each part and the inner one 90 percent, both rounded down.
    // For 0x33, which is 51, that is 40.8 to 40 (0x28) and 45.9 to 45 (0x2D). Black cannot get
    // darker, so its frames are black too.
    const struct {
        uint32_t colour, outer, inner;
    } cases[] = {{0xFFFFFF, 0xCCCCCC, 0xE5E5E5}, {0x336699, 0x28517A, 0x2D5B89}, {0x000000, 0x000000, 0x000000}};
    for (const auto& c : cases) {
        well->SetColor(Color::FromValue(c.colour));
        Ref<Picture> swatch = well->Swatch();
        ASSERT_TRUE(swatch);
        ASSERT_EQ(swatch->Width(), 28);
        ASSERT_EQ(swatch->Height(), 18);
        EXPECT_EQ(At(swatch, 0, 0), c.outer);
        EXPECT_EQ(At(swatch, 27, 17), c.outer);
        EXPECT_EQ(At(swatch, 1, 1), c.inner);
        EXPECT_EQ(At(swatch, 26, 16), c.inner);
        EXPECT_EQ(At(swatch, 2, 2), c.colour);
        EXPECT_EQ(At(swatch, 14, 9), c.colour);
        // The face gets a copy of the swatch, never the swatch itself.
        Ref<Picture> face = well->Icon();
        ASSERT_TRUE(face);
        // Different pictures with the same pixels: changing one must not alter the other.
        EXPECT_NE(face.get(), swatch.get());
        EXPECT_EQ(At(face, 0, 0), c.outer);
        EXPECT_EQ(At(face, 14, 9), c.colour);
    }
    EXPECT_TRUE(log.empty()) << "SetColor never raises ColorChanged";
}

// Whatever the face held before, the swatch alone stands centred on it, 6 pixels inside
// each edge of the 40 x 30 button.
TEST_F(ColorWellTest, SwatchStandsAloneInTheMiddleOfTheFace)
{
    // A caption and a left-aligned icon are set on purpose; SetColor has to clear the first and
    // centre the second, or the swatch would not stand in the middle.
    well->Caption = "Pick";
    well->IconAlign = BevelButton::kIconAlignLeft;
    well->SetColor(Color::FromValue(0x336699));
    EXPECT_EQ(well->Caption(), "");
    EXPECT_EQ(well->IconAlign(), BevelButton::kIconAlignCenter);
    const QImage face = well->widget()->grab().toImage();
    // The mask drops the alpha byte, leaving a value that can be compared with the colours above.
    auto shown = [&](int x, int y) { return static_cast<uint32_t>(face.pixel(x, y)) & 0xFFFFFFu; };
    EXPECT_EQ(shown(6, 6), 0x28517Au) << "the outer frame's corner";
    // The opposite corner: 6 + 28 - 1 = 33 across and 6 + 18 - 1 = 23 down.
    EXPECT_EQ(shown(33, 23), 0x28517Au);
    EXPECT_EQ(shown(20, 15), 0x336699u);
    EXPECT_NE(shown(5, 5), 0x28517Au) << "nothing of the swatch outside it";
}

TEST_F(ColorWellTest, NewWellIsBlackAndResizedWellGetsANewSwatch)
{
    EXPECT_EQ(well->GetColor().Value(), 0u);
    ASSERT_TRUE(well->Swatch());
    EXPECT_EQ(At(well->Swatch(), 14, 9), 0u);
    // The size is taken into account at the next SetColor: 60 - 12 = 48 wide and 44 - 12 = 32
    // high.
    well->Width = 60;
    well->Height = 44;
    well->SetColor(Color::FromValue(0x00FF00));
    EXPECT_EQ(well->Swatch()->Width(), 48);
    EXPECT_EQ(well->Swatch()->Height(), 32);
    // 10 - 12 is below zero, so there is no swatch, and the face must lose its old picture as
    // well.
    well->Width = 10;
    well->SetColor(Color::FromValue(0xFF0000));
    EXPECT_FALSE(well->Swatch()) << "no room for a swatch";
    EXPECT_FALSE(well->Icon());
}

TEST_F(ColorWellTest, PickerChangesTheColourOnlyWhenAnotherIsConfirmed)
{
    well->SetColor(Color::FromValue(0x336699));
    Ref<Picture> face = well->Icon();
    // The rows build on each other: the first two leave 0x336699 in place, which is why all three
    // see the picker open with 3368601, the same number in decimal.
    const struct {
        const char* what;
        bool accept;
        uint32_t picked;
        Log heard;
        uint32_t after;
        bool redrawn;
    } clicks[] = {
        {"cancelled", false, 0xFF0000, {"action", "picker 3368601"}, 0x336699, false},
        {"same colour", true, 0x336699, {"action", "picker 3368601"}, 0x336699, false},
        {"another colour", true, 0xFF8000, {"action", "picker 3368601", "changed &hFF8000"}, 0xFF8000, true},
    };
    for (const auto& c : clicks) {
        log.clear();
        Picker(c.accept, Color::FromValue(c.picked));
        // Push raises Action first, then asks the picker, and only then reports a change.
        well->Push();
        EXPECT_EQ(log, c.heard) << c.what;
        EXPECT_EQ(well->GetColor().Value(), c.after) << c.what;
        // A redraw gives the face a new picture object, so an unchanged pointer means that nothing
        // was drawn again.
        EXPECT_EQ(well->Icon().get() != face.get(), c.redrawn) << c.what;
        EXPECT_FALSE(well->Value()) << c.what << ": released again";
        face = well->Icon();
    }
}

TEST_F(ColorWellTest, SwatchLeavesNoFileInTheTemporaryFolder)
{
    testfs::TempDir tmp;
    {
        // Any temporary file made while the colours are set would land in this empty folder. The
        // variable is restored at the end of the inner scope, before the folder is inspected.
        testfs::ScopedEnv tmpDir("TMPDIR", tmp.path());
        for (uint32_t c : {0x112233u, 0x445566u, 0x778899u}) well->SetColor(Color::FromValue(c));
    }
    DIR* d = opendir(tmp.path().c_str());
    ASSERT_TRUE(d);
    int entries = 0;
    // readdir also returns the folder itself and its parent, which do not count as leftovers.
    while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++entries;
    closedir(d);
    EXPECT_EQ(entries, 0);
}
