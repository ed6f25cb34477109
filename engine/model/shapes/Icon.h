#pragma once

// Vector icon items scaled from their view box into the shape's box.

#include "engine/model/shapes/Box.h"

namespace brivo {

class Icon : public Box {
public:
    Icon();
    static const FieldTable& fieldTable();
    const FieldTable& fields() const override { return fieldTable(); }

    double viewWidth = 0;
    double viewHeight = 0;
    SharedJson data = SharedJson::emptyArray();

    bool containsPoint(double px, const Point& point, bool fillTest = true) override;
    // A view box without area draws nothing.
    void renderDefault(ShapeCanvas& canvas) override;
    void renderShadow(ShapeCanvas& canvas) override;

private:
    bool hasViewBox() const;
    void renderItems(
        ShapeCanvas& canvas, double dx, double dy, const std::string& fill, const std::string& stroke);
};

} // namespace brivo
