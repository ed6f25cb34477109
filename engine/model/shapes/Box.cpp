/*
 * Defines the rectangular shape's defaults, its field table, and how it is drawn. Drawing goes
 * from fill to border to text, with one set of corner radii computed from the box's size and
 * shared by the fill, the border and the shadow. The border's rectangle is shifted by half the
 * stroke width according to borderPosition, and is drawn as a closed outline, as separate lines or
 * as one open path, depending on which sides are visible.
 */
#include "engine/model/shapes/Box.h"

#include <algorithm>
#include <cmath>

namespace brivo {

const Json& defaultBoxText()
{
    static const Json text = Json::parse(
        R"({"type":"doc","content":[{"type":"paragraph","attrs":{"textAlign":"center"},"content":[]}]})");
    return text;
}

// The list is built on the first call, so a Box can use it as a member initializer no matter when
// that box is constructed.
const NumberList& fourZeros()
{
    static const NumberList list = NumberList::constant({ 0, 0, 0, 0 });
    return list;
}

const BooleanList& fourTrues()
{
    static const BooleanList list = BooleanList::constant({ true, true, true, true });
    return list;
}

const SharedJson& sharedDefaultBoxText()
{
    static const SharedJson text = SharedJson::constant(defaultBoxText());
    return text;
}

Box::Box()
{
    type = atom<"Box">();
}

const FieldTable& Box::fieldTable()
{
    // Extends Shape's table with the box's own fields. The defaults repeat the member initializers
    // in Box.h, such as 1.2 for lineHeight, so a change to one needs the same change in the other.
    static const FieldTable table(Shape::fieldTable(),
        {
            field("padding", &Box::padding, Json::array({ 0, 0, 0, 0 }), arrayNumberReader(4)),
            field("corners", &Box::corners, Json::array({ 0, 0, 0, 0 }), arrayNumberReader(4)),
            field("borders", &Box::borders, Json::array({ true, true, true, true }), arrayBooleanReader(4)),
            field(
                "borderPosition", &Box::borderPosition, "center", enumReader(ShapeTables::borderPosition())),
            field("anchored", &Box::anchored, false, readBoolean),
            field("anchorAngle", &Box::anchorAngle, 0, readNumber, 2),
            field("anchorLength", &Box::anchorLength, 0, readNumber, 2),
            field("anchorPosition", &Box::anchorPosition, 0.5, readNumber, 3),
            field("textEditable", &Box::textEditable, true, readBoolean),
            field("text", &Box::text, defaultBoxText(), readAny),
            field("wordWrap", &Box::wordWrap, false, readBoolean),
            field("horzAlign", &Box::horzAlign, "center", enumReader(ShapeTables::horzAlign())),
            field("vertAlign", &Box::vertAlign, "middle", enumReader(ShapeTables::vertAlign())),
            field("lineHeight", &Box::lineHeight, 1.2, readNumber),
            field("paragraphSpacing", &Box::paragraphSpacing, 0, readNumber),
        });
    return table;
}

CornerRadii Box::computeCorners() const
{
    CornerRadii out { 0, 0, 0, 0 };
    for (size_t i = 0; i < 4 && i < corners.size(); ++i) {
        double r = corners[i];
        // A negative entry is a percentage of the shorter side, capped at half of it: in a 100 by
        // 60 box, -20 gives 12 and -80 gives 30. Zero or more is taken as a length without a cap,
        // and a missing entry stays 0.
        out[i] = r >= 0 ? r : std::min(width, height) * std::min(std::abs(r) / 100, 0.5);
    }
    return out;
}

Rect Box::borderRect() const
{
    double d = 0;
    if (borderPosition == "inside")
        d = strokeWidth / 2;
    else if (borderPosition == "outside")
        d = -strokeWidth / 2;
    // With a stroke width of 4, "inside" moves every edge in by 2 and "outside" moves every edge
    // out by 2, so the stroke falls wholly on one side of the box's edge. Other values leave the
    // edges where they are.
    return { Point { left + d, top + d }, Point { right() - d, bottom() - d } };
}

void Box::renderBorders(ShapeCanvas& canvas, double x1, double y1, double x2, double y2)
{
    CornerRadii r = computeCorners();
    double lt = r[0], rt = r[1], rb = r[2], lb = r[3];
    bool visibleSide[4];
    // A side missing from the list counts as visible.
    for (size_t i = 0; i < 4; ++i)
        visibleSide[i] = i < borders.size() ? bool(borders[i]) : true;
    int count = int(visibleSide[0]) + visibleSide[1] + visibleSide[2] + visibleSide[3];
    double seed = getSeed();
    if (count == 0)
        return;
    if (count == 4) {
        canvas.strokeRoundRect(x1, y1, x2, y2, r, seed);
        return;
    }
    // Side i runs clockwise from start[i] to end[i]; corner i joins side i to side i + 1.
    const Point start[4] = { { x1 + lt, y1 }, { x2, y1 + rt }, { x2 - rb, y2 }, { x1, y2 - lb } };
    // Each side stops short of its corners by their radii: with x1 = 0, x2 = 100, lt = 10 and rt =
    // 20, the top side runs from x = 10 to x = 80.
    const Point end[4] = { { x2 - rt, y1 }, { x2, y2 - rb }, { x1 + lb, y2 }, { x1, y1 + lt } };
    const double cornerRadius[4] = { rt, rb, lb, lt };
    bool adjacentPair = false;
    // The modulo makes left and top neighbours too. Only two neighbouring visible sides need an
    // arc between them.
    for (int i = 0; i < 4; ++i)
        adjacentPair = adjacentPair || (visibleSide[i] && visibleSide[(i + 1) % 4]);
    if (!adjacentPair) {
        // Separate sides: each one line, bottom and left drawn in their stated direction.
        if (visibleSide[0])
            canvas.line(start[0][0], start[0][1], end[0][0], end[0][1], seed);
        if (visibleSide[1])
            canvas.line(start[1][0], start[1][1], end[1][0], end[1][1], seed);
        // Start and end are swapped here and for the left side, so the bottom is drawn left to
        // right and the left side top to bottom.
        if (visibleSide[2])
            canvas.line(end[2][0], end[2][1], start[2][0], start[2][1], seed);
        if (visibleSide[3])
            canvas.line(end[3][0], end[3][1], start[3][0], start[3][1], seed);
        return;
    }
    // Start at the visible side whose counter-clockwise neighbour is hidden.
    int first = 0;
    // Two or three sides are visible here and at least two touch, so they form one unbroken run
    // with a single beginning. With only top and left visible, top is passed over because left
    // precedes it, and the path starts at left.
    for (int i = 0; i < 4; ++i) {
        if (visibleSide[i] && !visibleSide[(i + 3) % 4]) {
            first = i;
            break;
        }
    }
    std::vector<ShapePathItem> items;
    items.push_back({ 'M', { start[first][0], start[first][1] } });
    for (int k = 0; k < count; ++k) {
        int side = (first + k) % 4;
        items.push_back({ 'L', { end[side][0], end[side][1] } });
        // An arc follows every side but the last, which leaves the path open at the hidden sides.
        if (k + 1 < count) {
            int next = (side + 1) % 4;
            double radius = cornerRadius[side];
            // The arc has equal radii and sweeps clockwise, ending exactly where the next side's
            // line begins.
            items.push_back({ 'A', { radius, radius, 0, 0, 1, start[next][0], start[next][1] } });
        }
    }
    canvas.strokePath(items, seed);
}

void Box::renderDefault(ShapeCanvas& canvas)
{
    // The fill covers the box's own rectangle whatever the border position, and comes first so
    // that the border and text are drawn over it.
    if (fillStyle != "none")
        canvas.fillRoundRect(left, top, right(), bottom(), computeCorners(), getSeed());
    if (strokeWidth > 0) {
        Rect r = borderRect();
        renderBorders(canvas, r[0][0], r[0][1], r[1][0], r[1][1]);
    }
    renderText(canvas);
}

ShapeTextBox Box::textBox() const
{
    ShapeTextBox box;
    box.text = text;
    box.innerLeft = innerLeft();
    box.innerTop = innerTop();
    box.innerWidth = innerWidth();
    box.innerHeight = innerHeight();
    box.wordWrap = wordWrap;
    box.lineHeight = lineHeight;
    box.paragraphSpacing = paragraphSpacing;
    box.vertAlign = vertAlign;
    box.fontFamily = fontFamily;
    box.fontSize = fontSize;
    box.fontStyle = fontStyle;
    box.fontWeight = fontWeight;
    box.fontColor = fontColor;
    // Falls back to 1 when no seed has been memoized; renderText replaces this value with
    // getSeed() before drawing.
    box.seed = memoSeed.value_or(1);
    return box;
}

void Box::renderText(ShapeCanvas& canvas)
{
    if (!allowRenderText)
        return;
    ShapeTextBox box = textBox();
    box.seed = getSeed();
    canvas.renderText(box);
}

void Box::renderShadow(ShapeCanvas& canvas)
{
    if (!shadow)
        return;
    // The state is stored and restored around the shadow so that its colour and solid style don't
    // carry over to later drawing.
    canvas.storeState();
    canvas.setFillColor(shadowColor);
    canvas.setFillStyle("solid");
    double dx = shadowOffset[0], dy = shadowOffset[1];
    canvas.fillRoundRect(left + dx, top + dy, right() + dx, bottom() + dy, computeCorners(), getSeed());
    canvas.restoreState();
}

Path Box::renderOutlineDefault(ShapeCanvas*)
{
    return getEnclosure();
}

} // namespace brivo
