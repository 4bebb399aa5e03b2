/*
 * Exercises picture decoding from files, both at full size and fitted into a square of a given
 * side. The tests write images, damaged files and odd directory entries into a temporary
 * directory, decode them, and check the resulting size or that no picture came back. Most fitted
 * decodes go through FittedWithin, which reports separately whether the decode ended in time. The
 * last test goes through FolderItem::OpenAsPicture instead, first from a framework thread and then
 * from the main thread.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/runtime/Thread.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/TestImages.h"

using namespace fw;
using testfs::TempDir;

namespace {

// Gives the highest resident size the process has reached so far, which Linux counts in kilobytes.
// The figure never falls, so the difference between two readings shows only growth beyond the
// earlier peak.
long PeakRssKb()
{
    struct rusage ru {};
    ::getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Decodes on a plain thread so a decode that blocks fails the test instead of hanging it.
Ref<Picture> FittedWithin(const std::string& path, int32_t side, bool& finished)
{
    auto future = std::async(std::launch::async, [path, side] { return OpenPictureFileFitted(path, side); });
    // A null picture alone is ambiguous; finished tells a refused file (true) from a decode that
    // ran out of time (false).
    finished = future.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    return finished ? future.get() : nullptr;
}

}   // namespace

TEST(PictureFit, FitsIntoTheSquareKeepingAspectWithoutEnlarging)
{
    TempDir dir;
    struct Case {
        const char* name;
        int w, h;
        const char* format;
        int side;
        int expectW, expectH;
    } cases[] = {
        {"wide.png", 400, 200, "PNG", 64, 64, 32},
        {"tall.jpg", 300, 1200, "JPEG", 100, 25, 100},
        {"big.jpeg", 4000, 3000, "JPEG", 128, 128, 96},
        {"small.png", 20, 10, "PNG", 64, 20, 10},   // never enlarged
        {"exact.bmp", 48, 48, "BMP", 48, 48, 48},
        {"thin.gif", 1000, 1, "GIF", 50, 50, 1},       // a side never rounds to nothing
        {"photo.png", 640, 480, "JPEG", 64, 64, 48},   // misnamed: the content decides
    };
    // The longer side sets the scale and the other follows: 400x200 into 64 scales by 0.16 to
    // 64x32, and 300x1200 into 100 by a twelfth to 25x100. For 1000x1 into 50 the height would be
    // 0.05, so it is held at 1.
    for (const auto& c : cases) {
        const std::string bytes = testimages::Encode(c.w, c.h, c.format);
        if (bytes.empty()) continue;   // a format this Qt cannot write
        dir.File(c.name, bytes);
        bool finished = false;
        auto pic = FittedWithin(dir / c.name, c.side, finished);
        ASSERT_TRUE(finished) << c.name;
        ASSERT_TRUE(pic) << c.name;
        EXPECT_EQ(pic->Width(), c.expectW) << c.name;
        EXPECT_EQ(pic->Height(), c.expectH) << c.name;
    }
}

TEST(PictureFit, BadFilesGiveNilAndNeverBlock)
{
    TempDir dir;
    const std::string png = testimages::Encode(300, 300, "PNG");
    const std::string jpeg = testimages::Encode(300, 300, "JPEG");
    dir.File("corrupt.png", testfs::RandomBytes(5000));
    dir.File("text.jpg", "just some words, not a picture\n");
    dir.File("empty.png", "");
    // Forty bytes cover the PNG signature (8) and the whole IHDR chunk (25), so the size can be
    // read but no pixel data follows.
    dir.File("headonly.png", png.substr(0, 40));
    dir.File("cut.png", png.substr(0, png.size() / 2));
    dir.File("huge.png", testimages::PngClaiming(30000, 30000));
    // Extreme in one side only: a million pixels is about 4 MB at four bytes each, against 3.6 GB
    // for the claim above.
    dir.File("wide.png", testimages::PngClaiming(1000000, 1));
    // Opening a FIFO for plain reading waits until a writer appears, and none ever does here, so
    // this entry must be turned away without such an open.
    dir.Fifo("x.png");
    dir.Dir("folder.png");
    // The target comes first, then the link's name. The first link points at a file that is never
    // created, the second at itself.
    dir.Link("nowhere.png", "dangling.png");
    dir.Link("loop.png", "loop.png");
    const char* nil[] = {"corrupt.png", "text.jpg",   "empty.png",    "headonly.png", "huge.png",   "wide.png",
                         "x.png",       "folder.png", "dangling.png", "loop.png",     "missing.png"};
    for (const char* name : nil) {
        bool finished = false;
        auto pic = FittedWithin(dir / name, 64, finished);
        ASSERT_TRUE(finished) << name << " blocked the decode";
        EXPECT_FALSE(pic) << name;
        EXPECT_FALSE(OpenPictureFile(dir / name)) << name;
    }

    // A cut-off picture may decode in part; what comes back still fits.
    bool finished = false;
    for (const char* name : {"cut.png"}) {
        auto pic = FittedWithin(dir / name, 64, finished);
        ASSERT_TRUE(finished) << name;
        if (pic) {
            EXPECT_LE(std::max(pic->Width(), pic->Height()), 64) << name;
        }
    }
    dir.File("cut.jpg", jpeg.substr(0, jpeg.size() / 2));
    auto cut = FittedWithin(dir / "cut.jpg", 64, finished);
    ASSERT_TRUE(finished);
    if (cut) {
        EXPECT_LE(std::max(cut->Width(), cut->Height()), 64);
    }
}

TEST(PictureFit, HugeClaimedSizesStayWithinMemory)
{
    TempDir dir;
    dir.File("huge.jpg", testimages::JpegClaiming(30000, 30000));
    dir.File("huge.png", testimages::PngClaiming(30000, 30000));
    // Read after the files are written, so that building them does not count towards the growth
    // measured below.
    const long before = PeakRssKb();
    bool finished = false;
    auto jpeg = FittedWithin(dir / "huge.jpg", 96, finished);
    ASSERT_TRUE(finished);
    // Decoded at an eighth and scaled, or refused: never 3.6 GB of pixels.
    if (jpeg) {
        EXPECT_LE(std::max(jpeg->Width(), jpeg->Height()), 96);
    }
    // Unlike the JPEG, which may yield a small picture, the PNG has to be refused even when a
    // fitted size is asked for.
    EXPECT_FALSE(FittedWithin(dir / "huge.png", 96, finished));
    EXPECT_FALSE(OpenPictureFile(dir / "huge.jpg")) << "the full decode refuses it";
    // The limit is 400 MB in kilobytes. An eighth of 30000 is 3750, and 3750x3750 at four bytes a
    // pixel is about 56 MB, so a reduced decode fits well below it.
    EXPECT_LT(PeakRssKb() - before, 400L * 1024) << "peak grew by " << (PeakRssKb() - before) / 1024 << " MB";
}

TEST(PictureFit, OpenAsPictureDecodesOnAWorkerWhileTheThreadWaits)
{
    TempDir dir;
    dir.File("a.png", testimages::Encode(500, 250, "PNG"));
    dir.Link(dir / "a.png", "link.png");

    struct Case {
        const char* name;
        // A side of 0 asks for the picture's own size, hence the width of 500 in the first case.
        int32_t side;
        int expectW;   // 0: nil
    } cases[] = {{"a.png", 0, 500}, {"a.png", 50, 50}, {"link.png", 50, 50}, {"missing.png", 50, 0}};

    // On a cooperative thread: the event loop (and a timer on it) keeps running meanwhile.
    struct Decoder : Thread {
        std::vector<std::pair<std::string, int32_t>> jobs;
        std::vector<int> widths;
        // Set only after the last width is stored, so whoever sees it true finds the results
        // complete.
        bool done = false;
        void Event_Run() override
        {
            for (auto& [path, side] : jobs) {
                auto pic = FolderItem::FromPath(path)->OpenAsPicture(side);
                // A nil picture is recorded as 0, not skipped, which keeps widths in step with the
                // cases they are compared with by index.
                widths.push_back(pic ? pic->Width() : 0);
            }
            done = true;
        }
    };
    auto decoder = New<Decoder>();
    // The jobs must all be in place before Run, since Event_Run walks the list once.
    for (const auto& c : cases) decoder->jobs.emplace_back(dir / c.name, c.side);
    decoder->Run();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return decoder->done; }, 20000));
    ASSERT_EQ(decoder->widths.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(decoder->widths[i], cases[i].expectW) << cases[i].name;

    // On the main thread it waits too.
    auto pic = FolderItem::FromPath(dir / "a.png")->OpenAsPicture(100);
    // Side 100 halves nothing evenly by chance: 500x250 scales by a fifth to 100x50.
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->Height(), 50);
}
