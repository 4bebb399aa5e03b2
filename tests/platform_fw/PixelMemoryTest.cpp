#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <QImage>

#include <vector>

#include "platform/fw/gui/PixelMemory.h"
#include "platform/fw/runtime/HeapPages.h"

using namespace fw;

namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

}   // namespace

// Small images stay on the heap; large ones come from pixel memory and can be drawn on.
TEST(PixelMemoryTest, LargeImagesComeFromPixelMemory)
{
    struct Case {
        QSize size;
        bool held;
    };
    for (const Case& c : {Case{{64, 64}, false}, Case{{300, 200}, true}, Case{{3000, 2000}, true}}) {
        SCOPED_TRACE(c.size.width());
        QImage img = PixelMemory::MakeImage(c.size, kFormat);
        ASSERT_EQ(img.size(), c.size);
        EXPECT_EQ(PixelMemory::Holds(img.constBits()), c.held);
        img.fill(Qt::red);
        EXPECT_EQ(img.pixelColor(c.size.width() - 1, c.size.height() - 1), QColor(Qt::red));
        EXPECT_EQ(img.constBits(), img.bits());   // drawn on in place
    }
}

// Memory an image gave back joins its free neighbours: two images' room holds one of both
// sizes, in the same place, and nothing more is asked of the system.
TEST(PixelMemoryTest, GivenBackMemoryJoinsItsNeighboursForTheNextImage)
{
    const QSize mib(512, 512);   // 1 MiB
    QImage a = PixelMemory::MakeImage(mib, kFormat);
    QImage b = PixelMemory::MakeImage(mib, kFormat);
    QImage c = PixelMemory::MakeImage(mib, kFormat);
    ASSERT_TRUE(PixelMemory::Holds(a.constBits()) && PixelMemory::Holds(b.constBits()));
    ASSERT_EQ(b.constBits(), a.constBits() + a.sizeInBytes());
    const uchar* const at = a.constBits();
    const PixelMemory::Usage three = PixelMemory::CurrentUsage();

    QImage copy = b;   // a copy keeps the memory until it goes too
    a = QImage();
    b = QImage();
    EXPECT_EQ(PixelMemory::CurrentUsage().inUse, three.inUse - static_cast<size_t>(copy.sizeInBytes()));
    copy = QImage();
    EXPECT_EQ(PixelMemory::CurrentUsage().inUse, three.inUse - 2 * static_cast<size_t>(c.sizeInBytes()));

    const QImage both = PixelMemory::MakeImage(QSize(512, 1024), kFormat);
    EXPECT_EQ(both.constBits(), at);
    EXPECT_EQ(PixelMemory::CurrentUsage().mapped, three.mapped);
}

// While the program starts, the image that takes the last empty region has the next region
// mapped with its pages already in memory, for the next window's images; once the start is
// over, memory is mapped only as images need it. Each image here fills a region of its own.
TEST(PixelMemoryTest, WhileTheProgramStartsTheNextRegionIsReadiedAhead)
{
    const QSize whole(2048, 2048);   // 16 MiB
    const auto resident = [](const QImage& img) {
        const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> in(static_cast<size_t>(img.sizeInBytes()) / page);
        if (::mincore(const_cast<uchar*>(img.constBits()), static_cast<size_t>(img.sizeInBytes()), in.data()) != 0)
            return false;
        for (unsigned char p : in)
            if (!(p & 1)) return false;
        return true;
    };
    for (const bool starting : {true, false}) {
        SCOPED_TRACE(starting ? "during the start" : "after the start");
        fw::HeapPages::UseHugePages();
        fw::HeapPages::RestartForTesting();
        if (!starting) fw::HeapPages::EndOfStart();
        std::vector<QImage> held;
        for (int i = 0; i < 3; ++i) {
            held.push_back(PixelMemory::MakeImage(whole, kFormat));
            ASSERT_TRUE(PixelMemory::Holds(held.back().constBits()));
        }
        // Nothing was written to the last one: its pages are in memory only when readied.
        EXPECT_EQ(resident(held.back()), starting);
    }
    fw::HeapPages::EndOfStart();
}
