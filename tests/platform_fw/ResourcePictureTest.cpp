/*
 * Checks that pictures opened from one resource file can be drawn on independently, and that new
 * content under the same file name is noticed. Pictures are compared by their pixels and masks
 * after a sibling was changed, so shared pixel data would show up as a difference.
 */
#include <gtest/gtest.h>

#include <string>

#include <QColor>
#include <QImage>

#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "support/FileFixture.h"
#include "support/TestImages.h"

namespace {

const QColor kSand(200, 180, 120);
const QColor kSea(20, 90, 160);

QRgb At(const fw::Ref<fw::Picture>& p, int x, int y) { return p->Image().pixel(x, y); }

}   // namespace

TEST(ResourcePictureTest, EachCallGetsAPictureOfItsOwnToDrawOn)
{
    testfs::TempDir dir;
    const std::string file = dir / "12.png";
    testfs::WriteFile(file, testimages::Encode(8, 6, "PNG", kSand));
    const fw::Ref<fw::Picture> first = fw::OpenResourcePicture(file);
    const fw::Ref<fw::Picture> second = fw::OpenResourcePicture(file);
    ASSERT_TRUE(first && second);
    ASSERT_NE(first.get(), second.get());
    // copy() makes a deep copy of the pixels, so the reference cannot change along with second.
    const QImage original = std::as_const(*second).Image().copy();
    EXPECT_EQ(QColor(At(first, 7, 0)), kSand);

    // Drawn over, pixel by pixel and through its own mask: nobody else's picture changes.
    first->Graphics()->ForeColor = fw::Color(0, 200, 0);
    first->Graphics()->FillRect(0, 0, 8, 6);
    first->RGBSurface().SetPixel(1, 1, fw::Color(1, 2, 3));
    first->Mask(true)->Graphics()->ForeColor = fw::Color(255, 255, 255);
    // The fill covers columns 0 to 3 of the mask; column 6, checked further down, stays outside
    // it.
    first->Mask(true)->Graphics()->FillRect(0, 0, 4, 6);
    EXPECT_EQ(QColor(At(first, 7, 0)), QColor(0, 200, 0));
    EXPECT_EQ(std::as_const(*second).Image(), original);
    EXPECT_FALSE(second->HasMask());

    // Opened after first was drawn over, so changes that had reached a kept decoded image would
    // appear here.
    const fw::Ref<fw::Picture> third = fw::OpenResourcePicture(file);
    ASSERT_TRUE(third);
    EXPECT_EQ(std::as_const(*third).Image(), original);
    EXPECT_FALSE(third->HasMask());
    second->Mask(true)->Graphics()->FillRect(0, 0, 8, 6);
    EXPECT_FALSE(third->HasMask());
    EXPECT_EQ(first->Mask(false)->RGBSurface().Pixel(6, 0), fw::Color(0, 0, 0));

    // The same bytes from memory are the same picture, also a copy of its own.
    const fw::Ref<fw::Picture> fromBytes = fw::ResourcePictureFromBytes(testfs::ReadFile(file));
    ASSERT_TRUE(fromBytes);
    EXPECT_EQ(std::as_const(*fromBytes).Image(), original);
}

TEST(ResourcePictureTest, AFileOfOtherContentIsDecodedAgainAndAFaultyOneGivesNil)
{
    testfs::TempDir dir;
    const std::string file = dir / "13.png";
    struct Row {
        const char* what;
        std::string bytes;
        bool decodes;
        QColor corner;
    };
    // The rows run in order on one path. The pictures have the same 5 by 5 size, so neither name
    // nor dimensions tell them apart; the colour of the corner does.
    const Row rows[] = {
        {"a picture", testimages::Encode(5, 5, "PNG", kSand), true, kSand},
        {"the same name with another picture", testimages::Encode(5, 5, "PNG", kSea), true, kSea},
        {"the first picture again", testimages::Encode(5, 5, "PNG", kSand), true, kSand},
        {"no picture", "not a picture at all", false, {}},
    };
    for (const Row& r : rows) {
        testfs::WriteFile(file, r.bytes);
        const fw::Ref<fw::Picture> p = fw::OpenResourcePicture(file);
        // A Ref converts to false when it holds no picture, which is the expected result for bytes
        // that do not decode.
        ASSERT_EQ(static_cast<bool>(p), r.decodes) << r.what;
        if (p) {
            EXPECT_EQ(QColor(At(p, 4, 0)), r.corner) << r.what;
        }
    }
    EXPECT_FALSE(fw::OpenResourcePicture(dir / "missing.png"));
    // A folder in place of a file gives nil as well.
    EXPECT_FALSE(fw::OpenResourcePicture(dir.path()));
}
