#pragma once

// A line whose ends may be attached to shapes, each at an anchor.

#include "engine/model/shapes/Line.h"

namespace brivo {

class Connector : public Line {
public:
    Connector();
    static const FieldTable& fieldTable();
    const FieldTable& fields() const override { return fieldTable(); }

    Ref head;
    Ref tail;
    Point headAnchor { 0.5, 0.5 };
    Point tailAnchor { 0.5, 0.5 };
    double headMargin = 0;
    double tailMargin = 0;

    Shape* headShape() const;
    Shape* tailShape() const;
    Rect getBoundingRect(bool includeAnchors = false) const override;
    Point getHeadAnchorPoint() const;
    Point getTailAnchorPoint() const;
    std::optional<brivo::Path> getHeadOutline() const;
    std::optional<brivo::Path> getTailOutline() const;
};

} // namespace brivo
