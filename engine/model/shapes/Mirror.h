#pragma once

// Shows a live, scaled image of another shape (its subject) in its box.

#include "engine/model/shapes/Box.h"

namespace brivo {

class Mirror : public Box {
public:
    Mirror();
    static const FieldTable& fieldTable();
    const FieldTable& fields() const override { return fieldTable(); }

    Ref subject;

    Shape* subjectShape() const;
    // A subject with an area to scale from; others draw nothing.
    bool hasDrawableSubject() const;
    // Nothing is drawn while the mirror is already being drawn, so a chain
    // of subjects that leads back to it ends.
    void draw(ShapeDrawTarget& target, bool showDOM = false) override;
    void renderDefault(ShapeCanvas& canvas) override;
    // [width / subject width, height / subject height]; [1, 1] without a drawable subject.
    Point getScale() const;
    std::optional<Rect> renderViewportDefault(ShapeCanvas* canvas) override;

private:
    bool drawing_ = false;
};

} // namespace brivo
