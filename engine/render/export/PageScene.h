#pragma once

#include "engine/render/export/ExportScene.h"

#include <memory>
#include <vector>

namespace brivo {

class Page;
class Shape;

// A page, or some of its shapes, as an export draws it. The whole page is
// recorded against the drawing canvas; only the chosen shapes are drawn,
// back to front. A chosen shape inside rotated or clipping containers is
// drawn with their transforms and clips, as it appears on the page.
class PageScene : public ExportScene {
public:
    // Shapes not on the page are dropped; none draws the whole page.
    PageScene(Page& page, const std::vector<std::shared_ptr<Shape>>& shapes = {});

    std::optional<Rect> viewport(Canvas& canvas) override;
    void record(Canvas& canvas) override;
    void draw(Canvas& canvas) override;
    bool appliesViewTransform() const override { return true; }

    const std::vector<std::shared_ptr<Shape>>& orderedShapes() const { return ordered_; }

private:
    Page& page_;
    std::vector<std::shared_ptr<Shape>> ordered_;
};

// Shapes as a preview draws them: each recorded and drawn in the given
// order. When one of them is a page it applies the view transform itself.
class ShapesScene : public ExportScene {
public:
    explicit ShapesScene(std::vector<std::shared_ptr<Shape>> shapes);

    // The union of the viewports of the shapes and all their descendants.
    std::optional<Rect> viewport(Canvas& canvas) override;
    void record(Canvas& canvas) override;
    void draw(Canvas& canvas) override;
    bool appliesViewTransform() const override;

private:
    std::vector<std::shared_ptr<Shape>> shapes_;
};

// A shape's drawn area on its page: its viewport inside the clips of its
// containers; none when a clip hides all of it.
std::optional<Rect> visibleViewport(const Shape& shape);

} // namespace brivo
