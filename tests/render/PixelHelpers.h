/*
 * Gives the rendering tests a surface to paint on and simple ways to read the result back. A test
 * draws through the surface's canvas, then passes the image to the helpers, which work from alpha
 * alone and ignore colour.
 */
#pragma once

#include "engine/render/Canvas.h"
#include "engine/render/CanvasElement.h"
#include "engine/render/CanvasPointerEvent.h"

#include <QImage>
#include <functional>
#include <memory>

namespace brivo::test {

// A transparent raster surface of the given size with its Canvas.
struct Surface {
    Surface(int w, int h)
        : element(w, h)
        , canvas(element)
    { }
    // Must stay declared before canvas: members are built in this order, and the canvas is
    // constructed on the element.
    RasterElement element;
    Canvas canvas;
    const QImage& image() { return element.image(); }
};

inline int alphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

inline bool painted(const QImage& image, int x, int y)
{
    // Pixels less than about half opaque, such as faint antialiased edges, do not count.
    return alphaAt(image, x, y) > 127;
}

inline bool isBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// Runs of painted pixels along a row: {start, length} pairs.
inline std::vector<std::pair<int, int>> runsInRow(const QImage& image, int y, int threshold = 127)
{
    std::vector<std::pair<int, int>> runs;
    int start = -1;
    // Goes one step past the last column, where on is false without reading a pixel, so a run
    // touching the right edge is closed too.
    for (int x = 0; x <= image.width(); ++x) {
        bool on = x < image.width() && alphaAt(image, x, y) > threshold;
        if (on && start < 0)
            start = x;
        if (!on && start >= 0) {
            runs.push_back({ start, x - start });
            start = -1;
        }
    }
    return runs;
}

// Painted pixels down a column.
inline int thicknessAt(const QImage& image, int x)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        count += painted(image, x, y) ? 1 : 0;
    return count;
}

} // namespace brivo::test
