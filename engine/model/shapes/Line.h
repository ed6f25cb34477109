#pragma once

// A polyline or smooth curve with a marker at each end.

#include "engine/model/shapes/Path.h"

namespace brivo {

class Line : public PathShape {
public:
    Line();
    static const FieldTable& fieldTable();
    const FieldTable& fields() const override { return fieldTable(); }

    Atom lineType = atom<"straight">();
    Atom headEndType = atom<"flat">();
    Atom tailEndType = atom<"flat">();

    void renderDefault(ShapeCanvas& canvas) override;
    // Draws one end marker and returns the point where the body is to end.
    Point renderLineEnd(ShapeCanvas& canvas, const std::string& endType, bool isHead);
    brivo::Path renderOutlineDefault(ShapeCanvas* canvas) override;
    std::optional<Rect> renderViewportDefault(ShapeCanvas* canvas) override;
    void renderShadow(ShapeCanvas& canvas) override;

private:
    Point renderLineEnd(ShapeCanvas& canvas, const brivo::Path& points, const std::string& endType,
        bool isHead, const std::string& color);
    void renderBody(ShapeCanvas& canvas, const brivo::Path& points, bool filled);
};

} // namespace brivo
