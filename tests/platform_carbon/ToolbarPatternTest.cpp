/*
 * Checks pattern fills and typed icon references against a temporary bundle folder. WriteTile
 * saves a small picture under the pattern's number, BundleScope makes the folder the program's
 * bundle, and GetPixPat then finds the picture there. The fills are read back pixel by pixel.
 */
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>

#include "platform/carbon/IconRefs.h"
#include "platform/carbon/QuickDraw.h"
#include "platform/fw/files/Bundle.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "support/FileFixture.h"

using namespace carbon;

namespace {

// A 4 x 2 tile: red on the left half, blue on the right.
void WriteTile(const std::string& path)
{
    QImage tile(4, 2, QImage::Format_ARGB32);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y) tile.setPixel(x, y, x < 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    ASSERT_TRUE(tile.save(QString::fromStdString(path), "PNG"));
}

// Initialising old_ comes before the constructor body, so the previous path is saved before it is
// replaced. Declared after the temporary folder, the scope ends first and puts the path back while
// the folder object still lives.
class BundleScope {
public:
    explicit BundleScope(const std::string& contents) : old_(fw::BundleContentsPath())
    {
        fw::SetBundleContentsPathForTesting(contents);
    }
    ~BundleScope() { fw::SetBundleContentsPathForTesting(old_); }

private:
    std::string old_;
};

}   // namespace

TEST(ToolbarPatternTest, APatternTilesFromThePortOriginInsideTheRectangleOnly)
{
    testfs::TempDir dir;
    dir.Dir("Contents");
    dir.Dir("Contents/Resources");
    WriteTile(dir / "Contents/Resources/5000.png");
    BundleScope bundle(dir / "Contents");
    PixPatHandle pattern = GetPixPat(5000);
    ASSERT_NE(pattern, nullptr);
    auto pic = fw::NewPicture(20, 10);
    pic->Image().fill(qRgb(255, 255, 255));
    {
        PortScope port(pic->Graphics());
        Rect r;
        SetRect(&r, 3, 1, 13, 5);   // left, top, right, bottom
        EXPECT_EQ(FillCRect(&r, pattern), kNoErr);
        Rect empty;
        // Left and right are both 5, so the rectangle has no width.
        SetRect(&empty, 5, 5, 5, 9);
        EXPECT_EQ(FillCRect(&empty, pattern), kParamErr);
    }
    const QImage& img = pic->Image();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 3 && x < 13 && y >= 1 && y < 5;
            // The tile's phase comes from the port's origin, not from the rectangle. At the left
            // edge x is 3, and 3 % 4 is 3, so the first column is blue; a tile started at the
            // rectangle would be red there.
            const QRgb expected = !inside ? qRgb(255, 255, 255) : (x % 4 < 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
            ASSERT_EQ(img.pixel(x, y), expected) << x << "," << y;
        }
    DisposePixPat(pattern);
}

TEST(ToolbarPatternTest, AMissingPatternStillFillsPlainAndNoPortDrawsNothing)
{
    testfs::TempDir dir;
    dir.Dir("Contents");
    BundleScope bundle(dir / "Contents");
    PixPatHandle pattern = GetPixPat(5000);
    // A missing picture still gives a usable handle, so callers get a plain fill instead of an
    // error.
    ASSERT_NE(pattern, nullptr);
    Rect r;
    SetRect(&r, 0, 0, 8, 8);
    EXPECT_EQ(FillCRect(&r, pattern), kParamErr);   // no port
    auto pic = fw::NewPicture(8, 8);
    pic->Image().fill(qRgb(1, 2, 3));
    {
        PortScope port(pic->Graphics());
        EXPECT_EQ(FillCRect(&r, pattern), kNoErr);
        EXPECT_EQ(FillCRect(&r, nullptr), kParamErr);
    }
    // The plain colour itself is left open: it must differ from the background and be the same in
    // opposite corners.
    const QRgb first = pic->Image().pixel(0, 0);
    EXPECT_NE(first, qRgb(1, 2, 3));
    EXPECT_EQ(pic->Image().pixel(7, 7), first);
    DisposePixPat(pattern);
}

TEST(ToolbarPatternTest, IconsByTypeAreCountedReferences)
{
    testfs::TempDir dir;
    IconRef folder = nullptr, byPath = nullptr, unknown = nullptr;
    const int32_t live = LiveIconRefCount();
    ASSERT_EQ(GetIconRef(kOnAppropriateDisk, FourCharCode("MACS"), FourCharCode("fold"), &folder), noErr);
    ASSERT_EQ(GetIconRefFromPath(dir.path(), &byPath), noErr);
    // A type nobody knows still gets a reference, which counts and must be released like the
    // others.
    ASSERT_EQ(GetIconRef(kOnAppropriateDisk, 0, FourCharCode("zzzz"), &unknown), noErr);
    EXPECT_EQ(LiveIconRefCount(), live + 3);
    QIcon a, b, c;
    ASSERT_TRUE(IconRefGetQIcon(folder, &a));
    ASSERT_TRUE(IconRefGetQIcon(byPath, &b));
    ASSERT_TRUE(IconRefGetQIcon(unknown, &c));
    // The folder type draws as a folder does.
    EXPECT_EQ(a.pixmap(32).toImage(), b.pixmap(32).toImage());
    EXPECT_FALSE(c.isNull());
    for (IconRef r : {folder, byPath, unknown}) EXPECT_EQ(ReleaseIconRef(r), noErr);
    EXPECT_EQ(LiveIconRefCount(), live);
    // The reference was released above, so it no longer yields an icon.
    EXPECT_FALSE(IconRefGetQIcon(folder, &a));
}
