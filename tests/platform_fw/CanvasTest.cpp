#include "support/GuiFixture.h"

#include <QMainWindow>
#include <QWidget>

#include "platform/fw/controls/Canvas.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/PixelMemory.h"
#include "support/EventWait.h"
#include "support/TestHarness.h"

using namespace fw;

namespace {

class CanvasWindow : public Window {
public:
    Ref<Canvas> canvas;
    int paints = 0;
    CanvasWindow() { Construct(); }

protected:
    void Layout() override
    {
        Width = 200;
        Height = 150;
        HasBackColor = true;
        BackColor = Color(255, 255, 255);
    }
    void CreateControls() override
    {
        canvas = fw::New<Canvas>();
        canvas->Left = 20;
        canvas->Top = 30;
        canvas->Width = 100;
        canvas->Height = 80;
        AddControl(canvas);
    }
    void BindEvents() override
    {
        canvas->Paint = [this](Ref<Graphics> g) {
            ++paints;
            g->ForeColor = Color(0, 0, 255);
            g->FillRect(0, 0, 10, 10);
        };
    }
};

// The pixel of a rendered window at a point of its content.
QColor ContentPixel(Window& w, const QImage& img, int x, int y)
{
    QPoint p = w.content()->mapTo(w.host(), QPoint(x, y));
    return img.pixelColor(p);
}

class CanvasTest : public GuiTest {};

}   // namespace

TEST_F(CanvasTest, DrawingOutsidePaintShowsInTheRenderedWindow)
{
    auto w = fw::New<CanvasWindow>();
    Ref<Graphics> g = w->canvas->Graphics();
    g->ForeColor = Color(255, 0, 0);
    g->FillRect(40, 20, 30, 30);   // not in Paint

    QImage img = test::Render(*w);
    // Window content point = canvas point + (20, 30).
    EXPECT_EQ(ContentPixel(*w, img, 20 + 55, 30 + 35), QColor(255, 0, 0));
    // Paint drew its own square, and the window background shows around the canvas.
    EXPECT_EQ(ContentPixel(*w, img, 20 + 5, 30 + 5), QColor(0, 0, 255));
    EXPECT_EQ(ContentPixel(*w, img, 5, 5), QColor(255, 255, 255));
    // Outside Paint drawing did not run Paint again.
    int paintsBefore = w->paints;
    g->FillRect(0, 70, 5, 5);
    test::Render(*w);
    EXPECT_EQ(w->paints, paintsBefore);

    ASSERT_TRUE(test::SavePNG(*w, ::testing::TempDir() + "/canvas_outside_paint.png"));
}

TEST_F(CanvasTest, RefreshRunsPaintAgainAndErasesTheOldDrawing)
{
    auto w = fw::New<CanvasWindow>();
    test::Render(*w);
    int before = w->paints;
    w->canvas->Graphics()->ForeColor = Color(0, 255, 0);
    w->canvas->Graphics()->FillRect(50, 50, 10, 10);
    w->canvas->Refresh();
    QImage img = test::Render(*w);
    EXPECT_EQ(w->paints, before + 1);
    EXPECT_EQ(ContentPixel(*w, img, 20 + 55, 30 + 55), QColor(255, 255, 255));   // erased
    EXPECT_EQ(ContentPixel(*w, img, 20 + 5, 30 + 5), QColor(0, 0, 255));
}

TEST_F(CanvasTest, BackingImageFollowsResizeAndScrollMovesPixels)
{
    auto w = fw::New<CanvasWindow>();
    w->canvas->PaintNow();
    w->canvas->Width = 150;
    EXPECT_EQ(w->canvas->BackingImage().width(), 150);
    // The Graphics follows the new size.
    w->canvas->Graphics()->ForeColor = Color(255, 0, 0);
    w->canvas->Graphics()->FillRect(140, 0, 10, 10);
    EXPECT_EQ(w->canvas->BackingImage().pixelColor(145, 5), QColor(255, 0, 0));

    w->canvas->Paint = [](Ref<Graphics>) {};
    w->canvas->Scroll(0, 20);   // the red square moves down 20 pixels
    EXPECT_EQ(w->canvas->BackingImage().pixelColor(145, 25), QColor(255, 0, 0));
}

// A canvas placed and sized one property at a time, on screen or in a hidden window, has its
// final size when next used and paints the whole of it once when shown.
TEST_F(CanvasTest, SizedStepByStepThenPaintedOnceAtTheFinalSize)
{
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        auto w = fw::New<CanvasWindow>();
        w->canvas->PaintNow();
        w->canvas->Graphics()->ForeColor = Color(255, 0, 0);
        w->canvas->Graphics()->FillRect(60, 60, 5, 5);
        if (hidden) w->Hide();
        const int before = w->paints;
        w->canvas->Left = 10;
        w->canvas->Width = 170;
        w->canvas->Top = 5;
        w->canvas->Height = 140;
        w->canvas->Width = 160;
        if (hidden) w->Show();
        QImage img = test::Render(*w);
        EXPECT_EQ(w->paints, before + 1);
        EXPECT_EQ(w->canvas->BackingImage().size(), QSize(160, 140));
        EXPECT_EQ(ContentPixel(*w, img, 10 + 5, 5 + 5), QColor(0, 0, 255));
        // Paint erases the whole canvas first: the square drawn outside Paint is gone.
        EXPECT_EQ(ContentPixel(*w, img, 10 + 62, 5 + 62), QColor(255, 255, 255));
        EXPECT_EQ(ContentPixel(*w, img, 10 + 155, 5 + 135), QColor(255, 255, 255));
        w->Close();
    }
}

// A canvas made or resized writes each pixel of its new image once: a canvas that erases
// before it paints leaves that to the erase; one that paints over what it showed keeps the old
// pixels where they fit and starts transparent elsewhere.
TEST_F(CanvasTest, ResizedCanvasWritesEachPixelOnce)
{
    for (const bool erases : {true, false}) {
        SCOPED_TRACE(erases);
        auto w = fw::New<CanvasWindow>();
        w->canvas->EraseBackground = erases;
        test::Render(*w);
        w->canvas->Graphics()->ForeColor = Color(255, 0, 0);
        w->canvas->Graphics()->FillRect(60, 60, 5, 5);
        test::Render(*w);

        const uint64_t before = Canvas::BackingPixelsWrittenForTesting();
        w->canvas->Width = 130;
        w->canvas->Height = 90;
        if (!erases) {
            const QImage& made = w->canvas->BackingImage();
            EXPECT_EQ(Canvas::BackingPixelsWrittenForTesting() - before, 130u * 90u);
            EXPECT_EQ(made.pixelColor(62, 62), QColor(255, 0, 0));   // kept
            EXPECT_EQ(made.pixelColor(5, 5), QColor(0, 0, 255));
            EXPECT_EQ(made.pixelColor(125, 85).alpha(), 0);
        }

        QImage img = test::Render(*w);
        EXPECT_EQ(Canvas::BackingPixelsWrittenForTesting() - before, erases ? 0u : 130u * 90u);
        EXPECT_EQ(ContentPixel(*w, img, 20 + 5, 30 + 5), QColor(0, 0, 255));
        EXPECT_EQ(ContentPixel(*w, img, 20 + 62, 30 + 62), erases ? QColor(255, 255, 255) : QColor(255, 0, 0));
        EXPECT_EQ(ContentPixel(*w, img, 20 + 125, 30 + 85), QColor(255, 255, 255));
        w->Close();
    }
}

TEST_F(CanvasTest, ShowsItsDrawingOnceTheWindowPaintedIt)
{
    auto w = fw::New<CanvasWindow>();
    test::Render(*w);
    EXPECT_TRUE(w->canvas->ShowsItsDrawing());
    w->canvas->Graphics()->FillRect(0, 0, 5, 5);
    EXPECT_FALSE(w->canvas->ShowsItsDrawing());
    test::Render(*w);
    EXPECT_TRUE(w->canvas->ShowsItsDrawing());
    w->canvas->Refresh();
    EXPECT_FALSE(w->canvas->ShowsItsDrawing());
    test::Render(*w);
    EXPECT_TRUE(w->canvas->ShowsItsDrawing());
}

// A window's canvas images are the largest memory it writes at its first paint: they live in
// pixel memory, and what a closed window gave back holds the next window's images.
TEST_F(CanvasTest, LargeBackingImagesLiveInPixelMemoryThatTheNextWindowReuses)
{
    const auto open = [] {
        auto w = fw::New<CanvasWindow>();
        w->Width = 420;
        w->Height = 300;
        w->canvas->Width = 360;
        w->canvas->Height = 240;
        test::Render(*w);
        return w;
    };
    const PixelMemory::Usage before = PixelMemory::CurrentUsage();
    auto w = open();
    EXPECT_TRUE(PixelMemory::Holds(w->canvas->BackingImage().constBits()));
    EXPECT_EQ(w->canvas->BackingImage().pixelColor(5, 5), QColor(0, 0, 255));
    const PixelMemory::Usage shown = PixelMemory::CurrentUsage();
    EXPECT_GE(shown.inUse - before.inUse, 360u * 240u * 4u);

    w->Close();
    w = nullptr;
    // A closed window is let go of once the event that closed it is over.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return PixelMemory::CurrentUsage().inUse == before.inUse; }));
    auto again = open();
    EXPECT_TRUE(PixelMemory::Holds(again->canvas->BackingImage().constBits()));
    EXPECT_EQ(PixelMemory::CurrentUsage().mapped, shown.mapped);
    again->Close();
}
