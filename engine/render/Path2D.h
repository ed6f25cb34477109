#pragma once

#include <QPainterPath>
#include <string>
#include <string_view>
#include <vector>

namespace brivo {

// A path object made from SVG path text. The text stays on it as pathData,
// so a vector backend can write it out unchanged.
struct Path2D {
    Path2D() = default;
    explicit Path2D(std::string_view svgPathData);

    QPainterPath path;
    std::string pathData;
    // The subpaths a Z closed, by their number in the path; the others are open.
    std::vector<int> closedSubpaths;
};

// The number of the last subpath of a path as it grows: a move right after
// a move takes its place, so only new moves start a subpath.
class SubpathCounter {
public:
    int current(const QPainterPath& path)
    {
        for (; scanned_ < path.elementCount(); ++scanned_)
            moves_ += path.elementAt(scanned_).isMoveTo() ? 1 : 0;
        return moves_ - 1;
    }

private:
    int scanned_ = 0;
    int moves_ = 0;
};

// Qt strokes a subpath that ends where it began as closed, with a join; the
// canvas closes only what was closed and gives an open one two caps. Each
// open subpath of path (closed lists the others by number, in order) that
// ends at its start has its end moved off it by far less than a pixel, which
// is enough for the stroker. Whether anything was moved.
bool parkOpenEnds(QPainterPath& path, const std::vector<int>& closed);

} // namespace brivo
