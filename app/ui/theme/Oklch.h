#pragma once

#include <QColor>

namespace brivo::ui {

// OKLCH (lightness 0..1, chroma, hue in degrees, alpha 0..1) to sRGB, clipped to the gamut.
QColor oklchToSrgb(double lightness, double chroma, double hue, double alpha = 1.0);

// CSS hsl() (hue in degrees, saturation and lightness in per cent) to sRGB, as browsers round it.
QColor hslToSrgb(double hue, double saturation, double lightness);

} // namespace brivo::ui
