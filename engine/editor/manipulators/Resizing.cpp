/*
 * Computes resize geometry from snapshot values, so that repeated steps of one drag do not
 * compound. One part is plain arithmetic on a closed enclosure and on handle angles. The other
 * takes a shape with its snapshot and writes position, size, path, font size and padding through
 * the caller's Transaction. Keys absent from a snapshot mostly fall back to the shape's current
 * values.
 */
#include "engine/editor/manipulators/Resizing.h"

#include "engine/editor/manipulators/RotateController.h"
#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/model/Transaction.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Path.h"

namespace brivo {

namespace CP = ControllerPosition;

void collectSnapshots(const ObjPtr& obj, ShapeSnapshots& out)
{
    // An object that is not a shape ends the descent, so shapes below it are not collected either.
    if (!asShape(obj.get()))
        return;
    out.emplace_back(obj, obj->toJSON(false, true, true));
    for (const ObjPtr& child : obj->children)
        collectSnapshots(child, out);
}

double snapshotNumber(const Json& json, const char* key, double fallback)
{
    auto it = json.find(key);
    return it != json.end() && it->is_number() ? it->get<double>() : fallback;
}

// Each missing or non-numeric key is replaced on its own by the shape's current value, so the rect
// may mix snapshot and live numbers.
Rect snapshotRect(const Json& snapshot, const Shape& s)
{
    const double l = snapshotNumber(snapshot, "left", s.left), t = snapshotNumber(snapshot, "top", s.top);
    return { Point { l, t },
        Point { l + snapshotNumber(snapshot, "width", s.width),
            t + snapshotNumber(snapshot, "height", s.height) } };
}

Path snapshotPath(const Json& snapshot)
{
    Path points;
    auto it = snapshot.find("path");
    if (it == snapshot.end() || !it->is_array())
        return points;
    // Entries that are not a pair of numbers are dropped, so the result can be shorter than the
    // stored path.
    for (const Json& p : *it)
        if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number())
            points.push_back({ p[0].get<double>(), p[1].get<double>() });
    return points;
}

Path moveEnclosureHandle(const Path& enclosure, std::string_view position, double dx, double dy, bool keep)
{
    Path e = enclosure;
    if (e.size() < 5)
        return e;
    const Rect r = geometry::boundingRect(e);
    const double w0 = geometry::width(r), h0 = geometry::height(r);
    // A frame without width cannot be widened by a handle, so the horizontal movement is discarded
    // here, before the ratio code reads it.
    if (w0 == 0)
        dx = 0;
    if (h0 == 0)
        dy = 0;
    // g is height over width, and stays 0 when either extent is 0, which switches the ratio off
    // and keeps the divisions by g below valid.
    const double g = w0 > 0 && h0 > 0 ? h0 / w0 : 0;
    const bool ratio = keep && g > 0;
    auto moveX = [&](std::initializer_list<int> points, double v) {
        for (int i : points)
            e[i][0] += v;
    };
    auto moveY = [&](std::initializer_list<int> points, double v) {
        for (int i : points)
            e[i][1] += v;
    };
    // An edge handle keeps the ratio by moving the right or bottom side as well. For a 200 by 100
    // frame g is 0.5, so dragging the top by -10 gives height 110 and moves the right side by 10 /
    // 0.5 = 20, to width 220.
    if (position == CP::TOP) {
        moveY({ 0, 1, 4 }, dy);
        if (ratio)
            moveX({ 1, 2 }, -dy / g);
    } else if (position == CP::BOTTOM) {
        moveY({ 2, 3 }, dy);
        if (ratio)
            moveX({ 1, 2 }, dy / g);
    } else if (position == CP::LEFT) {
        moveX({ 0, 3, 4 }, dx);
        if (ratio)
            moveY({ 2, 3 }, -dx * g);
    } else if (position == CP::RIGHT) {
        moveX({ 1, 2 }, dx);
        if (ratio)
            moveY({ 2, 3 }, dx * g);
    } else {
        const bool falling = position == CP::RIGHT_TOP || position == CP::LEFT_BOTTOM;
        // One axis is derived from the other. At the right top and left bottom corners the frame
        // grows when dx and dy have opposite signs, hence the negation: with g 0.5, dx 20 and dy 0
        // at the right top, dy becomes -10.
        if (ratio) {
            if (dx * g > dy / g)
                dy = falling ? -dx * g : dx * g;
            else
                dx = falling ? -dy / g : dy / g;
        }
        // The dragged corner, its horizontal neighbour (same y) and its vertical one (same x).
        if (position == CP::LEFT_TOP) {
            moveX({ 0, 4, 3 }, dx);
            moveY({ 0, 4, 1 }, dy);
        } else if (position == CP::RIGHT_TOP) {
            moveX({ 1, 2 }, dx);
            moveY({ 1, 0, 4 }, dy);
        } else if (position == CP::RIGHT_BOTTOM) {
            moveX({ 2, 1 }, dx);
            moveY({ 2, 3 }, dy);
        } else if (position == CP::LEFT_BOTTOM) {
            moveX({ 3, 0, 4 }, dx);
            moveY({ 3, 2 }, dy);
        }
    }
    return e;
}

double resizeCursorAngle(std::string_view position, double screenAngle)
{
    double offset = 0;
    if (position == CP::LEFT || position == CP::RIGHT)
        offset = 90;
    else if (position == CP::LEFT_TOP || position == CP::RIGHT_BOTTOM)
        offset = 135;
    else if (position == CP::RIGHT_TOP || position == CP::LEFT_BOTTOM)
        offset = 45;
    // A resize cursor looks the same after a half turn, so the angle is folded into [0, 180): a
    // right bottom handle at screen angle 60 gives 195, then 15.
    double a = normalizeDegrees(roundHalfUp(screenAngle) + offset);
    return a >= 180 ? a - 180 : a;
}

// Since the base is the snapshot, a size of 20 with r 1.5 gives 30 however often it is applied.
// obj must be a shape.
void scaleTextFromSnapshot(Transaction& tx, const ObjPtr& obj, const Json& snapshot, double r)
{
    auto* s = asShape(obj.get());
    tx.assign(obj, "fontSize", snapshotNumber(snapshot, "fontSize", s->fontSize) * r);
    if (!dynamic_cast<Box*>(s))
        return;
    auto it = snapshot.find("padding");
    if (it == snapshot.end() || !it->is_array())
        return;
    Json padding = Json::array();
    // A non-numeric entry becomes 0 instead of being skipped, so the other entries keep their
    // places.
    for (const Json& p : *it)
        padding.push_back(p.is_number() ? p.get<double>() * r : 0.0);
    tx.assign(obj, "padding", padding);
}

void projectFromSnapshot(
    Transaction& tx, const ObjPtr& obj, const Json& snapshot, const Rect& from, const Rect& to)
{
    auto* s = asShape(obj.get());
    if (!s)
        return;
    const Rect old = snapshotRect(snapshot, *s);
    const Path mapped = geometry::projectPoints({ old[0], old[1] }, from, to);
    const Rect next { mapped[0], mapped[1] };
    // The move takes an offset, so the live position is subtracted: a projected left of 20 with
    // the shape now at 15 moves it by 5.
    operations::moveSingleShape(tx, obj, next[0][0] - s->left, next[0][1] - s->top);
    operations::resizeShape(tx, obj, geometry::width(next), geometry::height(next));
    // Written last and from the snapshot points, so the final path does not depend on what the
    // move and resize did to it.
    if (dynamic_cast<PathShape*>(s))
        operations::assignPath(tx, obj, "path", geometry::projectPoints(snapshotPath(snapshot), old, next));
}

} // namespace brivo
