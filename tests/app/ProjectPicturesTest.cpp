#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <QImage>

#include "app/ProjectPictures.h"
#include "controls/ProjectPictures.h"
#include "platform/fw/files/Bundle.h"
#include "support/FileFixture.h"
#include "support/TinyWav.h"

using namespace fw;

namespace {

// Each test that watches the first load runs in a fresh child process: the accessors keep
// what they loaded for the rest of the run. The child's bundle is a temporary Contents folder.
const char* kContentsVar = "TROVEX_TEST_CONTENTS";

std::string ChildResources()
{
    SetBundleContentsPathForTesting(std::getenv(kContentsVar));
    return BundleResourcesPath();
}

void WritePng(const std::string& path, int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::red);
    // PNG data under a name that says otherwise, as the bundle ships them.
    ASSERT_TRUE(img.save(QString::fromStdString(path), "PNG")) << path;
}

#define RUN_FRESH() \
    if (!testfs::InChild()) { \
        testfs::TempDir contents; \
        contents.Dir("Resources"); \
        return testfs::RunInChild({}, {{kContentsVar, contents.path()}}, false); \
    }

}   // namespace

TEST(ProjectPictures, APictureIsReadOnceAndSharedByEveryCaller)
{
    RUN_FRESH();
    const std::string res = ChildResources();
    WritePng(res + "/PicAdd.pct", 23, 20);
    WritePng(res + "/dice mask.jpg", 8, 8);
    Ref<Picture> first = PicAdd();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Width(), 23);
    // What one caller draws into it, every later caller sees: it is the same object, and
    // the file is not read again (it is gone now).
    first->Mask(true);
    ASSERT_EQ(::unlink((res + "/PicAdd.pct").c_str()), 0);
    EXPECT_EQ(PicAdd().get(), first.get());
    EXPECT_TRUE(PicAdd()->HasMask());
    // The name with a space is taken as it is; the controls' side reaches it by that name.
    InstallProjectPictures();
    ASSERT_TRUE(ProjectPictures::dicemask());
    EXPECT_EQ(ProjectPictures::dicemask()->Width(), 8);
    ProjectPictures::SetSource(nullptr);
    ProjectPictures::SetSoundSource(nullptr);
}

TEST(ProjectPictures, AMissingPictureIsTriedAgainUntilItLoads)
{
    RUN_FRESH();
    const std::string res = ChildResources();
    EXPECT_FALSE(PicField());
    EXPECT_FALSE(PicField());
    // Not a picture: still nil, and tried again.
    testfs::WriteFile(res + "/PicField.pct", "not a picture");
    EXPECT_FALSE(PicField());
    WritePng(res + "/PicField.pct", 22, 20);
    Ref<Picture> loaded = PicField();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Height(), 20);
    EXPECT_EQ(PicField().get(), loaded.get());
    // Another accessor's file is not this one's.
    EXPECT_FALSE(PicFieldPressed());
}

TEST(ProjectPictures, ASoundIsTriedOncePerRun)
{
    RUN_FRESH();
    const std::string res = ChildResources();
    InstallProjectPictures();
    using ProjectPictures::moved, ProjectPictures::sndSolved, ProjectPictures::sndScramble;
    testfs::WriteFile(res + "/moved.wav", testfs::TinyWav());
    Ref<Sound> tick = moved();
    ASSERT_TRUE(tick);
    EXPECT_EQ(moved().get(), tick.get());

    // Missing at the first call: nil for the rest of the run, even once the file is there.
    EXPECT_FALSE(sndSolved());
    testfs::WriteFile(res + "/sndSolved", testfs::TinyWav());
    EXPECT_FALSE(sndSolved());
    // The names without an extension are the files' whole names.
    testfs::WriteFile(res + "/sndScramble", testfs::TinyWav());
    EXPECT_TRUE(sndScramble());

    // At the end of the run the sounds are dropped, and nothing is loaded again.
    ReleaseProjectSounds();
    EXPECT_FALSE(moved());
    // Only the puzzle's three names are sounds.
    EXPECT_FALSE(ProjectPictures::GetSound("PicAdd.pct"));
    ProjectPictures::SetSource(nullptr);
    ProjectPictures::SetSoundSource(nullptr);
}

// The bundle's own files: every accessor finds its file, at the size the controls lay out.
TEST(ProjectPictures, TheBundleHoldsEveryPictureAndSound)
{
    struct Case {
        const char* name;
        Ref<Picture> (*get)();
        int w, h;
    } cases[] = {
        {"arrow", arrow, 11, 9},
        {"arrowmask", arrowmask, 11, 9},
        {"clearPressed", clearPressed, 14, 14},
        {"LeftSearchCap", LeftSearchCap, 24, 22},
        {"LeftSearchCapMask", LeftSearchCapMask, 24, 22},
        {"MiddleSearch", MiddleSearch, 4, 22},
        {"RightSearchCap", RightSearchCap, 12, 22},
        {"RightSearchCapMask", RightSearchCapMask, 12, 22},
        {"PicAdd", PicAdd, 23, 20},
        {"PicAddDisabled", PicAddDisabled, 23, 20},
        {"PicAddPressed", PicAddPressed, 23, 20},
        {"PicRemove", PicRemove, 22, 20},
        {"PicRemoveDisabled", PicRemoveDisabled, 22, 20},
        {"PicRemovePressed", PicRemovePressed, 22, 20},
        {"PicField", PicField, 22, 20},
        {"PicFieldDisabled", PicFieldDisabled, 22, 20},
        {"PicFieldPressed", PicFieldPressed, 22, 20},
    };
    for (const auto& c : cases) {
        Ref<Picture> p = c.get();
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->Width(), c.w) << c.name;
        EXPECT_EQ(p->Height(), c.h) << c.name;
    }
    InstallProjectPictures();
    const struct {
        const char* name;
        Ref<Picture> (*get)();
        int side;
    } shown[] = {
        {"diceimage", ProjectPictures::diceimage, 50},
        {"dicemask", ProjectPictures::dicemask, 50},
        {"132", ProjectPictures::ApplicationPicture, 64},
        {"133", ProjectPictures::ApplicationPictureMask, 64},
    };
    for (const auto& c : shown) {
        Ref<Picture> p = c.get();
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->Width(), c.side) << c.name;
        EXPECT_EQ(p->Height(), c.side) << c.name;
    }
    for (auto get : {ProjectPictures::sndScramble, ProjectPictures::sndSolved, ProjectPictures::moved})
        EXPECT_TRUE(get());
    ProjectPictures::SetSource(nullptr);
    ProjectPictures::SetSoundSource(nullptr);
}

// The rounded ends of the search box are whole: their masks let every pixel inside the
// round end and along the join to the middle show, so the magnifier is not cut through.
TEST(ProjectPictures, TheSearchBoxEndsAreMaskedAsWholeShapes)
{
    const struct {
        const char* name;
        Ref<Picture> (*mask)();
        double centreX;   // of the end's 22-pixel circle
        bool joinRight;   // the middle piece joins on the right
    } ends[] = {{"left", LeftSearchCapMask, 11, true}, {"right", RightSearchCapMask, 1, false}};
    for (const auto& end : ends) {
        Ref<Picture> mask = end.mask();
        ASSERT_TRUE(mask) << end.name;
        int32_t holes = 0;
        for (int32_t y = 2; y < 20; ++y)
            for (int32_t x = 0; x < mask->Width(); ++x) {
                const double dx = x + 0.5 - end.centreX, dy = y + 0.5 - 11;
                const bool inCircle = dx * dx + dy * dy < 9.0 * 9.0;
                const bool towardsJoin = end.joinRight ? x + 0.5 >= end.centreX : x + 0.5 <= end.centreX;
                if ((inCircle || towardsJoin) && mask->RGBSurface().Pixel(x, y).Value() != 0) ++holes;
            }
        EXPECT_EQ(holes, 0) << end.name;
    }
}

// The shared controls draw what the accessors hold, and the application's clear button.
TEST(ProjectPictures, InstalledForTheControlsByFileNameAndNumber)
{
    InstallProjectPictures();
    EXPECT_EQ(ProjectPictures::LeftSearchCap().get(), LeftSearchCap().get());
    EXPECT_EQ(ProjectPictures::PicRemovePressed().get(), PicRemovePressed().get());
    EXPECT_EQ(ProjectPictures::PicField().get(), PicField().get());
    EXPECT_EQ(ProjectPictures::PicFieldDisabled().get(), PicFieldDisabled().get());
    EXPECT_EQ(ProjectPictures::PicFieldPressed().get(), PicFieldPressed().get());
    EXPECT_EQ(ProjectPictures::clearPressed().get(), clearPressed().get());
    Ref<Picture> clear = ProjectPictures::ResourcePicture(254);
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->Width(), 14);
    EXPECT_EQ(ProjectPictures::ResourcePicture(254).get(), clear.get());
    EXPECT_TRUE(ProjectPictures::ResourcePicture(255));
    EXPECT_FALSE(ProjectPictures::Get("NoSuchPicture.tiff"));
    ProjectPictures::SetSource(nullptr);
}
