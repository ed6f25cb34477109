#pragma once

#include "engine/model/Atom.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace brivo {

// Values of the shape field fillStyle.
namespace FillStyle {
inline constexpr const char* NONE = "none";
inline constexpr const char* SOLID = "solid";
inline constexpr const char* HACHURE = "hachure";
inline constexpr const char* CROSS_HATCH = "cross-hatch";
} // namespace FillStyle

// Token name (without "$") to colour text.
using ColorVariables = std::unordered_map<std::string, std::string>;

// The nine style fields shared by Canvas and MemoCanvas; colours may be
// tokens. A snapshot is a plain copy. Every shape's recording holds one, so
// the texts are Atoms: one pointer each, no heap block for a long font.
struct CanvasStyle {
    Atom strokeColor = atom<"$foreground">();
    double strokeWidth = 1;
    std::vector<double> strokePattern; // in multiples of strokeWidth
    Atom fillColor = atom<"$background">();
    Atom fillStyle = atom<"solid">();
    Atom fontColor = atom<"$foreground">();
    Atom font = atom<"13px sans-serif">();
    double alpha = 1;
    double roughness = 0;
};

// Four corner radii: left-top, right-top, right-bottom, left-bottom. One
// number stands for all four.
struct Radii {
    Radii(double r = 0)
        : values { r, r, r, r }
    { }
    Radii(double lt, double rt, double rb, double lb)
        : values { lt, rt, rb, lb }
    { }
    double values[4];
    double operator[](int i) const { return values[i]; }
};

} // namespace brivo
