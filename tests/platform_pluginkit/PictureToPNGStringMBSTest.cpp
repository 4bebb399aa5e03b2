/*
 * Writes a masked picture to PNG bytes and decodes them again, so that size, colour and
 * transparency are checked on what a reader of the PNG gets.
 */
#include <gtest/gtest.h>

#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/pluginkit/PictureToPNGStringMBS.h"

using fw::Ref;

TEST(PictureToPNGStringMBS, WritesThePictureWithItsMaskAsAlpha)
{
    auto pic = fw::NewPicture(8, 4);
    pic->Graphics()->ForeColor = fw::Color(10, 20, 30);
    pic->Graphics()->FillRect(0, 0, 8, 4);
    auto mask = pic->Mask(true);
    mask->Graphics()->ForeColor = fw::Color(255, 255, 255);
    // White in the mask means transparent: x 0 to 3 turns to alpha 0, while x 4 to 7 stays opaque.
    mask->Graphics()->FillRect(0, 0, 4, 4);   // the left half transparent

    const std::string png = pluginkit::PictureToPNGStringMBS(pic, 0.0);
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n", 8), 0);
    Ref<fw::Picture> back = fw::PictureFromBytes(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Width(), 8);
    EXPECT_EQ(back->Height(), 4);
    const QImage img = back->Composited();
    EXPECT_EQ(qAlpha(img.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(img.pixel(6, 1)), 255);
    // The AND drops the alpha byte; 10, 20, 30 is 0x0A, 0x14, 0x1E.
    EXPECT_EQ(img.pixel(6, 1) & 0xFFFFFF, 0x0A141Eu);
    EXPECT_THROW(pluginkit::PictureToPNGStringMBS(nullptr), fw::NilObjectException);
}
