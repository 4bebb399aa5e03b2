/*
 * Exercises icon references, theme button drawing and theme sounds without showing a window.
 * SpecFor turns a path into a file spec block, IconRefFromSpec makes a reference from it, and
 * TBPlotIconRef draws that reference into the current port and then releases it. Since nothing is
 * shown, the tests judge by side effects: pixels that are no longer white, the number of live
 * references, beeps, and the messages the fixture records. A PortScope has to be alive during a
 * plot, otherwise there is no port to draw into.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <string>
#include <vector>

#include "core/AppearanceManager.h"
#include "core/CarbonModule.h"
#include "core/IconServices.h"
#include "core/MGlobals.h"
#include "platform/carbon/FileManager.h"
#include "platform/carbon/IconRefs.h"
#include "platform/carbon/QuickDraw.h"
#include "platform/carbon/SoundTheme.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Picture.h"
#include "support/FileFixture.h"

namespace {

// Resolves the path to an FSRef, then has the catalog call write the FSSpec straight into the
// block, which is why the block has exactly that size. A path that cannot be resolved gives nil,
// so the file must exist when this is called.
fw::Ref<fw::MemoryBlock> SpecFor(const std::string& path)
{
    carbon::FSRef ref;
    if (carbon::FSPathMakeRef(path, &ref) != carbon::noErr) return nullptr;
    auto block = fw::NewMemoryBlock(sizeof(carbon::FSSpec));
    carbon::FSGetCatalogInfo(&ref, carbon::kFSCatInfoNone, nullptr, nullptr,
                             reinterpret_cast<carbon::FSSpec*>(block->Data()), nullptr);
    return block;
}

// At 120 by 40 it holds the largest shapes drawn here: a button at (10, 5) of 100 by 20 ends at
// (110, 25).
fw::Ref<fw::Picture> WhitePicture()
{
    auto pic = fw::NewPicture(120, 40);
    pic->Image().fill(qRgb(255, 255, 255));
    return pic;
}

// White parts of a drawing are not counted, so callers compare against a lower bound instead of an
// exact number.
int ChangedPixels(const fw::Picture& pic)
{
    int n = 0;
    const QImage& img = pic.Image();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255)) ++n;
    return n;
}

// Message boxes are answered and recorded instead of shown.
class IconServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        fw::SetDialogAnswererForTesting([this](const fw::DialogRequest& r) {
            messages.push_back(r.text);
            return fw::DialogAnswer{};
        });
        // A fatal failure inside a helper does not stop its caller by itself; this macro ends
        // SetUp when the file could not be made.
        ASSERT_NO_FATAL_FAILURE(dir.File("picture.png"));
        file = dir / "picture.png";
    }
    void TearDown() override { fw::SetDialogAnswererForTesting(nullptr); }

    testfs::TempDir dir;
    std::string file;
    std::vector<std::string> messages;
};

}   // namespace

TEST_F(IconServicesTest, PlotDrawsTheIconAndReleasesItExactlyOnce)
{
    // The count covers the whole process, so the checks use the difference from this starting
    // value.
    const int32_t live = carbon::LiveIconRefCount();
    fw::Ref<fw::MemoryBlock> icon = IconServices::detail::IconRefFromSpec(SpecFor(file));
    ASSERT_TRUE(icon);
    EXPECT_EQ(carbon::LiveIconRefCount(), live + 1);

    auto pic = WhitePicture();
    carbon::PortScope port(pic->Graphics());
    const int32_t beeps = fw::BeepCount();
    IconServices::TBPlotIconRef(MGlobals::MakeRect(4, 4, 32, 32), 0, 0, icon);
    EXPECT_GT(ChangedPixels(*pic), 20);
    EXPECT_EQ(fw::BeepCount(), beeps);
    EXPECT_TRUE(messages.empty());
    // The plot has used up the reference: the count is back at its start although the test
    // released nothing.
    EXPECT_EQ(carbon::LiveIconRefCount(), live);

    // The same reference again: the plot fails (a beep) and so does the release.
    auto second = WhitePicture();
    // A fresh white picture becomes the port, so a count of 0 shows that the second plot drew
    // nothing at all.
    carbon::PortScope port2(second->Graphics());
    IconServices::TBPlotIconRef(MGlobals::MakeRect(4, 4, 32, 32), 0, 0, icon);
    EXPECT_EQ(ChangedPixels(*second), 0);
    EXPECT_EQ(fw::BeepCount(), beeps + 1);
    EXPECT_EQ(messages, (std::vector<std::string>{"error: ISReleaseIconRef"}));
}

TEST_F(IconServicesTest, AFailedPlotStillReleases)
{
    const int32_t live = carbon::LiveIconRefCount();
    fw::Ref<fw::MemoryBlock> icon = IconServices::detail::IconRefFromSpec(SpecFor(file));
    ASSERT_TRUE(icon);
    const int32_t beeps = fw::BeepCount();
    IconServices::TBPlotIconRef(MGlobals::MakeRect(0, 0, 16, 16), 0, 0, icon);   // no port to draw into
    EXPECT_EQ(fw::BeepCount(), beeps + 1);
    // The one beep comes from the plot; the release still ran and succeeded, hence no message.
    EXPECT_EQ(carbon::LiveIconRefCount(), live);
    EXPECT_TRUE(messages.empty());
}

TEST_F(IconServicesTest, NilIconsAndMissingFiles)
{
    const int32_t beeps = fw::BeepCount();
    // A nil icon is ignored silently: neither the plot nor the release gets far enough to
    // complain.
    IconServices::TBPlotIconRef(MGlobals::MakeRect(0, 0, 16, 16), 0, 0, nullptr);
    EXPECT_EQ(fw::BeepCount(), beeps);
    EXPECT_TRUE(messages.empty());

    // The spec must be made before the file is removed. Afterwards SpecFor would return nil, and
    // the test would merely repeat the nil case below.
    fw::Ref<fw::MemoryBlock> spec = SpecFor(file);
    ASSERT_EQ(std::remove(file.c_str()), 0);
    EXPECT_FALSE(IconServices::detail::IconRefFromSpec(spec));
    EXPECT_FALSE(IconServices::detail::IconRefFromSpec(nullptr));
}

TEST_F(IconServicesTest, ReleaseReportsAnUnknownReference)
{
    fw::Ref<fw::MemoryBlock> icon = IconServices::detail::IconRefFromSpec(SpecFor(file));
    ASSERT_TRUE(icon);
    // The first release is valid and silent; it makes the same block an unknown reference for the
    // second.
    IconServices::ISReleaseIconRef(icon);
    EXPECT_TRUE(messages.empty());
    IconServices::ISReleaseIconRef(icon);
    EXPECT_EQ(messages, (std::vector<std::string>{"error: ISReleaseIconRef"}));
}

TEST_F(IconServicesTest, DrawInfoTakesValueFirstAndDefaultsTheState)
{
    // The block holds the state in bytes 0 to 3, the value in 4 and 5, the adornment in 6 and 7.
    // The case {1, 2, 4} therefore reads back 2, 1, 4, and a state of 0 is stored as 1.
    struct Case {
        int32_t value, state, adornment;
        uint32_t stateOut;
    } cases[] = {{0, 0, 0, 1}, {1, 2, 4, 2}, {1, 0, 0, 1}, {0, 3, 0x100, 3}};
    for (const auto& c : cases) {
        auto info = AppearanceManager::MakeThemeButtonDrawInfo(c.value, c.state, c.adornment);
        ASSERT_EQ(info->Size(), 8);
        EXPECT_EQ(info->UInt32Value(0), c.stateOut);
        EXPECT_EQ(info->UShort(4), c.value);
        EXPECT_EQ(info->UShort(6), c.adornment);
    }
}

TEST_F(IconServicesTest, HeaderButtonsDrawInEitherInterface)
{
    // This fixture does not look after the interface flag, so the test saves it and restores it
    // itself.
    const bool saved = CarbonModule::IsOSX;
    QImage drawn[2];
    for (bool aqua : {true, false}) {
        CarbonModule::IsOSX = aqua;
        auto pic = WhitePicture();
        carbon::PortScope port(pic->Graphics());
        AppearanceManager::DrawListBoxHeaderButton(MGlobals::MakeRect(10, 5, 100, 20),
                                                   AppearanceManager::MakeThemeButtonDrawInfo(0, 0, 0));
        // The button covers 100 by 20, or 2000 pixels, so more than 200 changed ones rules out a
        // stray line or dot.
        EXPECT_GT(ChangedPixels(*pic), 200) << aqua;
        drawn[aqua ? 0 : 1] = pic->Image();
        // Missing blocks are a drawing that fails quietly.
        AppearanceManager::DrawListBoxHeaderButton(nullptr, nullptr);
    }
    EXPECT_NE(drawn[0], drawn[1]);   // a list header and a small bevel button
    CarbonModule::IsOSX = saved;
}

TEST_F(IconServicesTest, ThemeSoundsPlayTheirCodes)
{
    const int32_t before = carbon::ThemeSoundCount();
    // A result of 0 means the sound was accepted; the counter below confirms that all three were
    // really played.
    for (const char* code : {"frel", "fnew", "dtdr"}) EXPECT_EQ(AppearanceManager::detail::PlayThemeSound(code), 0);
    EXPECT_EQ(carbon::ThemeSoundCount(), before + 3);
    EXPECT_NE(AppearanceManager::detail::PlayThemeSound(""), 0);
}
