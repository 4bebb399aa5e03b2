#pragma once

#include <cstdint>

class QColor;

namespace fw {

// The framework's colour: red, green and blue, 8 bits each, no alpha. Value() is the
// &cRRGGBB number (red in bits 16-23). A plain value type.
struct Color {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;

    constexpr Color() = default;
    constexpr Color(uint8_t r, uint8_t g, uint8_t b) : Red(r), Green(g), Blue(b) {}

    // &cRRGGBB; the bits above 23 are ignored.
    static constexpr Color FromValue(uint32_t rrggbb)
    {
        return Color(static_cast<uint8_t>((rrggbb >> 16) & 0xFF), static_cast<uint8_t>((rrggbb >> 8) & 0xFF),
                     static_cast<uint8_t>(rrggbb & 0xFF));
    }
    constexpr uint32_t Value() const
    {
        return (static_cast<uint32_t>(Red) << 16) | (static_cast<uint32_t>(Green) << 8) | Blue;
    }

    // Hue, saturation and value, each 0.0 to 1.0 (hue 0 = red; grey has hue 0 and saturation 0).
    double Hue() const;
    double Saturation() const;
    double Brightness() const;   // the V of HSV (Value() is the &c number)
    // Cyan, magenta, yellow, each 0.0 to 1.0 (1 - the RGB component).
    double Cyan() const { return 1.0 - Red / 255.0; }
    double Magenta() const { return 1.0 - Green / 255.0; }
    double Yellow() const { return 1.0 - Blue / 255.0; }

    QColor ToQColor() const;
    static Color FromQColor(const QColor& c);   // alpha dropped

    friend constexpr bool operator==(const Color& a, const Color& b)
    {
        return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue;
    }
    friend constexpr bool operator!=(const Color& a, const Color& b) { return !(a == b); }
};

// The framework's colour functions. Components outside their range are clamped
// (RGB to 0..255, HSV and CMY to 0.0..1.0; a hue of 1.0 is red again).
Color RGB(int32_t red, int32_t green, int32_t blue);
Color HSV(double hue, double saturation, double value);
Color CMY(double cyan, double magenta, double yellow);

}   // namespace fw
