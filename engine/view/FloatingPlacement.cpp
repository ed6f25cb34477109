/*
 * Computes where an overlay goes beside a rectangle, pushes it back inside when it crosses a
 * canvas edge, and moves the widget there. The arithmetic uses the overlay's centre and turns it
 * into a top-left corner at the end.
 */
#include "engine/view/FloatingPlacement.h"

#include <QWidget>
#include <cmath>

namespace brivo {

Point floatingElementPosition(
    QSizeF canvasSize, double scale, QSizeF elementSize, const Rect& rect, double distance, bool* below)
{
    const double W = canvasSize.width();
    const double H = canvasSize.height();
    const double cx = (rect[0][0] + rect[1][0]) / 2;
    const double cy = (rect[0][1] + rect[1][1]) / 2;
    const double h = (rect[1][1] - rect[0][1]) * scale;
    const bool isBelow = cy < H / 2;
    double x = cx;
    // The rectangle is scaled about its centre, and distance runs to the overlay's centre. For
    // rows 100 to 140, scale 2, distance 46 and H 600, y is 120 + 40 + 46 = 206; an overlay 40
    // high starts at 186.
    double y = isBelow ? cy + h / 2 + distance : cy - h / 2 - distance;
    const double w = elementSize.width();
    const double e = elementSize.height();
    // A 200 wide overlay centred at 50 would start at -50, so its centre becomes 116 and its left
    // edge 16. The right and bottom checks come later and win when the overlay does not fit.
    if (x - w / 2 < 0)
        x = w / 2 + kFloatingMargin;
    if (x + w / 2 > W)
        x = W - w / 2 - kFloatingMargin;
    if (y - e / 2 < 0)
        y = e / 2 + kFloatingMargin;
    if (y + e / 2 > H)
        y = H - e / 2 - kFloatingMargin;
    if (below)
        *below = isBelow;
    return { x - w / 2, y - e / 2 };
}

bool placeFloatingElement(
    QSizeF canvasSize, double scale, QWidget& element, const Rect& rect, double distance)
{
    bool below = false;
    QSizeF size = element.size();
    // An element without a usable size yet is placed by its size hint.
    if (size.isEmpty())
        size = element.sizeHint();
    const Point p = floatingElementPosition(canvasSize, scale, size, rect, distance, &below);
    element.move(static_cast<int>(std::lround(p[0])), static_cast<int>(std::lround(p[1])));
    return below;
}

std::string vertAlignToAlignItems(const std::string& vertAlign)
{
    if (vertAlign == "middle")
        return "center";
    if (vertAlign == "bottom")
        return "end";
    return "start";
}

} // namespace brivo
