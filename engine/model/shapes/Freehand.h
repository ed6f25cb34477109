#pragma once

// A pen stroke: a filled variable-width outline around its points.

#include "engine/model/shapes/Path.h"

namespace brivo {

class Freehand : public PathShape {
public:
    Freehand();
    static const FieldTable& fieldTable();
    const FieldTable& fields() const override { return fieldTable(); }

    double thinning = 0;
    double tailTaper = 0; // fractions of the path's length
    double headTaper = 0;

    void renderDefault(ShapeCanvas& canvas) override;
    void renderShadow(ShapeCanvas& canvas) override;

private:
    void renderStroke(ShapeCanvas& canvas, const brivo::Path& points);
};

} // namespace brivo
