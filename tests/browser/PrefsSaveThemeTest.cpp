/*
 * Checks that a colour edited in the preferences reaches a browser window already showing that
 * theme. The test stores a one-theme set, opens a window on it, edits and saves through the
 * preferences window, then renders the browser window and counts pixels of the new colour inside
 * the file pane. The theme has to be stored before either window looks it up.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include "browser/BrowserHostImpl.h"
#include "support/RecordingHost.h"
#include "Access.h"
#include "BrowserWorld.h"
#include "core/Appearance.h"
#include "fileview/listers/cFileLister.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/ThemeRecord.h"
#include "prefs/TransportableArray.h"
#include "prefs/TransportableBinary.h"
#include "prefs/TransportableString.h"
#include "prefs/TransportableThemes.h"
#include "prefswindow/PrefsWND.h"
#include "support/EventWait.h"
#include "support/TestHarness.h"

namespace {

class PrefsSaveThemeTest : public BrowserWorld {};

// The right and bottom edges are clipped to the image: left 5 and width 10 on an image 12 wide
// looks at columns 5 to 11. Left and top are not clipped, so callers pass them non-negative.
int64_t PixelsOf(const QImage& image, const fw::Color& c, int32_t left, int32_t top, int32_t width, int32_t height)
{
    // Alpha is masked off in the comparison, so only red, green and blue have to match.
    const QRgb want = qRgb(c.Red, c.Green, c.Blue);
    int64_t n = 0;
    for (int32_t y = top; y < top + height && y < image.height(); ++y)
        for (int32_t x = left; x < left + width && x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF)) ++n;
    return n;
}

// Editing the colours of the theme a browser window shows, then Save: the window keeps that
// theme and paints its rows in the new colours at once.
TEST_F(PrefsSaveThemeTest, TheThemeInUseShowsItsNewColoursAfterSave)
{
    testsupport::RecordingOpeners<BrowserHostImpl> host;
    const ThemeRecord::Colours ocean = {fw::Color(1, 2, 3), fw::Color(10, 20, 30), fw::Color(40, 50, 60),
                                        fw::Color(70, 80, 90), fw::Color(200, 210, 220)};
    auto set = fw::New<TransportableThemes>();
    auto theme = fw::New<TransportableArray>();
    // Order matters within a theme's array: the name first, then the encoded colours.
    theme->Append(fw::New<TransportableString>("Ocean"));
    theme->Append(fw::New<TransportableBinary>(ThemeRecord::Encode(ocean)));
    set->MyThemes.Append(theme);
    PreferenceKeys::ThemeSet.Set(set);

    auto w = NewWindow();
    TrovexWNDTestAccess::SetCurrFolder(*w, fw::FolderItem::FromPath(FixturePath()), true, true);
    w->CanvFileList()->ListFolderContents(fw::FolderItem::FromPath(FixturePath()));
    // The rows must be listed before the edit, since the final count relies on painted rows.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w->CanvFileList()->ListCount() == 2; }));
    w->SetTheme(1, true);

    // Differs from all five stored colours, so a match cannot come from the theme as first stored.
    const fw::Color even(0x12, 0xEF, 0x34);
    auto prefs = PrefsWND::Instance();
    // Row 0 here is the theme the window was given as number 1.
    prefs->LstThemes()->ListIndex = 0;
    prefs->ColorEvenRows()->SetColor(even);
    prefs->p4()->Push();
    EXPECT_FALSE(prefs->IsOpen());
    EXPECT_EQ(w->cFlavor, 1);
    EXPECT_EQ(Appearance::EvenRowsColor, even);
    // Delivers events still queued by the save before the window is rendered.
    QCoreApplication::processEvents();

    const QImage shot = fw::test::Render(*w);
    // The picture may be taller than the window's own height, with the extra at the top: 630
    // against 600 gives 30, so a pane at 10 starts at picture row 40.
    const int32_t top = shot.height() - w->Height();
    const auto pane = w->CanvFileList();
    EXPECT_GT(PixelsOf(shot, even, pane->Left(), top + pane->Top(), pane->Width(), pane->Height()), 100);
    EXPECT_TRUE(fw::test::SavePNG(*w, fw::test::BuildFolderPNG("browser-after-theme-edit")));
}

}   // namespace
