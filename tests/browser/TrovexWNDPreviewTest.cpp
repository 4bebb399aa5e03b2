#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <memory>
#include <string>

#include "bars/windowSplitter.h"
#include "BrowserWorld.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/controls/Canvas.h"
#include "platform/fw/controls/MoviePlayer.h"
#include "platform/fw/controls/PagePanel.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Color.h"
#include "support/FileFixture.h"
#include "support/TestHarness.h"

namespace {

// The window with its preview steps reachable.
class PreviewWND : public TrovexWND {
public:
    using TrovexWND::DrawGraph;
    using TrovexWND::PreviewFile;
    using TrovexWND::ResetPreview;
    using TrovexWND::ThePicture;
    using TrovexWND::TrovexWND;
};

struct Box {
    int32_t x, y, width, height;   // width 0: nothing
    bool operator==(const Box& o) const
    {
        return width == o.width && (width == 0 || (x == o.x && y == o.y && height == o.height));
    }
};
void PrintTo(const Box& b, std::ostream* os) { *os << b.x << "," << b.y << " " << b.width << "x" << b.height; }

// The smallest rectangle holding every pixel that differs from white.
Box Ink(const QImage& image)
{
    int32_t left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int32_t y = 0; y < image.height(); ++y)
        for (int32_t x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return {0, 0, 0, 0};
    return {left, top, right - left + 1, bottom - top + 1};
}

fw::Ref<fw::Picture> Solid(int32_t width, int32_t height, const fw::Color& c)
{
    auto pic = fw::NewPicture(width, height);
    pic->Graphics()->ForeColor = c;
    pic->Graphics()->FillRect(0, 0, width, height);
    return pic;
}

class PreviewTest : public BrowserWorld {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        win = fw::New<PreviewWND>(false);
        dir = std::make_unique<testfs::TempDir>();
        ASSERT_TRUE(fw::SavePictureFile(*Solid(60, 40, fw::RGB(200, 0, 0)), *dir / "red.png"));
        dir->File("notes.txt", "some text");
        dir->File("LOUD.TXT", "SOME TEXT");
        dir->File("clip.mp4", std::string(64, '\0'));
        dir->File("data.bin", std::string("\x01\x02\x03\x04", 4));
        dir->File("broken.png", "not a picture at all");
        dir->Dir("folder");
    }
    void TearDown() override
    {
        win = nullptr;
        dir.reset();
        BrowserWorld::TearDown();
    }

    fw::Ref<fw::FolderItem> Item(const std::string& name) const { return fw::FolderItem::FromPath(*dir / name); }

    // Paints the preview canvas, sized width x height, into a white picture of that size.
    QImage Paint(int32_t width, int32_t height)
    {
        win->CnvsPreview()->Width = width;
        win->CnvsPreview()->Height = height;
        auto target = fw::NewPicture(std::max(width, 1), std::max(height, 1));
        win->CnvsPreview_Paint(target->Graphics());
        return target->Image();
    }

    fw::Ref<PreviewWND> win;
    std::unique_ptr<testfs::TempDir> dir;
};

TEST_F(PreviewTest, PictureIsCentredAndShrunkToFitTheCanvas)
{
    struct Case {
        int32_t w, h, canvasW, canvasH;
        Box drawn;
    } cases[] = {
        {100, 50, 300, 200, {100, 75, 100, 50}},    // fits: its own size, centred
        {600, 200, 300, 200, {0, 50, 300, 100}},    // wider: shrunk by its width
        {200, 400, 300, 200, {100, 0, 100, 200}},   // taller: shrunk by its height
        {300, 200, 300, 200, {0, 0, 300, 200}},     // exactly the canvas
        {0, 0, 300, 200, {0, 0, 0, 0}},             // a picture of no size draws nothing
        {100, 50, 0, 200, {0, 0, 0, 0}},            // nor does a canvas of no width
        {100, 50, 300, 0, {0, 0, 0, 0}},            // or of no height
    };
    for (const auto& c : cases) {
        if (c.w > 0) {
            win->ThePicture = Solid(c.w, c.h, fw::RGB(0, 0, 200));
        } else {
            // The framework makes no empty picture; one can only become empty through its pixels.
            win->ThePicture = Solid(1, 1, fw::RGB(0, 0, 200));
            win->ThePicture->Image() = QImage();
        }
        const QImage shot = Paint(c.canvasW, c.canvasH);
        EXPECT_EQ(Ink(shot), c.drawn) << c.w << "x" << c.h << " on " << c.canvasW << "x" << c.canvasH;
        ASSERT_NE(win->ThePicture, nullptr) << "drawing leaves the picture alone";
    }
}

TEST_F(PreviewTest, WithoutAPictureTheHintIsCentred)
{
    win->ThePicture = nullptr;
    const QImage wide = Paint(300, 200);
    const Box hint = Ink(wide);
    ASSERT_GT(hint.width, 0) << "the hint is drawn";
    EXPECT_NEAR(hint.x + hint.width / 2.0, 150, 3);
    EXPECT_GT(hint.y, 200 / 3);
    EXPECT_LT(hint.y + hint.height, 2 * 200 / 3);

    // Narrower than the text: still centred by its one-line width, so clipped at both sides.
    const Box narrow = Ink(Paint(40, 200));
    EXPECT_EQ(narrow.x, 0);
    EXPECT_EQ(narrow.x + narrow.width, 40);
}

TEST_F(PreviewTest, SelectedItemDecidesThePageAndThePicture)
{
    enum Shown { kEarlier, kNone, kRed };
    struct Case {
        const char* item;
        int32_t pageBefore;
        int32_t pageAfter;
        Shown picture;
        bool movie;
    } cases[] = {
        {"red.png", 0, 0, kEarlier, true},   // a closed pane previews nothing
        {"folder", 0, 0, kEarlier, true},
        {"red.png", 1, 1, kRed, true},
        {"red.png", 2, 1, kRed, true},         // the movie is not stopped for a picture
        {"notes.txt", 1, 1, kEarlier, true},   // text keeps what was shown
        {"notes.txt", 2, 2, kEarlier, true},
        {"LOUD.TXT", 1, 1, kEarlier, true},   // the extension in any case
        {"clip.mp4", 1, 2, kEarlier, true},   // a movie keeps the picture behind its page
        {"folder", 1, 1, kNone, false},
        {"folder", 2, 1, kNone, false},
        {"data.bin", 1, 1, kNone, false},   // nothing to preview
        {"data.bin", 2, 1, kNone, false},
        {"broken.png", 2, 2, kNone, true},    // a picture that does not open: the page stays
        {"gone.png", 1, 1, kEarlier, true},   // vanished
        {"", 1, 1, kEarlier, true},           // no item
    };
    const std::string moviePath = *dir / "clip.mp4";
    for (const auto& c : cases) {
        const std::string what = std::string(c.item) + " on page " + std::to_string(c.pageBefore);
        auto earlier = Solid(4, 4, fw::RGB(0, 200, 0));
        win->ThePicture = earlier;
        win->MoviePlayer1()->Movie = Item("clip.mp4");
        win->PagePanel1()->Value = c.pageBefore;

        win->PreviewFile(*c.item ? Item(c.item) : nullptr);

        EXPECT_EQ(win->PagePanel1()->Value(), c.pageAfter) << what;
        switch (c.picture) {
        case kEarlier:
            EXPECT_EQ(win->ThePicture, earlier) << what;
            break;
        case kNone:
            EXPECT_EQ(win->ThePicture, nullptr) << what;
            break;
        case kRed:
            ASSERT_NE(win->ThePicture, nullptr) << what;
            EXPECT_EQ(win->ThePicture->Width(), 60) << what;
            EXPECT_EQ(win->ThePicture->Height(), 40) << what;
            EXPECT_EQ(win->ThePicture->Graphics()->Pixel(30, 20), fw::RGB(200, 0, 0)) << what;
            break;
        }
        auto movie = win->MoviePlayer1()->Movie();
        EXPECT_EQ(movie != nullptr, c.movie) << what;
        if (movie) {
            EXPECT_EQ(movie->NativePath(), moviePath) << what;
        }
    }
}

TEST_F(PreviewTest, AVanishedPictureLeavesThePaneAsItWas)
{
    win->PagePanel1()->Value = 1;
    win->PreviewFile(Item("red.png"));
    auto shown = win->ThePicture;
    ASSERT_NE(shown, nullptr);
    auto vanishing = Item("red.png");
    ASSERT_EQ(::unlink(vanishing->NativePath().c_str()), 0);
    win->PreviewFile(vanishing);
    EXPECT_EQ(win->ThePicture, shown);
    EXPECT_EQ(win->PagePanel1()->Value(), 1);
}

// A picture far larger than any pane is decoded fitted, never at full size.
TEST_F(PreviewTest, AHugePictureIsDecodedFitted)
{
    ASSERT_TRUE(fw::SavePictureFile(*Solid(6000, 1500, fw::RGB(10, 20, 30)), *dir / "huge.png"));
    win->PagePanel1()->Value = 1;
    win->PreviewFile(Item("huge.png"));
    ASSERT_NE(win->ThePicture, nullptr);
    EXPECT_EQ(win->ThePicture->Width(), 2048);
    EXPECT_EQ(win->ThePicture->Height(), 512);
}

TEST_F(PreviewTest, ResetLetsThePictureAndMovieGoOnlyWhileThePaneIsOpen)
{
    for (int32_t page : {0, 1, 2}) {
        win->PagePanel1()->Value = page;
        win->ThePicture = Solid(4, 4, fw::RGB(0, 0, 0));
        win->MoviePlayer1()->Movie = Item("clip.mp4");
        win->ResetPreview();
        EXPECT_EQ(win->ThePicture == nullptr, page > 0) << page;
        EXPECT_EQ(win->MoviePlayer1()->Movie() == nullptr, page > 0) << page;
        EXPECT_EQ(win->PagePanel1()->Value(), page) << "the page is left to the caller";
    }
}

// Closing the pane with its splitter shows page 0 and releases the picture.
TEST_F(PreviewTest, ClosingThePaneReleasesThePicture)
{
    auto bar = win->HorizontalResize();
    win->HorizontalResize_windowSplit(0, 300 - bar->Top(), true);
    ASSERT_EQ(win->PagePanel1()->Value(), 1);
    win->PreviewFile(Item("red.png"));
    ASSERT_NE(win->ThePicture, nullptr);
    std::weak_ptr<fw::Picture> held = win->ThePicture.shared();

    win->HorizontalResize_windowSplit(0, win->Height() - bar->Height() - bar->Top(), true);
    EXPECT_EQ(win->PagePanel1()->Value(), 0);
    EXPECT_EQ(win->ThePicture, nullptr);
    EXPECT_TRUE(held.expired());
}

TEST_F(PreviewTest, GraphSlicesTakeTheirColoursInOrder)
{
    const fw::Color blue = fw::RGB(60, 100, 200), grey = fw::RGB(200, 200, 200), third = fw::RGB(200, 100, 60);
    // A 200 x 130 chart: the top is an ellipse centred at (100, 50), 100 across each way and
    // 50 up and down, running clockwise from its top.
    struct Probe {
        int32_t x, y;
        fw::Color colour;
    };
    struct Case {
        const char* data;
        Probe probes[3];
    } cases[] = {
        {"a,1;b,1", {{150, 40, blue}, {50, 40, grey}, {50, 60, grey}}},
        {"a,1;b,1;c,2", {{150, 30, blue}, {150, 70, grey}, {50, 50, third}}},
        {"a,1;b,1;c,1;d,1", {{150, 30, blue}, {150, 70, grey}, {50, 30, third}}},
    };
    for (const auto& c : cases) {
        auto target = fw::NewPicture(200, 160);
        win->DrawGraph(target->Graphics(), 0, 0, 200, 130, c.data);
        for (const auto& p : c.probes) {
            const fw::Color got = target->Graphics()->Pixel(p.x, p.y);
            EXPECT_NEAR(int(got.Red), int(p.colour.Red), 6) << c.data << " at " << p.x << "," << p.y;
            EXPECT_NEAR(int(got.Green), int(p.colour.Green), 6) << c.data << " at " << p.x << "," << p.y;
            EXPECT_NEAR(int(got.Blue), int(p.colour.Blue), 6) << c.data << " at " << p.x << "," << p.y;
        }
        // The rim shows below the ellipse's lowest point.
        EXPECT_NE(target->Graphics()->Pixel(100, 108), fw::RGB(255, 255, 255)) << c.data;
    }
}

TEST_F(PreviewTest, GraphWithoutATotalDrawsNothing)
{
    for (const char* data : {"", "a,0;b,0", "a;b", "a,x"}) {
        auto target = fw::NewPicture(200, 160);
        win->DrawGraph(target->Graphics(), 0, 0, 200, 130, data);
        EXPECT_EQ(Ink(target->Image()).width, 0) << '"' << data << '"';
    }
}

// A window with a picture in its preview pane, for a person to look at.
TEST_F(PreviewTest, PngOfAWindowPreviewingAPicture)
{
    auto pic = fw::NewPicture(320, 200);
    auto g = pic->Graphics();
    for (int32_t i = 0; i < 8; ++i) {
        g->ForeColor = fw::HSV(i / 8.0, 0.7, 0.9);
        g->FillRect(i * 40, 0, 40, 200);
    }
    g->ForeColor = fw::RGB(255, 255, 255);
    g->FillOval(110, 50, 100, 100);
    ASSERT_TRUE(fw::SavePictureFile(*pic, *dir / "stripes.png"));

    // The window brought the preview group under the tree, at the tree's left edge.
    auto bar = win->HorizontalResize();
    EXPECT_EQ(win->PagePanel1()->Left(), win->List1()->Left());
    EXPECT_EQ(bar->Left(), win->List1()->Left() + 1);
    EXPECT_GE(win->CnvsPreview()->Left(), win->PagePanel1()->Left());
    win->HorizontalResize_windowSplit(0, 260 - bar->Top(), true);
    win->PreviewFile(Item("stripes.png"));
    QCoreApplication::processEvents();
    auto canvas = win->CnvsPreview();
    ASSERT_GT(canvas->Width(), 0);
    ASSERT_GT(canvas->Height(), 0);

    const QImage shot = fw::test::Render(*win);
    EXPECT_TRUE(fw::test::SavePNG(*win, fw::test::BuildFolderPNG("TrovexWNDPreview")));
    const int32_t top = shot.height() - win->Height();
    // The canvas is narrower than the picture: it is shrunk to the canvas's width, centred.
    const int32_t drawnHeight = 200 * canvas->Width() / 320;
    const int32_t midY = top + canvas->Top() + canvas->Height() / 2;
    const QColor left(shot.pixel(canvas->Left() + 5, midY - drawnHeight / 4));
    const QColor right(shot.pixel(canvas->Left() + canvas->Width() - 5, midY - drawnHeight / 4));
    EXPECT_NEAR(left.hsvHueF(), 0.0, 0.05);
    EXPECT_GT(right.hsvHueF(), 0.8);
}

}   // namespace
