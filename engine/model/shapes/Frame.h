#pragma once

// A titled container that clips its children to its rounded rectangle and
// is selected by its edge or title rather than its interior.

#include "engine/model/shapes/Box.h"

namespace brivo {

class Frame : public Box {
public:
    Frame();

    std::unique_ptr<ShapeCanvas> memoShadowCanvas;
    // The title measured by the last rendering; its hit area needs it.
    std::optional<ShapeTextMetric> titleMetric;

    ShapePtr getShapeAt(double px, const Point& point, const std::vector<const Shape*>& exclude = {},
        bool force = false) override;
    bool containsPoint(double px, const Point& point, bool fillTest = true) override;
    bool overlapClippingArea(double px, const Rect& rect) override;
    bool overlapRect(double px, const Rect& rect) override;
    void update(ShapeRenderTarget* target) override;
    void draw(ShapeDrawTarget& target, bool showDOM = false) override;
    void render(ShapeCanvas* canvas) override;
    void renderDefault(ShapeCanvas& canvas) override;

protected:
    void renderShadowPass(ShapeCanvas& canvas) override;

public:
    // [[left, top - ascent - descent - 2], [left + text width, top]], or none before rendering.
    std::optional<Rect> titleRect() const;
    // Where the title lies in document coordinates: around the measured
    // title, or before the first rendering around every title the name and
    // font can give, so that a title on screen gets the frame drawn.
    Rect titleArea() const;
};

} // namespace brivo
