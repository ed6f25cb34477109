#include "app/ui/theme/Oklch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brivo::ui {

namespace {

double gammaEncode(double linear)
{
    const double v = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    return std::clamp(v, 0.0, 1.0);
}

int toByte(double unit)
{
    return static_cast<int>(std::floor(std::clamp(unit, 0.0, 1.0) * 255.0 + 0.5));
}

} // namespace

QColor oklchToSrgb(double lightness, double chroma, double hue, double alpha)
{
    const double h = hue * std::numbers::pi / 180.0;
    const double a = chroma * std::cos(h);
    const double b = chroma * std::sin(h);
    const double l_ = lightness + 0.3963377774 * a + 0.2158037573 * b;
    const double m_ = lightness - 0.1055613458 * a - 0.0638541728 * b;
    const double s_ = lightness - 0.0894841775 * a - 1.2914855480 * b;
    const double l = l_ * l_ * l_;
    const double m = m_ * m_ * m_;
    const double s = s_ * s_ * s_;
    const double r = 4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s;
    const double g = -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s;
    const double bl = -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s;
    return QColor(toByte(gammaEncode(r)), toByte(gammaEncode(g)), toByte(gammaEncode(bl)), toByte(alpha));
}

QColor hslToSrgb(double hue, double saturation, double lightness)
{
    const double s = saturation / 100.0;
    const double l = lightness / 100.0;
    const double a = s * std::min(l, 1.0 - l);
    auto channel = [&](double n) {
        const double k = std::fmod(n + hue / 30.0, 12.0);
        return l - a * std::max(-1.0, std::min({ k - 3.0, 9.0 - k, 1.0 }));
    };
    return QColor(toByte(channel(0)), toByte(channel(8)), toByte(channel(4)));
}

} // namespace brivo::ui
