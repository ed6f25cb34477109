#pragma once

// A box drawn as the ellipse inside it, with wrapped text.

#include "engine/model/shapes/Box.h"

namespace brivo {

class Ellipse : public Box {
public:
    Ellipse();
    void renderDefault(ShapeCanvas& canvas) override;
    Path renderOutlineDefault(ShapeCanvas* canvas) override;
    void renderShadow(ShapeCanvas& canvas) override;
};

} // namespace brivo
