/*
 * Checks MacIcon against real items in temporary folders: the icon name and validity it derives
 * from an item, and the pixels it renders. The rendering tests set a size, then compare pictures
 * from Render, Operator_Convert or Draw pixel by pixel or by identity. The cache miss counter is
 * shared by all icons, so the cache test compares differences in it, not absolute values.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "support/FileFixture.h"
#include "fs/FileCommands.h"
#include "fs/MacIcon.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/gui/Picture.h"

using testfs::TempDir;
using testfs::WriteFile;

TEST(MacIcon, IconsFollowTheKindOfItem)
{
    TempDir t;
    testfs::MakeDir(t / "dir");
    WriteFile(t / "page.txt", "x");
    EXPECT_EQ(MacIcon(t.Item("dir")).IconName(), "folder");
    EXPECT_EQ(MacIcon(FileCommands::FSMakeFSRef(t.Item("page.txt"))).IconName(), "text-plain");
    EXPECT_EQ(MacIcon(fw::FolderItem::FromPath("/")).IconName(), "drive-harddisk");
    EXPECT_TRUE(MacIcon(t.Item("dir")).IsValid());
    EXPECT_FALSE(MacIcon(t.Item("missing")).IsValid());
    // A null reference throws at construction, unlike a missing file, which yields an icon that is
    // merely not valid.
    EXPECT_THROW(MacIcon(fw::Ref<fw::MemoryBlock>{}), fw::NilObjectException);
    EXPECT_THROW(MacIcon(fw::Ref<fw::FolderItem>{}), fw::NilObjectException);
}

TEST(MacIcon, IconsAreCachedPerTypeAndSize)
{
    TempDir t;
    WriteFile(t / "a.cachetest-one", "");
    WriteFile(t / "b.txt", "");
    WriteFile(t / "c.txt", "");
    // Static, so repeated runs in one process move on: the first uses 42 and 43, the next 44 and
    // 45, and the miss count stays exact.
    static int32_t size = 40;   // a size no earlier run has drawn
    size += 2;
    MacIcon first(t.Item("b.txt"));
    first.Size(size);
    first.Render();
    // Read after the first render, so that the miss it may have caused is not counted.
    const int64_t misses = MacIcon::CacheMisses();
    MacIcon second(t.Item("c.txt"));
    second.Size(size);
    EXPECT_FALSE(second.Render().isNull());
    EXPECT_EQ(MacIcon::CacheMisses(), misses);   // same type, same size
    second.Size(size + 1);
    second.Render();
    EXPECT_EQ(MacIcon::CacheMisses(), misses + 1);
}

TEST(MacIcon, SettersDropTheCachedPictureOnlyOnChange)
{
    TempDir t;
    testfs::MakeDir(t / "dir");
    MacIcon icon(t.Item("dir"));
    // Sizes below 1 are raised to 1, so 0 and -5 read back the same.
    icon.Size(0);
    EXPECT_EQ(icon.Size(), 1);
    icon.Size(-5);
    EXPECT_EQ(icon.Size(), 1);
    icon.Size(16);
    auto pic = icon.Operator_Convert();
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->Width(), 16);
    icon.Size(16);
    icon.Transform(0);
    icon.Alignment(0);
    icon.Background(-2);
    EXPECT_EQ(icon.Operator_Convert(), pic);
    icon.Alignment(5);
    EXPECT_NE(icon.Operator_Convert(), pic);
}

TEST(MacIcon, LabelTintsAndDisabledFades)
{
    TempDir t;
    testfs::MakeDir(t / "dir");
    MacIcon icon(t.Item("dir"));
    icon.Size(32);
    const QImage plain = icon.Render();
    icon.Transform(MacIcon::kTransformLabel1 * 6);   // red
    const QImage red = icon.Render();
    icon.Transform(MacIcon::kTransformDisabled);
    const QImage dim = icon.Render();
    ASSERT_EQ(plain.size(), red.size());
    long redShift = 0, alphaPlain = 0, alphaDim = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb p = plain.pixel(x, y), r = red.pixel(x, y);
            // Sums how much further red exceeds green than in the plain icon, which cancels the
            // icon's own colour. A pixel going from (100, 100) to (150, 90) in red and green adds
            // 60.
            redShift += (qRed(r) - qGreen(r)) - (qRed(p) - qGreen(p));
            alphaPlain += qAlpha(p);
            alphaDim += qAlpha(dim.pixel(x, y));
            EXPECT_EQ(qAlpha(p), qAlpha(r));   // the tint stays inside the icon's shape
        }
    EXPECT_GT(redShift, 0);
    EXPECT_LT(alphaDim, alphaPlain);
}

TEST(MacIcon, HitTestUsesTheQuickDrawRectangle)
{
    TempDir t;
    testfs::MakeDir(t / "dir");
    MacIcon icon(t.Item("dir"));
    icon.Size(32);
    const QImage img = icon.Render();
    // Finds the first pixel that is not fully transparent. The break leaves only the inner loop;
    // ox turning non-negative ends the outer one.
    int ox = -1, oy = -1;
    for (int y = 0; y < img.height() && ox < 0; ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0) {
                ox = x;
                oy = y;
                break;
            }
    ASSERT_GE(ox, 0);
    EXPECT_TRUE(icon.ContainsPoint(10, 20, 10 + ox, 20 + oy));
    EXPECT_FALSE(icon.ContainsPoint(10, 20, 10 + 31, 20 + oy));   // right edge lies outside
    EXPECT_FALSE(icon.ContainsPoint(10, 20, 10 + ox, 20 + 31));   // bottom edge too
    EXPECT_FALSE(icon.ContainsPoint(10, 20, 9, 20 + oy));
    EXPECT_FALSE(MacIcon(t.Item("missing")).ContainsPoint(0, 0));
}

TEST(MacIcon, DrawsIntoGraphics)
{
    TempDir t;
    testfs::MakeDir(t / "dir");
    MacIcon icon(t.Item("dir"));
    icon.Size(24);
    auto pic = fw::NewPicture(40, 40);
    // On solid white, a pixel of any other colour must come from the icon.
    pic->Image().fill(Qt::white);
    icon.Draw(*pic->Graphics(), 8, 8);
    int changed = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (pic->Image().pixel(x, y) != qRgb(255, 255, 255)) {
                ++changed;
                // A 24 pixel icon at 8 may touch only 8 to 30, which is 23 pixels each way.
                EXPECT_TRUE(x >= 8 && x < 8 + 23 && y >= 8 && y < 8 + 23) << x << "," << y;
            }
    // Without this, a Draw that painted nothing would pass.
    EXPECT_GT(changed, 0);
}
