#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>

#include "platform/fw/gui/Sound.h"

using namespace fw;

namespace {
// A short silent WAV file (8-bit mono, 8 kHz).
QByteArray SilentWav(int samples)
{
    QByteArray data(samples, char(128));
    QByteArray h;
    auto u32 = [&](quint32 v) { h.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { h.append(reinterpret_cast<const char*>(&v), 2); };
    h.append("RIFF");
    u32(36 + samples);
    h.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    h.append("data");
    u32(samples);
    return h + data;
}
}  // namespace

TEST(SoundTest, MissingFileGivesNilAndPlayingWithoutADeviceIsSilent)
{
    EXPECT_FALSE(Sound::FromPath("/nonexistent/trovex-sound.wav"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString p = dir.filePath("beep.wav");
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(SilentWav(800));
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
