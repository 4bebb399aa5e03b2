#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include "bars/PathField.h"
#include "Access.h"
#include "BrowserWorld.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "support/EventWait.h"
#include "support/TestHarness.h"

namespace {

class TrovexWNDPngTest : public BrowserWorld {};

// Whether a strip of the picture holds more than one colour (something is drawn there).
bool Drawn(const QImage& image, int32_t left, int32_t top, int32_t width, int32_t height)
{
    const QRgb first = image.pixel(left, top);
    for (int32_t y = top; y < top + height; ++y)
        for (int32_t x = left; x < left + width; ++x)
            if (image.pixel(x, y) != first) return true;
    return false;
}

// A browser window on a small folder with the shelf shown, for a person to look at.
TEST_F(TrovexWNDPngTest, BrowserWindowOnAFolder)
{
    auto w = NewWindow();
    TrovexWNDTestAccess::ShowLinksBar(*w, 2);
    TrovexWNDTestAccess::SetCurrFolder(*w, fw::FolderItem::FromPath(FixturePath()), true, true);
    w->CanvFileList()->ListFolderContents(fw::FolderItem::FromPath(FixturePath()));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w->CanvFileList()->ListCount() == 2; }));
    QCoreApplication::processEvents();

    const QImage shot = fw::test::Render(*w);
    ASSERT_GE(shot.width(), 694);
    ASSERT_GE(shot.height(), 543);
    // The content lies at the bottom of the host (bars above it): the path field's row, the
    // shelf hint's row and the file pane each show something.
    const int32_t top = shot.height() - w->Height();
    const auto path = w->PathField();
    EXPECT_TRUE(Drawn(shot, path->Left() + 2, top + path->Top() + 2, path->Width() - 4, path->Height() - 4));
    const int32_t hintTop = path->Top() + path->Height() + 4;
    EXPECT_TRUE(Drawn(shot, 0, top + hintTop, w->Width(), w->CanvFileList()->Top() - hintTop));
    const auto pane = w->CanvFileList();
    EXPECT_TRUE(Drawn(shot, pane->Left(), top + pane->Top(), pane->Width(), 60));

    const std::string file = fw::test::BuildFolderPNG("TrovexWND");
    EXPECT_TRUE(fw::test::SavePNG(*w, file));
}

}   // namespace
