#pragma once

#include <optional>

namespace brivo {

// What the editor reads off a platform pointer or touch event.
struct PointerEventSource {
    int button = 0;
    bool shiftKey = false;
    bool altKey = false;
    bool ctrlKey = false;
    bool metaKey = false;
    std::optional<double> touchDistance;
};

// A pointer event in canvas pixels, handed to tools and manipulators.
struct CanvasPointerEvent {
    CanvasPointerEvent(double x, double y, const PointerEventSource& source)
        : x(x)
        , y(y)
        , button(source.button)
        , shiftDown(source.shiftKey)
        , altDown(source.altKey)
        , ctrlDown(source.ctrlKey)
        , modDown(source.metaKey || source.ctrlKey)
        , touchDistance(source.touchDistance.value_or(0))
    { }

    double x;
    double y;
    int button;
    bool shiftDown;
    bool altDown;
    bool ctrlDown;
    bool modDown;
    bool leftButtonDown = false;
    double touchDistance;
};

} // namespace brivo
