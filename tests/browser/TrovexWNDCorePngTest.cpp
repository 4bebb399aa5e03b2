/*
 * Builds one browser window holding two tabs, a shelf link, a previewed picture and a file whose
 * name is not UTF-8, checks them through the window's accessors, then renders the window and
 * searches the image for the picture's yellow. The files are written before the folder is listed,
 * and the listing is waited for before its rows are read. The window is saved as a PNG at the end.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <cstdlib>
#include <string>

#include "bars/ShelfLink.h"
#include "bars/Tabs.h"
#include "bars/windowSplitter.h"
#include "Access.h"
#include "BrowserWorld.h"
#include "fileview/listers/cFileLister.h"
#include "platform/fw/gui/Picture.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/TestHarness.h"

namespace {

// The using-declarations make the two members public for the test, and the inherited constructors
// let fw::New pass its flag.
class CoreWND : public TrovexWND {
public:
    using TrovexWND::PreviewFile;
    using TrovexWND::ThePicture;
    using TrovexWND::TrovexWND;
};

class TrovexWNDCorePngTest : public BrowserWorld {};

// The image holds a pixel of about this colour inside the rectangle.
bool Holds(const QImage& image, int32_t left, int32_t top, int32_t width, int32_t height, QRgb colour)
{
    // The rectangle is clipped to the image, so a part outside is skipped and an empty overlap
    // gives false.
    for (int32_t y = std::max(top, 0); y < std::min(top + height, image.height()); ++y)
        for (int32_t x = std::max(left, 0); x < std::min(left + width, image.width()); ++x) {
            const QRgb p = image.pixel(x, y);
            // Each channel may be off by up to 23: for (240, 200, 0) a pixel of (225, 190, 10)
            // counts.
            if (std::abs(qRed(p) - qRed(colour)) < 24 && std::abs(qGreen(p) - qGreen(colour)) < 24 &&
                std::abs(qBlue(p) - qBlue(colour)) < 24)
                return true;
        }
    return false;
}

// Two tabs, a medium shelf with one button, a picture in the preview pane and a name that is
// not UTF-8 in the file pane, for a person to look at.
TEST_F(TrovexWNDCorePngTest, TabsShelfPreviewAndAnOddName)
{
    const std::string shown = HomePath() + "/Pictures";
    testfs::MakeDir(shown);
    testfs::MakeDir(HomePath() + "/Projects");
    auto picture = fw::NewPicture(120, 80);
    picture->Graphics()->ForeColor = fw::RGB(30, 60, 220);
    picture->Graphics()->FillRect(0, 0, 120, 80);
    picture->Graphics()->ForeColor = fw::RGB(240, 200, 0);
    picture->Graphics()->FillOval(30, 10, 60, 60);
    ASSERT_TRUE(fw::SavePictureFile(*picture, shown + "/sun.png"));
    const std::string oddName = "caf\xE9 menu.txt";   // Latin-1, not UTF-8
    testfs::WriteFile(shown + "/" + oddName, "menu");
    testfs::WriteFile(shown + "/notes.txt", "notes");

    auto w = fw::New<CoreWND>(false);
    TrovexWNDTestAccess::ShowHideTabBar(*w, true);
    w->CreateNewTab(fw::FolderItem::FromPath(HomePath() + "/Projects"), false);
    w->_ShelfSizeMedium_Action();
    ASSERT_NE(w->ShelveItem(fw::FolderItem::FromPath(HomePath() + "/Projects"), -1), nullptr);
    TrovexWNDTestAccess::SetCurrFolder(*w, fw::FolderItem::FromPath(shown), true, true);
    w->CanvFileList()->ListFolderContents(fw::FolderItem::FromPath(shown));
    // ListCount() is the index of the last row, so 2 means three rows: the picture, the notes and
    // the odd name.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w->CanvFileList()->ListCount() == 2; }));

    auto split = w->HorizontalResize();
    w->HorizontalResize_windowSplit(0, 300 - split->Top(), true);
    w->PreviewFile(fw::FolderItem::FromPath(shown + "/sun.png"));
    ASSERT_NE(w->ThePicture, nullptr);
    QCoreApplication::processEvents();

    const auto tabs = w->TabBar();
    EXPECT_EQ(tabs->TabCount(), 2);
    EXPECT_TRUE(tabs->Visible());
    const auto link = w->FileLink(1);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Caption, "Projects");
    EXPECT_TRUE(link->Visible());
    // The odd name is listed, its row naming the file by its bytes; what is drawn shows the
    // replacement mark.
    const auto pane = w->CanvFileList();
    // Stays -1 when no row matches, which the assertion below catches before it is used as a row.
    int32_t odd = -1;
    for (int32_t i = 0; i <= pane->ListCount(); ++i)
        if (pane->GetFileRef(i)->NativePath() == shown + "/" + oddName) odd = i;
    ASSERT_GE(odd, 0);
    EXPECT_NE(pane->GetFileRef(odd)->DisplayName().find("\xEF\xBF\xBD"), std::string::npos);

    const QImage shot = fw::test::Render(*w);
    // Controls are placed from the top of the window's content, and the image may be taller. With
    // an image of 630 and a window of 600, 30 is added to the canvas's top.
    const int32_t top = shot.height() - w->Height();
    const auto canvas = w->CnvsPreview();
    ASSERT_GT(canvas->Width(), 0);
    EXPECT_TRUE(Holds(shot, canvas->Left(), top + canvas->Top(), canvas->Width(), canvas->Height(), qRgb(240, 200, 0)))
        << "the previewed picture is drawn in its canvas";

    const std::string file = fw::test::BuildFolderPNG("TrovexWNDCore");
    EXPECT_TRUE(fw::test::SavePNG(*w, file));
}

}   // namespace
