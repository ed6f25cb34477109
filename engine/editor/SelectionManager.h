#pragma once

// The selected shapes of the current page, in selection order, and the
// event that announces every change. It holds references only: shapes that
// leave the document stay until an action, a page change, or the undo or redo
// that took them away clears it (the editor does that).

#include "engine/model/EventEmitter.h"
#include "engine/model/shapes/Shape.h"

#include <optional>
#include <vector>

namespace brivo {

class Canvas;
class Editor;

class SelectionManager {
public:
    explicit SelectionManager(Editor& editor);

    Editor& editor;
    std::vector<ShapePtr> shapes;
    // Carries the live list.
    EventEmitter<std::vector<ShapePtr>> onChange;

    const std::vector<ShapePtr>& getShapes() const { return shapes; }
    size_t size() const { return shapes.size(); }
    bool isSelected(const Shape& shape) const;
    void select(const std::vector<ShapePtr>& list, bool clear = true);
    void select(const ShapePtr& shape, bool clear = true) { select(std::vector<ShapePtr> { shape }, clear); }
    // Corners in document coordinates, any order.
    void selectArea(double x1, double y1, double x2, double y2, bool clear = true);
    void selectAll();
    void deselect(const std::vector<ShapePtr>& list);
    void deselectAll();
    // A shape of the document changed: the bounds worked out under a memo are stale.
    void shapeChanged() const { bounds_.reset(); }
    // The union of the selected shapes' outlines in document coordinates.
    Rect getBoundingRect(const Canvas* canvas = nullptr) const;
    // That rectangle as a closed polygon from the left-top corner, clockwise.
    Path getEnclosure(const Canvas* canvas = nullptr) const;

    // While one is open the bounding rect is worked out once: every handle of a large
    // selection asks for it. A stretch may change the document through the store (which
    // calls shapeChanged) but no shape behind its back.
    class BoundsMemo {
    public:
        explicit BoundsMemo(const SelectionManager& selection);
        ~BoundsMemo();
        BoundsMemo(const BoundsMemo&) = delete;
        BoundsMemo& operator=(const BoundsMemo&) = delete;

    private:
        const SelectionManager& selection_;
    };

private:
    void emitChange()
    {
        bounds_.reset();
        onChange.emit(shapes);
    }
    Rect boundingRect() const;

    mutable int memos_ = 0;
    mutable std::optional<Rect> bounds_;
};

} // namespace brivo
