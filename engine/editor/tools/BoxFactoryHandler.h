#pragma once

// The drag pattern shared by the tools that draw a box: the shape is made
// at the press inside an "insert" action, follows the pointer, and is kept
// at the release unless it stayed below 2 x 2 (then nothing is left).

#include "engine/editor/snapping/PointSnapper.h"
#include "engine/editor/tools/Handler.h"
#include "engine/model/shapes/Shape.h"

namespace brivo {

class Transaction;

class BoxFactoryHandler : public Handler {
public:
    BoxFactoryHandler(std::string id, bool squareWithShift);

    // The shape being created, or null.
    ShapePtr shape;

    void reset() override;
    void onActivate(Editor& editor) override;
    void onDeactivate(Editor& editor) override;
    void onActionPerformed(Editor& editor) override;
    void updateHovering(Editor& editor, const CanvasPointerEvent& e) override;
    void initialize(Editor& editor, const CanvasPointerEvent& e) override;
    void update(Editor& editor, const CanvasPointerEvent& e) override;
    void finalize(Editor& editor, const CanvasPointerEvent& e) override;
    void drawHovering(Editor& editor, const CanvasPointerEvent& e) override;
    void drawDragging(Editor& editor, const CanvasPointerEvent& e) override;

protected:
    virtual ShapePtr createShape(Editor& editor, const Rect& rect) = 0;
    // Runs in the transaction that closes a kept creation.
    virtual void adopt(Editor&, Transaction&) { }
    // Keeps or drops the shape being created and closes its action.
    void finishCreation(Editor& editor);

    PointSnapper snapper;

private:
    bool squareWithShift_;
};

} // namespace brivo
