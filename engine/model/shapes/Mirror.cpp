/*
 * Shows another shape a second time, scaled into this box. The subject is drawn through a
 * transform at draw time, while this shape's default rendering holds only a crossed box for when
 * there is no subject. Drawing, scale and viewport rest on the same check, which keeps zero and
 * overflowing sizes out of the divisions.
 */
#include "engine/model/shapes/Mirror.h"

#include "engine/model/Geometry.h"

#include <cmath>

namespace brivo {

Mirror::Mirror()
{
    type = atom<"Mirror">();
    name = "Mirror";
    rotatable = false;
    containable = true;
}

const FieldTable& Mirror::fieldTable()
{
    static const FieldTable table(Box::fieldTable(), { refField("subject", &Mirror::subject) });
    return table;
}

Shape* Mirror::subjectShape() const
{
    return asShape(subject.object().get());
}

bool Mirror::hasDrawableSubject() const
{
    Shape* s = subjectShape();
    if (!s)
        return false;
    Rect b = s->getBoundingRect();
    double w = b[1][0] - b[0][0], h = b[1][1] - b[0][1];
    return w != 0 && h != 0 && std::isfinite(width / w) && std::isfinite(height / h);
}

Point Mirror::getScale() const
{
    if (!hasDrawableSubject())
        return { 1, 1 };
    Rect b = subjectShape()->getBoundingRect();
    return { width / (b[1][0] - b[0][0]), height / (b[1][1] - b[0][1]) };
}

void Mirror::draw(ShapeDrawTarget& target, bool showDOM)
{
    // The drawing_ flag stops endless recursion when the subject contains this mirror or when two
    // mirrors show each other.
    if (!visible || drawing_)
        return;
    drawing_ = true;
    drawLink(target, showDOM);
    target.save();
    localTransform(target);
    if (hasDrawableSubject()) {
        Shape* s = subjectShape();
        Rect b = s->getBoundingRect();
        Point k = getScale();
        // Together with the scale this puts the subject's corner on the mirror's corner. For a
        // subject from x 100 to 150 and a mirror at 10 that is 100 wide, the scale is 2 and the
        // shift -190, so 100 lands on 10 and 150 on 110.
        target.translate(left - b[0][0] * k[0], top - b[0][1] * k[1]);
        target.scale(k[0], k[1]);
        s->draw(target, showDOM);
    }
    target.restore();
    target.save();
    for (const ObjPtr& child : std::vector<ObjPtr>(children)) {
        if (Shape* c = asShape(child.get()))
            c->draw(target, showDOM);
    }
    target.restore();
    if (memoCanvas)
        target.replay(*memoCanvas);
    drawing_ = false;
}

void Mirror::renderDefault(ShapeCanvas& canvas)
{
    if (subjectShape())
        return;
    double seed = getSeed();
    canvas.strokeRect(left, top, right(), bottom(), seed);
    canvas.line(left, top, right(), bottom(), seed);
    canvas.line(right(), top, left, bottom(), seed);
}

std::optional<Rect> Mirror::renderViewportDefault(ShapeCanvas*)
{
    const auto bounds = outlineBoundsInDocument();
    if (!bounds)
        return std::nullopt;
    Rect r = *bounds;
    if (hasDrawableSubject()) {
        Shape* s = subjectShape();
        Rect b = s->getBoundingRect();
        Rect v = s->getViewport();
        Point k = getScale();
        // Whatever the subject shows beyond its bounds also sticks out of the mirror, scaled: 5
        // units on the left at scale 2 move the left edge out by 10.
        r[0][0] -= (b[0][0] - v[0][0]) * k[0];
        r[0][1] -= (b[0][1] - v[0][1]) * k[1];
        r[1][0] += (v[1][0] - b[1][0]) * k[0];
        r[1][1] += (v[1][1] - b[1][1]) * k[1];
    }
    return r;
}

} // namespace brivo
