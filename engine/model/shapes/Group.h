#pragma once

// A container that acts as one shape: hit and selected as a whole.

#include "engine/model/shapes/Box.h"

namespace brivo {

class Group : public Box {
public:
    Group();
    ShapePtr getShapeAt(double px, const Point& point, const std::vector<const Shape*>& exclude = {},
        bool force = false) override;
    bool overlapClippingArea(double px, const Rect& rect) override;
    void visit(const ShapeVisitor& fn, Shape* parentArg = nullptr) override;
    void renderDefault(ShapeCanvas& canvas) override;
    void renderShadow(ShapeCanvas& canvas) override;
};

} // namespace brivo
