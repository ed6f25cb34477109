#pragma once

// Holders for what a shape keeps of its last rendering. An editor gives
// every shape an outline and a viewport, so they are kept small: no
// optional's flag beside a value that has a spare bit pattern, and no heap
// block for the outline that is the shape's own rectangle.

#include "engine/model/core.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>

namespace brivo {

// A seed, or none. Seeds are hashes and never NaN.
class SeedMemo {
public:
    explicit operator bool() const { return !std::isnan(value_); }
    double operator*() const { return value_; }
    double value_or(double fallback) const { return *this ? value_ : fallback; }
    SeedMemo& operator=(double value)
    {
        value_ = value;
        return *this;
    }
    void reset() { value_ = std::numeric_limits<double>::quiet_NaN(); }

private:
    double value_ = std::numeric_limits<double>::quiet_NaN();
};

// A rect, or none. None is a NaN bit pattern arithmetic never makes; a rect
// that carries it keeps an ordinary NaN there instead.
class ViewportMemo {
public:
    ViewportMemo() { reset(); }
    explicit operator bool() const { return std::bit_cast<uint64_t>(rect_[0][0]) != NONE; }
    const Rect& operator*() const { return rect_; }
    ViewportMemo& operator=(const std::optional<Rect>& rect);
    void reset() { rect_[0][0] = std::bit_cast<double>(NONE); }

private:
    static constexpr uint64_t NONE = 0x7ff4'0000'7e11'0001ULL;
    Rect rect_;
};

// A list of points. The closed rectangle (l, t), (r, t), (r, b), (l, b),
// (l, t) that most shapes have is kept as its four numbers, bit for bit;
// any other list lives in one block of exactly its size.
class OutlineMemo {
public:
    OutlineMemo() { words_[0] = EMPTY; }
    ~OutlineMemo() { release(); }
    OutlineMemo(const OutlineMemo&) = delete;
    OutlineMemo& operator=(const OutlineMemo&) = delete;

    OutlineMemo& operator=(const Path& points);
    void clear();
    bool empty() const { return words_[0] == EMPTY; }
    size_t size() const;
    // Whether the points are a closed rectangle kept without a block.
    bool isRect() const { return words_[0] != EMPTY && words_[0] != POINTS; }
    Path path() const;

    // Calls fn with every point in order, without making a list.
    template <class Fn> void forEach(Fn&& fn) const
    {
        if (empty())
            return;
        if (isRect()) {
            const double l = number(0), t = number(1), r = number(2), b = number(3);
            fn(Point { l, t });
            fn(Point { r, t });
            fn(Point { r, b });
            fn(Point { l, b });
            fn(Point { l, t });
            return;
        }
        const Point* p = points();
        for (size_t i = 0, n = size(); i < n; ++i)
            fn(p[i]);
    }

private:
    // Tags in the first word; any other value there is the rectangle's left.
    static constexpr uint64_t EMPTY = 0x7ff4'0000'7e11'0002ULL;
    static constexpr uint64_t POINTS = 0x7ff4'0000'7e11'0003ULL;

    double number(int i) const { return std::bit_cast<double>(words_[i]); }
    Point* points() const { return std::bit_cast<Point*>(words_[1]); }
    void release();

    // Rectangle: the bits of l, t, r, b. Points: tag, block, count.
    uint64_t words_[4];
};

} // namespace brivo
