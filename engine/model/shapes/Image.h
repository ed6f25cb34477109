#pragma once

// A picture kept as a data URL; the render library decodes and caches it.

#include "engine/model/shapes/Box.h"

namespace brivo {

class Image : public Box {
public:
    Image();
    static const FieldTable& fieldTable();
    const FieldTable& fields() const override { return fieldTable(); }

    std::string imageData;
    double imageWidth = 0;
    double imageHeight = 0;

    void renderDefault(ShapeCanvas& canvas) override;
};

} // namespace brivo
