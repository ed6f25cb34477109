/*
 * Packs a shape's last viewport and outline without separate flags: reserved NaN patterns in the
 * first number mark the special states. Assignment keeps real coordinates from matching them, and
 * release must run before words_ is overwritten, or the block leaks.
 */
#include "engine/model/shapes/ShapeMemo.h"

#include <algorithm>

namespace brivo {

namespace {

uint64_t bits(double v)
{
    return std::bit_cast<uint64_t>(v);
}

} // namespace

ViewportMemo& ViewportMemo::operator=(const std::optional<Rect>& rect)
{
    if (!rect) {
        reset();
        return *this;
    }
    rect_ = *rect;
    // A left edge with exactly this pattern would read back as no rect.
    if (bits(rect_[0][0]) == NONE)
        rect_[0][0] = std::numeric_limits<double>::quiet_NaN();
    return *this;
}

OutlineMemo& OutlineMemo::operator=(const Path& points)
{
    release();
    if (points.empty())
        return *this;
    if (points.size() == 5) {
        const uint64_t l = bits(points[0][0]), t = bits(points[0][1]);
        const uint64_t r = bits(points[1][0]), b = bits(points[2][1]);
        // Compared as bits, so path() gives back identical numbers: a rectangle mixing 0 and -0
        // goes to the block.
        const bool rect = bits(points[1][1]) == t && bits(points[2][0]) == r && bits(points[3][0]) == l
            && bits(points[3][1]) == b && bits(points[4][0]) == l && bits(points[4][1]) == t;
        if (rect && l != EMPTY && l != POINTS) {
            words_[0] = l;
            words_[1] = t;
            words_[2] = r;
            words_[3] = b;
            return *this;
        }
    }
    // The tag is EMPTY since release, so if new throws the memo is empty and owns nothing.
    auto* block = new Point[points.size()];
    std::copy(points.begin(), points.end(), block);
    words_[0] = POINTS;
    words_[1] = std::bit_cast<uint64_t>(block);
    words_[2] = points.size();
    return *this;
}

void OutlineMemo::clear()
{
    release();
}

void OutlineMemo::release()
{
    if (words_[0] == POINTS)
        delete[] points();
    words_[0] = EMPTY;
}

size_t OutlineMemo::size() const
{
    if (empty())
        return 0;
    return isRect() ? 5 : size_t(words_[2]);
}

Path OutlineMemo::path() const
{
    Path out;
    out.reserve(size());
    forEach([&](const Point& p) { out.push_back(p); });
    return out;
}

} // namespace brivo
