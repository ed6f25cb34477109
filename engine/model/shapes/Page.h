#pragma once

// One page: never drawn or hit itself, it holds the shapes of the page and
// remembers the view last used on it.

#include "engine/model/shapes/Shape.h"

namespace brivo {

class Page : public Shape {
public:
    Page();
    static const FieldTable& fieldTable();
    const FieldTable& fields() const override { return fieldTable(); }

    std::optional<Point> size;
    std::optional<Point> pageOrigin;
    double pageScale = 1;

    Page* getPage() override { return this; }
    void finalize(ShapeRenderTarget* target) override;
    void update(ShapeRenderTarget* target) override;
    void draw(ShapeDrawTarget& target, bool showDOM = false) override;
    // Only the given shapes, in the given order, when there are any.
    void draw(ShapeDrawTarget& target, bool showDOM, const std::vector<ShapePtr>& shapes);
    // The union of every descendant's rect; [[0, 0], [0, 0]] when empty.
    Rect getBoundingRect(bool includeAnchors = false) const override;
    Rect getViewport() const override;
    Rect getViewport(const std::vector<ShapePtr>& shapes) const;
    // Earlier siblings before later ones, descendants before their shape.
    std::vector<ShapePtr> getOrderedShapes(const std::vector<ShapePtr>& shapes);
    bool containsPoint(double px, const Point& point, bool fillTest = true) override;
    bool overlapRect(double px, const Rect& rect) override;
};

} // namespace brivo
