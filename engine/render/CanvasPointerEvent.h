#pragma once

#include "engine/model/Constants.h"
#include "engine/model/core.h"

#include <optional>

namespace brivo {

class Canvas;

// What the editor reads off a platform pointer or touch event.
struct PointerEventSource {
    MouseButton button = MouseButton::Left;
    bool shiftKey = false;
    bool altKey = false;
    bool ctrlKey = false;
    bool metaKey = false;
    std::optional<double> touchDistance;
};

// A pointer event in canvas pixels, handed to tools and manipulators.
struct CanvasPointerEvent {
    CanvasPointerEvent(double x, double y, const Point& point, const PointerEventSource& source)
        : x(x)
        , y(y)
        , point(point)
        , button(source.button)
        , shiftDown(source.shiftKey)
        , altDown(source.altKey)
        , ctrlDown(source.ctrlKey)
        , modDown(source.metaKey || source.ctrlKey)
        , touchDistance(source.touchDistance.value_or(0))
    { }
    // The document point is where the canvas's view puts (x, y) now.
    CanvasPointerEvent(const Canvas& canvas, double x, double y, const PointerEventSource& source);

    double x;
    double y;
    // The document point under (x, y), computed once where the event is
    // made: every receiver of one press works with the same point.
    Point point;
    MouseButton button;
    bool shiftDown;
    bool altDown;
    bool ctrlDown;
    bool modDown;
    bool leftButtonDown = false;
    double touchDistance;
};

} // namespace brivo
