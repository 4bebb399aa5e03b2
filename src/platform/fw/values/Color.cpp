/*
 * Converts colours between 8-bit red, green and blue channels and the HSV and CMY models, whose
 * components run from 0 to 1. Inputs are clamped rather than rejected, and fractions are rounded
 * to the nearest channel value. Hue is a fraction of a full turn divided into six sectors, which
 * Hue() computes from the channels and HSV() turns back into them. Rounding to 8 bits means a
 * round trip may not return exactly the same fractions.
 */
#include "platform/fw/values/Color.h"

#include <algorithm>
#include <cmath>

#include <QColor>

namespace fw {

namespace {

uint8_t Clamp255(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

double Clamp01(double v)
{
    // NaN would pass through std::clamp unchanged and leave lround without a usable result.
    if (std::isnan(v)) return 0.0;
    return std::clamp(v, 0.0, 1.0);
}

// Halves round upwards: 0.5 becomes 127.5 and then 128.
uint8_t Unit(double v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0)); }

}   // namespace

double Color::Brightness() const { return std::max({Red, Green, Blue}) / 255.0; }

double Color::Saturation() const
{
    const int mx = std::max({Red, Green, Blue});
    const int mn = std::min({Red, Green, Blue});
    // Black has no largest channel to divide by, so it counts as unsaturated.
    return mx == 0 ? 0.0 : static_cast<double>(mx - mn) / mx;
}

double Color::Hue() const
{
    const int mx = std::max({Red, Green, Blue});
    const int mn = std::min({Red, Green, Blue});
    // Greys have no hue; returning 0 also avoids dividing by a zero spread.
    if (mx == mn) return 0.0;
    const double d = mx - mn;
    double h;
    if (mx == Red) h = (Green - Blue) / d;
    else if (mx == Green) h = 2.0 + (Blue - Red) / d;
    else h = 4.0 + (Red - Green) / d;
    h /= 6.0;
    // Reds leaning towards blue come out negative: (255, 0, 128) gives about -0.084, which wraps
    // to 0.916.
    if (h < 0) h += 1.0;
    return h;
}

QColor Color::ToQColor() const { return QColor(Red, Green, Blue); }

Color Color::FromQColor(const QColor& c)
{
    // The colour may be held in another model, such as HSV, so it is converted before its channels
    // are read.
    const QColor rgb = c.toRgb();
    return Color(static_cast<uint8_t>(rgb.red()), static_cast<uint8_t>(rgb.green()), static_cast<uint8_t>(rgb.blue()));
}

Color RGB(int32_t red, int32_t green, int32_t blue) { return Color(Clamp255(red), Clamp255(green), Clamp255(blue)); }

Color HSV(double hue, double saturation, double value)
{
    double h = std::isnan(hue) ? 0.0 : Clamp01(hue);
    const double s = Clamp01(saturation);
    const double v = Clamp01(value);
    if (s == 0.0) return Color(Unit(v), Unit(v), Unit(v));
    h *= 6.0;
    // A hue of 1 is the same red as 0. Left at 6, it would reach the default case with f = 0 and
    // turn out magenta at full saturation.
    if (h >= 6.0) h = 0.0;
    const int sector = static_cast<int>(std::floor(h));
    // f is the position within the sector; q falls and t rises along it. HSV(0.5, 1, 1) gives
    // sector 3 with f = 0, so p = 0 and q = 1: cyan (0, 255, 255).
    const double f = h - sector;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    switch (sector) {
    case 0:
        return Color(Unit(v), Unit(t), Unit(p));
    case 1:
        return Color(Unit(q), Unit(v), Unit(p));
    case 2:
        return Color(Unit(p), Unit(v), Unit(t));
    case 3:
        return Color(Unit(p), Unit(q), Unit(v));
    case 4:
        return Color(Unit(t), Unit(p), Unit(v));
    default:
        return Color(Unit(v), Unit(p), Unit(q));
    }
}

Color CMY(double cyan, double magenta, double yellow)
{
    // Each ink removes its complementary channel: CMY(1, 0, 0) gives (0, 255, 255).
    return Color(Unit(1.0 - Clamp01(cyan)), Unit(1.0 - Clamp01(magenta)), Unit(1.0 - Clamp01(yellow)));
}

}   // namespace fw
