#include <gtest/gtest.h>

#include "platform/fw/gui/Sound.h"
#include "support/FileFixture.h"
#include "MediaFixtures.h"

using namespace fw;

TEST(SoundTest, MissingFileGivesNilAndPlayingWithoutADeviceIsSilent)
{
    EXPECT_FALSE(Sound::FromPath("/nonexistent/trovex-sound.wav"));
    testfs::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(dir.File("beep.wav", mediatest::Wav(100, 0).toStdString()));
    Ref<Sound> s = Sound::FromPath(dir / "beep.wav");
    ASSERT_TRUE(s);
    s->Play();   // with or without an audio device: no exception, no crash
    s->Stop();
    EXPECT_EQ(s->PlayCount(), 1);
    // A folder is not a sound.
    EXPECT_FALSE(Sound::FromPath(dir.path()));
}
