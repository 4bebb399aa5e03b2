#pragma once

// Media files written by code for the playback tests: a tone as WAV and as Sun audio, and an
// uncompressed movie that Qt's FFmpeg backend decodes without any codec download.

#include <QByteArray>
#include <QString>

namespace mediatest {

constexpr int kRate = 8000;

// A square wave (amplitude 0: silence), 16-bit mono, little-endian in a RIFF WAVE file.
inline QByteArray Wav(int ms, int amplitude = 6000)
{
    const int samples = kRate * ms / 1000;
    QByteArray out;
    auto u32 = [&](quint32 v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    out.append("RIFF");
    u32(36 + samples * 2);
    out.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.append("data");
    u32(samples * 2);
    for (int i = 0; i < samples; ++i) u16(static_cast<quint16>((i / 10) % 2 ? amplitude : -amplitude));
    return out;
}

// The same tone as a Sun audio file (big-endian), which takes the media player's path.
inline QByteArray Au(int ms)
{
    const int samples = kRate * ms / 1000;
    QByteArray out;
    auto be32 = [&](quint32 v) {
        for (int s = 24; s >= 0; s -= 8) out.append(static_cast<char>((v >> s) & 0xff));
    };
    out.append(".snd");
    be32(24);
    be32(samples * 2);
    be32(3);   // 16-bit linear PCM
    be32(kRate);
    be32(1);
    for (int i = 0; i < samples; ++i) {
        quint16 v = static_cast<quint16>((i / 10) % 2 ? 6000 : -6000);
        out.append(static_cast<char>(v >> 8));
        out.append(static_cast<char>(v & 0xff));
    }
    return out;
}

// An uncompressed movie (YUV4MPEG2, 4:2:0) of flat grey frames at 10 frames a second.
inline QByteArray Y4m(int frames, int luma)
{
    const int w = 32, h = 24;
    QByteArray out = QStringLiteral("YUV4MPEG2 W%1 H%2 F10:1 Ip A1:1 C420jpeg\n").arg(w).arg(h).toLatin1();
    for (int i = 0; i < frames; ++i) {
        out.append("FRAME\n");
        out.append(QByteArray(w * h, static_cast<char>(luma)));
        out.append(QByteArray(w * h / 2, static_cast<char>(128)));
    }
    return out;
}

}   // namespace mediatest
