/*
 * Takes PNG bytes through CFData, CGDataProvider and the PNG decoder into a CGImage, and checks
 * both the image's measurements and that every object made on the way is freed. The provider's
 * retain count is watched in between, because the wrapper, the decoded image and a provider asked
 * back from the image share it.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "cf/CFData.h"
#include "cf/CGDataProvider.h"
#include "cf/CGImage.h"
#include "platform/corefoundation/CFCore.h"
#include "platform/corefoundation/CoreGraphics.h"

namespace {

std::string PNGBytes(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(QColor(10, 20, 30, 128));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes.toStdString();
}

}   // namespace

TEST(CGWrappers, ToolbarRoadGivesA32By32ImageAndBalances)
{
    CFIndex live = CFLiveObjectCount();
    // Repeated so that state left over from one round would disturb a later one; the wrappers end
    // with each round.
    for (int i = 0; i < 10; ++i) {
        auto data = CFData::FromString(PNGBytes(32, 32));
        auto provider = fw::New<CGDataProvider>(data);
        uint32_t decoded = CGImageCreateWithPNGDataProvider(provider->Handle(), nullptr, false, 0);
        ASSERT_NE(decoded, 0u);
        // No release of decoded follows: the image wrapper takes over the reference returned by
        // the Create call, and the balance at the end depends on that.
        auto image = fw::New<CGImage>(decoded);
        EXPECT_EQ(image->Width(), 32);
        EXPECT_EQ(image->Height(), 32);
        EXPECT_EQ(image->BitsPerComponent(), 8);
        // 32 pixels of 4 bytes each, with no padding at the end of the row.
        EXPECT_EQ(image->BytesPerRow(), 128);
        EXPECT_FALSE(image->IsMask());
        image->SetShadow();
        EXPECT_EQ(CFGetRetainCount(provider->Handle()), 2);   // this wrapper and the image
        {
            // The returned wrapper holds a retain of its own, so the count rises from 2 to 3 and
            // drops back when this scope closes.
            auto own = image->DataProvider();
            EXPECT_EQ(own->Handle(), provider->Handle());
            EXPECT_EQ(CFGetRetainCount(provider->Handle()), 3);
        }
        EXPECT_EQ(CFGetRetainCount(provider->Handle()), 2);
    }
    EXPECT_EQ(CFLiveObjectCount(), live);
}

TEST(CGWrappers, NonPNGBytesGiveNoImage)
{
    CFIndex live = CFLiveObjectCount();
    {
        auto data = CFData::FromString("definitely not a PNG");
        // A provider accepts bytes of any kind; only decoding them fails, and it does so by
        // returning zero without raising.
        CGDataProvider provider(data);
        EXPECT_NE(provider.Handle(), 0u);
        EXPECT_EQ(CGImageCreateWithPNGDataProvider(provider.Handle(), nullptr, false, 0), 0u);
        // The normal end of the scope runs the destructor once more, so it must cope with a
        // reference already given up.
        provider.Destructor();
        provider.Destructor();   // a second call releases nothing more
    }
    EXPECT_EQ(CFLiveObjectCount(), live);
    EXPECT_THROW(CGDataProvider(fw::Ref<CFData>()), fw::NilObjectException);
}
