#include <gtest/gtest.h>

#include <QFontMetrics>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>

#include "support/FileFixture.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"

using namespace fw;

namespace {

const Color kWhite(255, 255, 255);
const Color kRed(255, 0, 0);
const Color kGreen(0, 255, 0);
const Color kBlue(0, 0, 255);

Color At(const Ref<Picture>& p, int x, int y) { return p->RGBSurface().Pixel(x, y); }

// The bounding box of pixels that differ from `background`; null when none.
QRect ChangedArea(const Ref<Picture>& p, const Color& background)
{
    QRect box;
    for (int y = 0; y < p->Height(); ++y)
        for (int x = 0; x < p->Width(); ++x)
            if (At(p, x, y) != background) box |= QRect(x, y, 1, 1);
    return box;
}

}   // namespace

TEST(Picture, NewPictureIsWhiteOpaqueAndChecksItsSize)
{
    auto p = NewPicture(10, 5, 32);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Width(), 10);
    EXPECT_EQ(p->Height(), 5);
    EXPECT_EQ(p->Depth(), 32);
    EXPECT_EQ(p->Image().format(), QImage::Format_ARGB32);
    EXPECT_EQ(At(p, 9, 4), kWhite);
    EXPECT_EQ(qAlpha(p->Image().pixel(0, 0)), 255);
    EXPECT_FALSE(NewPicture(0, 5));
    EXPECT_FALSE(NewPicture(5, -1));
    EXPECT_FALSE(NewPicture(40000, 1));
    EXPECT_FALSE(NewPicture(20000, 20000));   // 1.6 GB of pixels
}

TEST(Graphics, FillAndFrameCoverExactlyTheirRectangle)
{
    auto p = NewPicture(40, 30);
    auto g = p->Graphics();
    EXPECT_EQ(g.get(), p->Graphics().get());   // the same object every time
    EXPECT_EQ(g->Width(), 40);
    EXPECT_EQ(g->Height(), 30);
    g->ForeColor = kRed;
    g->FillRect(5, 6, 10, 4);
    EXPECT_EQ(ChangedArea(p, kWhite), QRect(5, 6, 10, 4));
    EXPECT_EQ(At(p, 5, 6), kRed);
    EXPECT_EQ(At(p, 14, 9), kRed);

    auto q = NewPicture(40, 30);
    auto h = q->Graphics();
    h->ForeColor = kBlue;
    h->PenWidth = 2;
    h->PenHeight = 2;
    h->DrawRect(10, 10, 8, 6);
    EXPECT_EQ(ChangedArea(q, kWhite), QRect(10, 10, 8, 6));
    EXPECT_EQ(At(q, 11, 11), kBlue);    // inside the 2-pixel frame
    EXPECT_EQ(At(q, 12, 12), kWhite);   // the hole
    EXPECT_EQ(At(q, 17, 15), kBlue);    // bottom-right pixel of the rectangle

    h->ClearRect(0, 0, 40, 30);
    EXPECT_TRUE(ChangedArea(q, kWhite).isNull());
}

TEST(Graphics, LinesIncludeBothEndPoints)
{
    auto p = NewPicture(20, 20);
    auto g = p->Graphics();
    g->ForeColor = kGreen;
    g->DrawLine(2, 3, 9, 3);
    EXPECT_EQ(ChangedArea(p, kWhite), QRect(QPoint(2, 3), QPoint(9, 3)));
    g->DrawLine(15, 10, 15, 2);   // drawn upwards
    EXPECT_EQ(At(p, 15, 2), kGreen);
    EXPECT_EQ(At(p, 15, 10), kGreen);
    EXPECT_EQ(At(p, 15, 11), kWhite);
}

TEST(Graphics, PolygonUsesOneBasedPointArrays)
{
    auto p = NewPicture(20, 20);
    auto g = p->Graphics();
    g->ForeColor = kRed;
    Array<int32_t> pts{0, 2, 2, 17, 2, 17, 17, 2, 17};   // element 0 unused
    g->FillPolygon(pts);
    EXPECT_EQ(At(p, 10, 10), kRed);
    EXPECT_EQ(At(p, 0, 0), kWhite);
    EXPECT_EQ(At(p, 19, 19), kWhite);
}

TEST(Graphics, TextSizeIsInPixelsAndWidthGrowsWithIt)
{
    auto p = NewPicture(10, 10);
    auto g = p->Graphics();
    const std::string text = "Folder name 123";
    int lastWidth = 0, lastHeight = 0;
    for (int size : {9, 12, 18, 30}) {
        g->TextSize = size;
        EXPECT_EQ(g->Font().pixelSize(), size);
        const int w = g->StringWidth(text);
        const int h = g->TextHeight();
        EXPECT_GT(w, lastWidth) << size;
        EXPECT_GT(h, lastHeight) << size;
        EXPECT_GE(h, size) << size;
        EXPECT_LE(h, size * 2) << size;
        EXPECT_LT(g->TextAscent(), h);
        lastWidth = w;
        lastHeight = h;
    }
    g->TextSize = 0;
    EXPECT_EQ(g->Font().pixelSize(), 12);   // the default size
    g->TextSize = 14;
    const int plain = g->StringWidth("Mmmmmmmm");
    g->Bold = true;
    EXPECT_GT(g->StringWidth("Mmmmmmmm"), plain);
    EXPECT_EQ(g->StringWidth(""), 0);
}

// Widths are kept once measured: each is the one of the font set when it is asked for, however
// the fonts and texts take turns, on two pictures at once.
TEST(Graphics, WidthsFollowTheFontWhateverWasMeasuredBefore)
{
    auto one = NewPicture(10, 10), two = NewPicture(10, 10);
    auto a = one->Graphics(), b = two->Graphics();
    struct Turn {
        Graphics* g;
        int size;
        bool bold, italic;
        const char* text;
    } turns[] = {
        {a.get(), 12, false, false, "Folder"}, {b.get(), 18, false, false, "Folder"},
        {a.get(), 12, true, false, "Folder"},  {b.get(), 12, false, false, "Folder"},
        {a.get(), 12, false, true, "Folder"},  {a.get(), 18, false, false, "Folder name"},
        {b.get(), 18, false, false, "Folder"}, {a.get(), 12, false, false, "Folder"},
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(std::to_string(t.size) + (t.bold ? " bold " : " ") + (t.italic ? "italic " : "") + t.text);
        t.g->TextSize = t.size;
        t.g->Bold = t.bold;
        t.g->Italic = t.italic;
        const QString text = QString::fromUtf8(t.text);
        EXPECT_EQ(t.g->StringWidth(t.text), QFontMetrics(t.g->Font()).horizontalAdvance(text));
        EXPECT_DOUBLE_EQ(t.g->StringWidthF(t.text), QFontMetricsF(t.g->Font()).horizontalAdvance(text));
    }
}

TEST(Graphics, DrawStringDrawsOnTheBaselineInsideItsWidth)
{
    auto p = NewPicture(200, 60);
    auto g = p->Graphics();
    g->TextSize = 16;
    g->ForeColor = Color(0, 0, 0);
    const std::string text = "Hello World";
    const int x = 20, y = 30;
    g->DrawString(text, x, y);
    const QRect ink = ChangedArea(p, kWhite);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.left(), x - 2);
    EXPECT_LE(ink.right(), x + g->StringWidth(text) + 2);
    EXPECT_GT(ink.width(), g->StringWidth(text) / 2);
    EXPECT_GE(ink.top(), y - g->TextAscent() - 1);
    EXPECT_LE(ink.top(), y - 5);   // capitals reach well above the baseline
    EXPECT_LE(ink.bottom(), y + (g->TextHeight() - g->TextAscent()));
    // Markup is not interpreted: a tag is measured and drawn as its characters.
    EXPECT_GT(g->StringWidth("<b>x</b>"), g->StringWidth("x") * 4);
}

// The same paragraph wrapped again at another width or in another size takes the lines found
// there, never those found before for another width or size, whichever came first.
TEST(Graphics, WrappingATextAgainFollowsTheWidthAndTheSize)
{
    auto p = NewPicture(200, 200);
    auto g = p->Graphics();
    const std::string text = "one two three four five six seven eight nine ten";
    const auto lines = [&](double size, int width) {
        g->TextSize = size;
        return g->StringHeight(text, width) / g->TextHeight();
    };
    for (const bool narrowFirst : {true, false}) {
        SCOPED_TRACE(narrowFirst ? "narrow first" : "wide first");
        const int narrow = narrowFirst ? lines(12, 60) : 0;
        const int wide = lines(12, 400);
        const int large = lines(24, 150);
        const int small = lines(12, 150);
        EXPECT_EQ(wide, 1);
        if (narrowFirst) EXPECT_GE(narrow, 3);
        else EXPECT_GE(lines(12, 60), 3);
        EXPECT_GT(large, small);
    }
}

TEST(Graphics, WrappedTextTakesMoreLinesAndCondensedTextStaysInside)
{
    auto p = NewPicture(200, 200);
    auto g = p->Graphics();
    g->TextSize = 12;
    const std::string text = "one two three four five six seven eight nine ten";
    const int line = g->TextHeight();
    EXPECT_EQ(g->StringHeight(text, 0), line);
    const int wrapped = g->StringHeight(text, 60);
    EXPECT_GE(wrapped, 3 * line);
    EXPECT_EQ(wrapped % line, 0);
    EXPECT_EQ(g->StringHeight("a\rb\nc", 0), 3 * line);
    // A single word wider than the line is broken rather than overflowing.
    EXPECT_GE(g->StringHeight("Supercalifragilisticexpialidocious", 40), 2 * line);

    g->DrawString(text, 10, 20, 60);
    const QRect ink = ChangedArea(p, kWhite);
    EXPECT_LE(ink.right(), 10 + 60 + 2);
    EXPECT_GE(ink.bottom(), 20 + line);   // second line drawn below the first

    auto q = NewPicture(200, 40);
    auto h = q->Graphics();
    h->TextSize = 12;
    h->DrawString(text, 10, 20, 50, true);
    const QRect one = ChangedArea(q, kWhite);
    EXPECT_LE(one.right(), 10 + 50 + 1);
    EXPECT_LT(one.bottom(), 20 + line);   // one line only
}

TEST(Graphics, DrawPictureHonoursMaskAndTransparentWhite)
{
    // Source: left half red, right half blue; mask: left half white (transparent),
    // right half black (opaque) but one grey column.
    auto src = NewPicture(10, 4);
    src->Graphics()->ForeColor = kRed;
    src->Graphics()->FillRect(0, 0, 5, 4);
    src->Graphics()->ForeColor = kBlue;
    src->Graphics()->FillRect(5, 0, 5, 4);
    auto mask = src->Mask(true);
    ASSERT_TRUE(mask);
    EXPECT_EQ(At(mask, 0, 0), Color(0, 0, 0));   // a new mask is opaque
    mask->Graphics()->ForeColor = kWhite;
    mask->Graphics()->FillRect(0, 0, 5, 4);
    mask->Graphics()->ForeColor = Color(128, 128, 128);
    mask->Graphics()->FillRect(9, 0, 1, 4);

    auto dest = NewPicture(20, 10);
    dest->Graphics()->ForeColor = kGreen;
    dest->Graphics()->FillRect(0, 0, 20, 10);
    dest->Graphics()->DrawPicture(src, 3, 2);
    for (int x = 3; x < 8; ++x) EXPECT_EQ(At(dest, x, 3), kGreen) << x;   // masked: untouched
    for (int x = 8; x < 12; ++x) EXPECT_EQ(At(dest, x, 3), kBlue) << x;
    const Color mixed = At(dest, 12, 3);   // grey mask: half blue, half green
    EXPECT_NEAR(mixed.Blue, 127, 3);
    EXPECT_NEAR(mixed.Green, 128, 3);
    EXPECT_EQ(At(dest, 13, 3), kGreen);

    // Changing the mask after a draw is seen by the next draw (no stale cache).
    mask->Graphics()->ForeColor = Color(0, 0, 0);
    mask->Graphics()->FillRect(0, 0, 10, 4);
    dest->Graphics()->DrawPicture(src, 3, 2);
    EXPECT_EQ(At(dest, 3, 3), kRed);

    // Transparent = 1: white pixels leave the destination alone.
    auto sticker = NewPicture(6, 6, 1);
    sticker->Transparent = 1;
    sticker->Graphics()->ForeColor = Color(0, 0, 0);
    sticker->Graphics()->FillRect(0, 0, 3, 6);
    auto back = NewPicture(6, 6);
    back->Graphics()->ForeColor = kRed;
    back->Graphics()->FillRect(0, 0, 6, 6);
    back->Graphics()->DrawPicture(sticker, 0, 0);
    EXPECT_EQ(At(back, 1, 1), Color(0, 0, 0));
    EXPECT_EQ(At(back, 4, 4), kRed);

    EXPECT_THROW(back->Graphics()->DrawPicture(Ref<Picture>(), 0, 0), NilObjectException);
}

TEST(Graphics, DrawPictureScalesASourceRectangle)
{
    auto src = NewPicture(4, 4);
    auto g = src->Graphics();
    g->ForeColor = kRed;
    g->FillRect(0, 0, 2, 2);
    g->ForeColor = kBlue;
    g->FillRect(2, 2, 2, 2);
    auto dest = NewPicture(30, 30);
    // The blue quarter only, blown up to 20 x 20 at (5, 5).
    dest->Graphics()->DrawPicture(src, 5, 5, 20, 20, 2, 2, 2, 2);
    EXPECT_EQ(ChangedArea(dest, kWhite), QRect(5, 5, 20, 20));
    EXPECT_EQ(At(dest, 15, 15), kBlue);
    // The whole picture into a rectangle: each quarter fills its quarter.
    auto whole = NewPicture(40, 40);
    whole->Graphics()->DrawPicture(src, 0, 0, 40, 40, 0, 0, 4, 4);
    EXPECT_EQ(At(whole, 5, 5), kRed);
    EXPECT_EQ(At(whole, 35, 35), kBlue);
    EXPECT_EQ(At(whole, 35, 5), kWhite);
}

TEST(Graphics, OneBitPicturesDrawOnlyBlackAndWhite)
{
    auto p = NewPicture(120, 30, 1);
    auto g = p->Graphics();
    g->TextSize = 15;
    g->ForeColor = Color(200, 30, 30);   // dark enough to become black
    g->DrawString("Anti-aliased?", 2, 20);
    g->FillOval(90, 2, 25, 25);
    int black = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) {
            const Color c = At(p, x, y);
            ASSERT_TRUE(c == kWhite || c == Color(0, 0, 0)) << x << "," << y;
            black += c == Color(0, 0, 0);
        }
    EXPECT_GT(black, 100);
}

TEST(Graphics, ClipAndCanvasTargets)
{
    auto p = NewPicture(30, 30);
    auto g = p->Graphics();
    g->ForeColor = kRed;
    auto c = g->Clip(10, 10, 5, 5);
    EXPECT_EQ(c->Width(), 5);
    EXPECT_EQ(c->ForeColor, kRed);   // starts with the parent's state
    c->FillRect(-10, -10, 100, 100);
    EXPECT_EQ(ChangedArea(p, kWhite), QRect(10, 10, 5, 5));
    c->ForeColor = kBlue;
    c->FillRect(0, 0, 1, 1);
    EXPECT_EQ(At(p, 10, 10), kBlue);
    EXPECT_EQ(g->ForeColor, kRed);   // the parent's state is its own

    g->ClearRect(0, 0, 30, 30);
    g->SetClipRect(0, 0, 3, 3);
    g->FillRect(0, 0, 30, 30);
    EXPECT_EQ(ChangedArea(p, kWhite), QRect(0, 0, 3, 3));
    g->ClearClipRect();

    // A canvas hands its backing image and its area; drawing lands offset, clipped,
    // and the canvas hears which rectangle changed.
    QImage backing(50, 40, QImage::Format_ARGB32);
    backing.fill(Qt::white);
    Graphics cg(&backing, QRect(20, 10, 15, 15));
    std::vector<QRect> changed;
    cg.Changed = [&](const QRect& r) { changed.push_back(r); };
    cg.ForeColor = kGreen;
    cg.FillRect(0, 0, 100, 2);
    EXPECT_EQ(backing.pixel(20, 10), qRgb(0, 255, 0));
    EXPECT_EQ(backing.pixel(34, 11), qRgb(0, 255, 0));
    EXPECT_EQ(backing.pixel(35, 11), qRgb(255, 255, 255));
    EXPECT_EQ(backing.pixel(19, 10), qRgb(255, 255, 255));
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], QRect(20, 10, 15, 2));
    EXPECT_EQ(cg.Pixel(0, 0), kGreen);
    EXPECT_EQ(cg.Pixel(20, 0), Color());   // outside the area: black

    // After a resize the canvas points the Graphics at its new image.
    backing = QImage(80, 80, QImage::Format_ARGB32);
    backing.fill(Qt::white);
    cg.SetTarget(&backing, QRect(0, 0, 80, 80));
    cg.FillRect(70, 70, 5, 5);
    EXPECT_EQ(backing.pixel(72, 72), qRgb(0, 255, 0));

    // A painter someone else opened (a widget's paint event).
    QImage screen(20, 20, QImage::Format_ARGB32);
    screen.fill(Qt::white);
    {
        QPainter painter(&screen);
        Graphics pg(&painter, 20, 20);
        pg.ForeColor = kBlue;
        pg.FillRect(4, 4, 2, 2);
        auto inner = pg.Clip(10, 10, 4, 4);
        inner->ForeColor = kRed;
        inner->FillRect(0, 0, 50, 50);
    }
    EXPECT_EQ(screen.pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(screen.pixel(13, 13), qRgb(255, 0, 0));
    EXPECT_EQ(screen.pixel(14, 14), qRgb(255, 255, 255));
}

TEST(Picture, RGBSurfaceCopyAndScale)
{
    auto p = NewPicture(8, 8);
    auto s = p->RGBSurface();
    s.SetPixel(3, 4, Color(1, 2, 3));
    s.SetPixel(-1, 0, kRed);   // ignored
    s.SetPixel(8, 0, kRed);    // ignored
    EXPECT_EQ(s.Pixel(3, 4), Color(1, 2, 3));
    EXPECT_EQ(s.Pixel(100, 100), Color());
    EXPECT_EQ(ChangedArea(p, kWhite), QRect(3, 4, 1, 1));

    p->Mask(true)->RGBSurface().SetPixel(0, 0, kWhite);
    auto copy = p->Copy();
    copy->RGBSurface().SetPixel(3, 4, kRed);
    EXPECT_EQ(At(p, 3, 4), Color(1, 2, 3));   // the copy is independent
    ASSERT_TRUE(copy->HasMask());
    EXPECT_EQ(At(copy->Mask(false), 0, 0), kWhite);

    auto big = p->Scaled(16, 24);
    EXPECT_EQ(big->Width(), 16);
    EXPECT_EQ(big->Height(), 24);
    ASSERT_TRUE(big->HasMask());
    EXPECT_EQ(big->Mask(false)->Height(), 24);
}

TEST(Picture, FilesOpenByRawBytePathAndBadFilesGiveNil)
{
    testfs::TempDir dir;
    auto p = NewPicture(6, 3);
    p->Graphics()->ForeColor = kRed;
    p->Graphics()->FillRect(0, 0, 3, 3);
    p->Mask(true)->RGBSurface().SetPixel(5, 2, kWhite);

    // A name that is not valid UTF-8 must still be written and read.
    const std::string odd = dir.path() + "/pic-\xff\xfe.png";
    ASSERT_TRUE(SavePictureFile(*p, odd, "PNG"));
    struct stat st {};
    ASSERT_EQ(::stat(odd.c_str(), &st), 0);
    auto back = OpenPictureFile(odd);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Width(), 6);
    EXPECT_EQ(At(back, 1, 1), kRed);
    EXPECT_EQ(At(back, 4, 1), kWhite);
    EXPECT_EQ(qAlpha(back->Image().pixel(5, 2)), 0);   // the mask became transparency
    EXPECT_EQ(qAlpha(back->Image().pixel(4, 2)), 255);

    // Same bytes through memory, and JPEG/BMP files too.
    auto fromBytes = PictureFromBytes(PictureToPNG(*p));
    ASSERT_TRUE(fromBytes);
    EXPECT_EQ(At(fromBytes, 0, 0), kRed);
    for (const char* fmt : {"JPEG", "BMP", "TIFF", "GIF"}) {
        const std::string path = dir.path() + "/pic." + fmt;
        if (!SavePictureFile(*p, path, fmt)) continue;   // a format this Qt cannot write
        auto r = OpenPictureFile(path);
        ASSERT_TRUE(r) << fmt;
        EXPECT_EQ(r->Height(), 3) << fmt;
    }

    const std::string garbage = dir.path() + "/garbage.png";
    {
        const int fd = ::open(garbage.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "not a picture", 13), 13);
        ::close(fd);
    }
    EXPECT_FALSE(OpenPictureFile(garbage));
    EXPECT_FALSE(OpenPictureFile(dir.path() + "/missing.png"));
    EXPECT_FALSE(OpenPictureFile(dir.path()));   // a folder
    EXPECT_FALSE(OpenPictureFile(""));
    EXPECT_FALSE(OpenPictureFile(std::string("/tmp/a\0b", 8)));
    EXPECT_FALSE(PictureFromBytes("junk"));

    // A FIFO with no writer must not hang the caller.
    const std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(OpenPictureFile(fifo));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(Graphics, FontNamesAndAlertIcons)
{
    auto p = NewPicture(60, 60);
    auto g = p->Graphics();
    const QString appFamily = Graphics::MakeFont("", 12, false, false, false).family();
    for (const char* name : {"System", "smallSystem", "SYSTEM"}) {
        g->TextFont = name;
        EXPECT_EQ(g->Font().family(), appFamily) << name;
    }
    g->TextFont = "Geneva";   // not installed here: still measures and draws
    EXPECT_GT(g->StringWidth("Geneva"), 0);

    g->DrawCautionIcon(4, 6);
    const QRect ink = ChangedArea(p, kWhite);
    ASSERT_FALSE(ink.isNull());
    EXPECT_TRUE(QRect(4, 6, 32, 32).contains(ink))
        << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
}

TEST(Graphics, EveryShapeStaysInsideItsRectangle)
{
    struct Case {
        const char* name;
        std::function<void(Graphics&)> draw;
    } cases[] = {
        {"FillOval", [](Graphics& g) { g.FillOval(7, 5, 20, 12); }},
        {"DrawOval", [](Graphics& g) { g.DrawOval(7, 5, 20, 12); }},
        {"FillRoundRect", [](Graphics& g) { g.FillRoundRect(7, 5, 20, 12, 6, 6); }},
        {"DrawRoundRect", [](Graphics& g) { g.DrawRoundRect(7, 5, 20, 12, 6, 6); }},
        {"DrawRect", [](Graphics& g) { g.DrawRect(7, 5, 20, 12); }},
        {"FillRect", [](Graphics& g) { g.FillRect(7, 5, 20, 12); }},
        {"DrawPolygon",
         [](Graphics& g) {
             g.DrawPolygon(Array<int32_t>{0, 7, 5, 26, 5, 16, 16});
         }},
    };
    for (const auto& c : cases) {
        for (int pen : {1, 3}) {
            auto p = NewPicture(40, 30);
            auto g = p->Graphics();
            g->ForeColor = kBlue;
            g->PenWidth = pen;
            g->PenHeight = pen;
            c.draw(*g);
            const QRect ink = ChangedArea(p, kWhite);
            ASSERT_FALSE(ink.isNull()) << c.name;
            // A polygon's outline is a path through its points: a thick pen spreads half its width around it.
            const int spread = std::string(c.name) == "DrawPolygon" ? pen / 2 + 1 : 0;
            EXPECT_TRUE(QRect(7, 5, 20, 12).adjusted(-spread, -spread, spread, spread).contains(ink))
                << c.name << " pen " << pen << ": " << ink.x() << "," << ink.y() << " " << ink.width() << "x"
                << ink.height();
        }
    }
}

TEST(Graphics, UnroundedTextWidthAddsUpWhereRoundedWidthsDrift)
{
    auto p = NewPicture(1, 1);
    auto g = p->Graphics();
    bool sawFraction = false;
    for (int size : {9, 10, 11, 12, 13, 17}) {
        g->TextSize = size;
        const double one = g->StringWidthF("i");
        const double ten = g->StringWidthF("iiiiiiiiii");
        EXPECT_NEAR(ten, 10 * one, 0.01) << size;
        EXPECT_NEAR(g->StringWidthF("Folder name 123.txt"), g->StringWidth("Folder name 123.txt"), 1.0) << size;
        if (one != static_cast<int>(one)) sawFraction = true;
        // Several lines: the widest.
        EXPECT_DOUBLE_EQ(g->StringWidthF("ii\riiiiiiiiii\ri"), ten) << size;
    }
    // Font sizes whose glyphs advance by fractions of a pixel exist among these.
    EXPECT_TRUE(sawFraction);
    EXPECT_EQ(g->StringWidthF(""), 0.0);
}
