#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/fw/gui/Sound.h"
#include "MediaFixtures.h"

using namespace fw;

TEST(SoundTest, MissingFileGivesNilAndPlayingWithoutADeviceIsSilent)
{
    EXPECT_FALSE(Sound::FromPath("/nonexistent/trovex-sound.wav"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString p = dir.filePath("beep.wav");
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(mediatest::Wav(100, 0));
    f.close();
    QByteArray b = QFile::encodeName(p);
    Ref<Sound> s = Sound::FromPath(std::string(b.constData(), static_cast<size_t>(b.size())));
    ASSERT_TRUE(s);
    s->Play();   // with or without an audio device: no exception, no crash
    s->Stop();
    EXPECT_EQ(s->PlayCount(), 1);
    // A folder is not a sound.
    QByteArray d = QFile::encodeName(dir.path());
    EXPECT_FALSE(Sound::FromPath(std::string(d.constData(), static_cast<size_t>(d.size()))));
}
