#pragma once

// Image files for decoding tests and benchmarks: real pictures written by Qt, and headers
// that claim sizes no decoder should ever allocate.

#include <algorithm>
#include <cstdint>
#include <string>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>

namespace testimages {

// The bytes of a w x h picture in `format` ("PNG", "JPEG", "BMP", "GIF", "TIFF"), filled with
// `color` and a diagonal band so a scaled copy is not uniform; "" when Qt cannot write it.
inline std::string Encode(int w, int h, const char* format, QColor color = QColor(200, 40, 40), int quality = 85)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    for (int y = 0; y < h; ++y)
        for (int x = std::max(0, y * w / h - 2); x < std::min(w, y * w / h + 2); ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image)) return {};
    return std::string(data.constData(), static_cast<size_t>(data.size()));
}

inline uint32_t Crc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::string BigEndian32(uint32_t v)
{
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
}

inline std::string PngChunk(const std::string& type, const std::string& data)
{
    return BigEndian32(static_cast<uint32_t>(data.size())) + type + data + BigEndian32(Crc32(type + data));
}

// A valid PNG signature and header claiming w x h RGB pixels, followed by a few bytes of
// image data and the end chunk: cheap to make whatever size it claims.
inline std::string PngClaiming(uint32_t w, uint32_t h)
{
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr = BigEndian32(w) + BigEndian32(h);
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);   // 8-bit RGB, no interlace
    const std::string idat("\x78\x9c\x63\x60\x00\x00\x00\x02\x00\x01", 10);
    return signature + PngChunk("IHDR", ihdr) + PngChunk("IDAT", idat) + PngChunk("IEND", "");
}

// A small real JPEG whose frame header is patched to claim w x h (its data then runs out).
inline std::string JpegClaiming(uint16_t w, uint16_t h)
{
    std::string jpeg = Encode(16, 16, "JPEG");
    for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
        const auto m = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (m == 0xC0 || m == 0xC2)) {
            jpeg[i + 5] = static_cast<char>(h >> 8);
            jpeg[i + 6] = static_cast<char>(h & 0xFF);
            jpeg[i + 7] = static_cast<char>(w >> 8);
            jpeg[i + 8] = static_cast<char>(w & 0xFF);
            return jpeg;
        }
    }
    return {};
}

}   // namespace testimages
