#pragma once

// The rectangular shape with rich text: a fill with per-corner radii, a
// border on chosen sides, padding around the text, and an optional anchor
// on its parent's outline.

#include "engine/model/shapes/Shape.h"

namespace brivo {

// The empty text of one paragraph aligned "center".
const Json& defaultBoxText();
// That text as every box that keeps it shares it.
const SharedJson& sharedDefaultBoxText();

// The default paddings and corners, and sides, as every box shares them.
const NumberList& fourZeros();
const BooleanList& fourTrues();

class Box : public Shape {
public:
    Box();
    static const FieldTable& fieldTable();
    const FieldTable& fields() const override { return fieldTable(); }

    NumberList padding = fourZeros(); // top, right, bottom, left
    NumberList corners = fourZeros(); // left-top, right-top, right-bottom, left-bottom
    BooleanList borders = fourTrues(); // top, right, bottom, left
    Atom borderPosition = atom<"center">();
    double anchorAngle = 0;
    double anchorLength = 0;
    double anchorPosition = 0.5;
    SharedJson text = sharedDefaultBoxText();
    Atom horzAlign = atom<"center">();
    Atom vertAlign = atom<"middle">();
    double lineHeight = 1.2;
    double paragraphSpacing = 0;
    bool anchored = false;
    bool textEditable = true;
    bool wordWrap = false;

    // False while an in-place editor shows the text.
    bool allowRenderText = true;

    double innerLeft() const { return left + pad(3); }
    double innerRight() const { return right() - pad(1); }
    double innerTop() const { return top + pad(0); }
    double innerBottom() const { return bottom() - pad(2); }
    double innerWidth() const { return innerRight() - innerLeft(); }
    double innerHeight() const { return innerBottom() - innerTop(); }

    CornerRadii computeCorners() const;
    void renderBorders(ShapeCanvas& canvas, double x1, double y1, double x2, double y2);
    void renderDefault(ShapeCanvas& canvas) override;
    void renderText(ShapeCanvas& canvas);
    void renderShadow(ShapeCanvas& canvas) override;
    Path renderOutlineDefault(ShapeCanvas* canvas) override;

protected:
    ShapeTextBox textBox() const;
    // The box as drawn for the border position.
    Rect borderRect() const;

private:
    double pad(size_t i) const { return i < padding.size() ? padding[i] : 0; }
};

} // namespace brivo
