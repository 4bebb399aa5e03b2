/*
 * Draws theme buttons and file icons into small white pictures and judges them by their pixels,
 * then checks theme sounds and brush colours. The drawing calls take no target: they use the
 * current port, which a PortScope sets for its lifetime, so a test opens one around each drawing
 * it expects to succeed. Reference and sound counts are compared with a value taken at the start
 * of the test, because they are shared by the whole program.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/carbon/FileManager.h"
#include "platform/carbon/IconRefs.h"
#include "platform/carbon/SoundTheme.h"
#include "platform/carbon/Theme.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "support/FileFixture.h"

using namespace carbon;

namespace {

// Drawing shows up in inside; a rectangle is respected when outside stays 0.
struct Changed {
    int inside = 0;
    int outside = 0;
};

// Pixels of a white picture that are no longer white, inside and outside a rectangle.
Changed CountChanged(const fw::Picture& pic, const Rect& r)
{
    Changed c;
    const QImage& img = pic.Image();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixel(x, y) == qRgb(255, 255, 255)) continue;
            // The right and bottom edges are exclusive, so a rectangle with left 20 and right 140
            // covers columns 20 to 139.
            const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            ++(in ? c.inside : c.outside);
        }
    return c;
}

fw::Ref<fw::Picture> WhitePicture()
{
    auto pic = fw::NewPicture(160, 60);
    pic->Image().fill(qRgb(255, 255, 255));
    return pic;
}

}   // namespace

TEST(ThemeTest, EachButtonKindDrawsInsideItsRectangleOnly)
{
    // The fields run top, left, bottom, right: 120 pixels wide and 30 high, well inside the 160 by
    // 60 picture, so stray drawing on each side would be seen.
    const Rect r{10, 20, 40, 140};
    for (uint16_t kind : {kThemeListHeaderButton, kThemeSmallBevelButton, kThemeBevelButton, kThemeLargeBevelButton}) {
        for (uint32_t state : {kThemeStateActive, kThemeStatePressed, kThemeStateInactive}) {
            auto pic = WhitePicture();
            PortScope port(pic->Graphics());
            ThemeButtonDrawInfo info{state, kThemeButtonOff, kThemeAdornmentNone};
            EXPECT_EQ(DrawThemeButton(&r, kind, &info), kNoErr);
            Changed c = CountChanged(*pic, r);
            EXPECT_GT(c.inside, 100) << "kind " << kind << " state " << state;
            EXPECT_EQ(c.outside, 0) << "kind " << kind;
        }
    }
}

// A button looks as its kind, size, state and the palette say, whichever buttons were drawn
// before it (the views draw their headers' buttons again and again).
TEST(ThemeTest, AButtonDrawnAgainLooksAsItsOwnStateSays)
{
    struct Case {
        uint16_t kind;
        Rect r;
        uint32_t state;
        uint16_t value, adornment;
    };
    // The cases after the first differ from it in value, in value and adornment, in width or in
    // kind. A result remembered under too few of these would make two pictures equal.
    const Case cases[] = {
        {kThemeListHeaderButton, {10, 20, 30, 140}, kThemeStateActive, kThemeButtonOff, kThemeAdornmentNone},
        {kThemeListHeaderButton, {10, 20, 30, 140}, kThemeStateActive, kThemeButtonOn, kThemeAdornmentNone},
        {kThemeListHeaderButton,
         {10, 20, 30, 140},
         kThemeStateActive,
         kThemeButtonOn,
         kThemeAdornmentHeaderButtonSortUp},
        {kThemeListHeaderButton, {10, 20, 30, 100}, kThemeStateActive, kThemeButtonOff, kThemeAdornmentNone},
        {kThemeSmallBevelButton, {10, 20, 30, 140}, kThemeStateActive, kThemeButtonOff, kThemeAdornmentNone},
    };
    // Each call draws on a fresh white picture, so two results differ only by what the button
    // itself looks like. The copy keeps the pixels after the picture has gone.
    auto draw = [](const Case& c) {
        auto pic = WhitePicture();
        PortScope port(pic->Graphics());
        const ThemeButtonDrawInfo info{c.state, c.value, c.adornment};
        EXPECT_EQ(DrawThemeButton(&c.r, c.kind, &info), kNoErr);
        return pic->Image().copy();
    };
    std::vector<QImage> first;
    for (const Case& c : cases) first.push_back(draw(c));
    for (size_t i = 0; i < first.size(); ++i)
        for (size_t j = i + 1; j < first.size(); ++j) EXPECT_NE(first[i], first[j]) << i << " and " << j;
    // Redrawing in reverse order gives the buttons other predecessors than the first time, so
    // leftover state would show. The test i-- > 0 runs from 4 down to 0 without wrapping the
    // unsigned index.
    for (size_t i = first.size(); i-- > 0;) EXPECT_EQ(draw(cases[i]), first[i]) << i;

    // Other colours, another look; the old colours again, the old look.
    const QPalette before = QApplication::palette();
    QPalette other = before;
    other.setColor(QPalette::Button, QColor(200, 40, 40));
    QApplication::setPalette(other);
    const QImage recoloured = draw(cases[0]);
    // The palette belongs to the whole application, so it goes back before the results are
    // compared. The last drawing then proves that the old look returns too.
    QApplication::setPalette(before);
    EXPECT_NE(recoloured, first[0]);
    EXPECT_EQ(draw(cases[0]), first[0]);
}

TEST(ThemeTest, ButtonsNeedAPortAKnownKindAndInfo)
{
    const Rect r{0, 0, 20, 80};
    ThemeButtonDrawInfo info{kThemeStateActive, 0, 0};
    // Everything but the port is valid here, so the error can only come from the missing port.
    EXPECT_EQ(DrawThemeButton(&r, kThemeListHeaderButton, &info), kParamErr);   // no port
    auto pic = WhitePicture();
    PortScope port(pic->Graphics());
    EXPECT_EQ(DrawThemeButton(&r, 1 /* check box */, &info), themeUnknownButtonKindErr);
    EXPECT_EQ(DrawThemeButton(&r, kThemeListHeaderButton, nullptr), kParamErr);
    // Neither refused call may leave a mark in the picture.
    EXPECT_EQ(CountChanged(*pic, r).inside, 0);
}

TEST(ThemeTest, PortScopeRestoresThePreviousPort)
{
    auto a = WhitePicture();
    auto b = WhitePicture();
    {
        // The scopes nest: the end of pb brings back a's graphics, and the end of pa brings back
        // the state with no port.
        PortScope pa(a->Graphics());
        {
            PortScope pb(b->Graphics());
            EXPECT_EQ(GetPort().get(), b->Graphics().get());
        }
        EXPECT_EQ(GetPort().get(), a->Graphics().get());
    }
    EXPECT_FALSE(GetPort());
}

TEST(ThemeTest, FileAndFolderIconsPlotAndReleaseOnce)
{
    testfs::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(dir.File("notes.txt"));
    ASSERT_NO_FATAL_FAILURE(dir.Dir("Sub"));
    const std::string file = dir / "notes.txt";
    const std::string folder = dir / "Sub";

    const int32_t before = LiveIconRefCount();
    const Rect r{5, 5, 37, 37};
    QImage drawn[2];
    int i = 0;
    for (const std::string& path : {file, folder}) {
        IconRef icon = nullptr;
        ASSERT_EQ(GetIconRefFromPath(path, &icon), noErr) << path;
        EXPECT_EQ(LiveIconRefCount(), before + 1);
        auto pic = WhitePicture();
        {
            PortScope port(pic->Graphics());
            EXPECT_EQ(PlotIconRef(&r, kAlignNone, kTransformNone, 0, icon), noErr);
        }
        Changed c = CountChanged(*pic, r);
        EXPECT_GT(c.inside, 20) << path;
        EXPECT_EQ(c.outside, 0) << path;
        // The rectangle spans 5 to 37 both ways, so 32 by 32 pixels hold the whole icon and
        // nothing else.
        drawn[i++] = pic->Image().copy(r.left, r.top, 32, 32);
        EXPECT_EQ(ReleaseIconRef(icon), noErr);
        // The variable still holds the old reference after the release, and the calls below must
        // recognise it as dead.
        EXPECT_FALSE(IsValidIconRef(icon));
        EXPECT_EQ(ReleaseIconRef(icon), invalidIconRefErr);   // a second release touches nothing
        auto again = WhitePicture();
        PortScope port(again->Graphics());
        EXPECT_EQ(PlotIconRef(&r, kAlignNone, kTransformNone, 0, icon), invalidIconRefErr);
        EXPECT_EQ(CountChanged(*again, r).inside, 0);
    }
    EXPECT_NE(drawn[0], drawn[1]);   // a folder does not look like a text file
    EXPECT_EQ(LiveIconRefCount(), before);
}

TEST(ThemeTest, IconRefsFromFileSpecificationsAndMissingFiles)
{
    testfs::TempDir dir;
    // The space and angle brackets check that an awkward name survives the way from path to FSRef
    // to FSSpec.
    ASSERT_NO_FATAL_FAILURE(dir.File("a <b>.png"));
    const std::string file = dir / "a <b>.png";
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(file, &ref), noErr);
    FSSpec spec{};
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr);
    IconRef icon = nullptr;
    ASSERT_EQ(GetIconRefFromFile(&spec, nullptr, &icon), noErr);
    EXPECT_TRUE(IsValidIconRef(icon));
    EXPECT_EQ(ReleaseIconRef(icon), noErr);

    // The same specification worked a moment ago. With its file gone the call must fail and leave
    // icon null, so that no reference is left to release.
    ASSERT_EQ(std::remove(file.c_str()), 0);
    icon = nullptr;
    EXPECT_NE(GetIconRefFromFile(&spec, nullptr, &icon), noErr);
    EXPECT_EQ(icon, nullptr);
    EXPECT_EQ(GetIconRefFromPath(dir / "missing", &icon), fnfErr);
}

TEST(ThemeTest, PlottingNeedsAPortAndARectangle)
{
    testfs::TempDir dir;
    IconRef icon = nullptr;
    ASSERT_EQ(GetIconRefFromPath(dir.path(), &icon), noErr);
    const Rect r{0, 0, 16, 16};
    EXPECT_EQ(PlotIconRef(&r, kAlignNone, kTransformNone, 0, icon), paramErr);   // no port
    auto pic = WhitePicture();
    PortScope port(pic->Graphics());
    // Top and bottom are both 10, so the rectangle has no height and is refused even with a port
    // set.
    const Rect empty{10, 10, 10, 30};
    EXPECT_EQ(PlotIconRef(&empty, kAlignNone, kTransformNone, 0, icon), paramErr);
    EXPECT_EQ(ReleaseIconRef(icon), noErr);
}

TEST(ThemeTest, ThemeSoundsPlayKnownCodes)
{
    const int32_t before = ThemeSoundCount();
    EXPECT_EQ(PlayThemeSound(kThemeSoundNewItem), kNoErr);
    EXPECT_EQ(PlayThemeSound(FourCharCode("../x")), kNoErr);   // never names a file outside the bundle
    EXPECT_EQ(ThemeSoundCount(), before + 2);
    // A refused code must not count as played, so the count stays at two more than before.
    EXPECT_EQ(PlayThemeSound(0), themeBadSoundKindErr);
    EXPECT_EQ(ThemeSoundCount(), before + 2);
}

TEST(ThemeTest, HighlightBrushIsThePaletteHighlight)
{
    fw::Color c;
    ASSERT_EQ(GetThemeBrushAsColor(kThemeBrushAlternatePrimaryHighlightColor, 32, true, &c), kNoErr);
    // The colour is compared with the Active group, which matches the true passed in the query
    // above.
    const QColor h = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(c.Red, h.red());
    EXPECT_EQ(c.Green, h.green());
    EXPECT_EQ(c.Blue, h.blue());
    EXPECT_EQ(GetThemeBrushAsColor(1, 32, true, &c), themeInvalidBrushErr);
}
