#pragma once

// A text block: transparent, never bordered, hit anywhere inside its box.

#include "engine/model/shapes/Box.h"

namespace brivo {

class Text : public Box {
public:
    Text();
    bool containsPoint(double px, const Point& point, bool fillTest = true) override;
    void renderDefault(ShapeCanvas& canvas) override;
    void renderShadow(ShapeCanvas& canvas) override;
};

} // namespace brivo
