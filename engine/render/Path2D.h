#pragma once

#include <QPainterPath>
#include <string>
#include <string_view>

namespace brivo {

// A path object made from SVG path text. The text stays on it as pathData,
// so a vector backend can write it out unchanged.
struct Path2D {
    Path2D() = default;
    explicit Path2D(std::string_view svgPathData);

    QPainterPath path;
    std::string pathData;
};

} // namespace brivo
