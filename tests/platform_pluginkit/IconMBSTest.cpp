/*
 * Checks icon drawing by looking at pixels. Icons are drawn on a white picture, and whatever is no
 * longer white is counted inside and outside the requested box. The results are compared with a
 * direct PlotIconRef call or with one another, so no reference images are needed. Other tests
 * follow the count of live icon references and the error codes for missing items, nil graphics and
 * empty boxes.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <vector>

#include "platform/carbon/IconRefs.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/pluginkit/IconMBS.h"
#include "support/FileFixture.h"

using pluginkit::IconMBS;
using testfs::TempDir;

namespace {

// The 120 by 80 canvas is larger than the boxes drawn on it, which leaves a white margin where
// stray drawing shows up.
fw::Ref<fw::Picture> WhitePicture()
{
    auto pic = fw::NewPicture(120, 80);
    pic->Image().fill(qRgb(255, 255, 255));
    return pic;
}

// Pixels no longer white inside and outside the box (x, y, w, h).
std::pair<int, int> Changed(const fw::Picture& pic, int x0, int y0, int w, int h)
{
    int inside = 0, outside = 0;
    const QImage& img = pic.Image();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixel(x, y) == qRgb(255, 255, 255)) continue;
            // The box is half open: with x0 = 70 and w = 32, columns 70 to 101 are inside and 102
            // is outside. A box of zero width has no inside at all.
            ++((x >= x0 && x < x0 + w && y >= y0 && y < y0 + h) ? inside : outside);
        }
    return {inside, outside};
}

}   // namespace

// DrawIcon is Icon Services' plot at the box (x, y, width, height): the same pixels as
// PlotIconRef given the rectangle, inside the box only.
TEST(IconMBS, DrawsTheItemsIconInTheBoxAsIconServicesDoes)
{
    TempDir t;
    testfs::WriteFile(t / "notes.txt", "words");
    testfs::MakeDir(t / "Folder");
    struct Row {
        const char* name;
        int32_t x, y, w, h, align, transform;
    } rows[] = {
        {"notes.txt", 0, 0, 16, 16, carbon::kAlignNone, carbon::kTransformNone},
        {"notes.txt", 70, 10, 32, 32, carbon::kAlignNone, carbon::kTransformSelected},
        {"Folder", 8, 30, 48, 32, carbon::kAlignLeft, carbon::kTransformNone},   // wider than tall
        {"Folder", 40, 4, 20, 60, carbon::kAlignBottom, carbon::kTransformOpen},
    };
    for (const Row& r : rows) {
        IconMBS icon(t.Item(r.name));
        ASSERT_TRUE(icon.IsValid()) << r.name;
        auto drawn = WhitePicture();
        EXPECT_EQ(icon.DrawIcon(drawn->Graphics(), r.x, r.y, r.w, r.h, r.align, r.transform), carbon::noErr);
        const auto [inside, outside] = Changed(*drawn, r.x, r.y, r.w, r.h);
        // Asking for more than 20 changed pixels rules out an icon that left next to nothing
        // behind.
        EXPECT_GT(inside, 20) << r.name << " at " << r.x << "," << r.y;
        EXPECT_EQ(outside, 0) << r.name << " at " << r.x << "," << r.y;

        carbon::IconRef ref = nullptr;
        ASSERT_EQ(carbon::GetIconRefFromPath(t / r.name, &ref), carbon::noErr);
        auto plotted = WhitePicture();
        {
            // PlotIconRef takes no graphics argument and draws into the current port, so the
            // picture is made current for this block.
            carbon::PortScope port(plotted->Graphics());
            // A Rect lists top, left, bottom, right, so the box 70, 10, 32, 32 becomes 10, 70, 42,
            // 102. The casts are needed because braces do not allow narrowing to 16 bits.
            const carbon::Rect box{static_cast<int16_t>(r.y), static_cast<int16_t>(r.x),
                                   static_cast<int16_t>(r.y + r.h), static_cast<int16_t>(r.x + r.w)};
            EXPECT_EQ(carbon::PlotIconRef(&box, r.align, r.transform, 0, ref), carbon::noErr);
        }
        // The reference from GetIconRefFromPath belongs to this test, which has to give it back
        // itself.
        carbon::ReleaseIconRef(ref);
        EXPECT_EQ(drawn->Image(), plotted->Image()) << r.name << " at " << r.x << "," << r.y;
    }
}

// A Finder label in the transform (label number x 0x100) tints the icon: each label its own
// colour, label 0 the plain icon.
TEST(IconMBS, LabelTransformsTintTheIcon)
{
    TempDir t;
    testfs::MakeDir(t / "Folder");
    IconMBS icon(t.Item("Folder"));
    std::vector<QImage> drawn;
    for (int32_t label = 0; label <= 7; ++label) {
        auto pic = WhitePicture();
        // The label sits in the transform's second byte: label 3 gives 0x300, and label 0 gives no
        // transform bits.
        ASSERT_EQ(icon.DrawIcon(pic->Graphics(), 0, 0, 16, 16, 0, label * carbon::kTransformLabel1), carbon::noErr);
        drawn.push_back(pic->Image().copy(0, 0, 16, 16));
        EXPECT_EQ(Changed(*pic, 0, 0, 16, 16).second, 0) << label;
    }
    auto plain = WhitePicture();
    icon.DrawIcon(plain->Graphics(), 0, 0, 16, 16, 0, carbon::kTransformNone);
    EXPECT_EQ(drawn[0], plain->Image().copy(0, 0, 16, 16));
    // Starting b at a + 1 compares each pair once, 28 pairs for the eight images, so two labels
    // sharing a colour would be caught.
    for (size_t a = 0; a < drawn.size(); ++a)
        for (size_t b = a + 1; b < drawn.size(); ++b) EXPECT_NE(drawn[a], drawn[b]) << "labels " << a << " and " << b;
}

// Each icon holds one reference into the shared cache and gives it back when it goes.
TEST(IconMBS, IconsReleaseTheirCacheReferences)
{
    TempDir t;
    for (int i = 0; i < 20; ++i) testfs::WriteFile(t / ("file" + std::to_string(i) + ".txt"), "x");
    // The count is shared by the process, so the test measures the change from here rather than
    // expecting zero.
    const int32_t before = carbon::LiveIconRefCount();
    {
        // The inner block destroys the vector, and with it the icons, before the count is read
        // again.
        std::vector<std::unique_ptr<IconMBS>> icons;
        for (int i = 0; i < 20; ++i)
            icons.push_back(std::make_unique<IconMBS>(t.Item("file" + std::to_string(i) + ".txt")));
        EXPECT_EQ(carbon::LiveIconRefCount(), before + 20);
    }
    EXPECT_EQ(carbon::LiveIconRefCount(), before);
}

TEST(IconMBS, MissingItemsAndNilGraphicsDrawNothing)
{
    TempDir t;
    testfs::WriteFile(t / "notes.txt", "words");
    auto pic = WhitePicture();

    // A missing item still constructs an icon, one that is not valid and reports its error on
    // drawing; a nil item throws in the constructor instead.
    IconMBS missing(t.Item("gone.txt"));
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(missing.DrawIcon(pic->Graphics(), 0, 0, 32, 32, 0, 0), carbon::invalidIconRefErr);

    IconMBS file(t.Item("notes.txt"));
    EXPECT_EQ(file.DrawIcon(nullptr, 0, 0, 32, 32, 0, 0), carbon::paramErr);
    EXPECT_EQ(file.DrawIcon(pic->Graphics(), 0, 0, 0, 32, 0, 0), carbon::paramErr);   // empty box
    // With an empty box every changed pixel would count as outside, so a pair of zeros means the
    // whole picture is still white after the refused calls.
    EXPECT_EQ(Changed(*pic, 0, 0, 0, 0), std::make_pair(0, 0));

    EXPECT_THROW(IconMBS{nullptr}, fw::NilObjectException);
}
