/*
 * Changes the box fields, path points and anchor values of shapes by assigning fields through a
 * transaction, and reports whether something changed. assignPath skips a path that stays within
 * 0.1 of the old one, whereas moveCorner assigns the moved points without that test. setPath
 * brings points and box together, and adjustConnectorRoute feeds it the route computed from the
 * connector. Functions that test for a shape type return false on a mismatch before assigning
 * anything.
 */
#include "engine/model/operations/Operations.h"

#include "engine/model/Geometry.h"
#include "engine/model/Transaction.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Path.h"

#include <cmath>

namespace brivo::operations {

Json pathToJson(const Path& path)
{
    Json out = Json::array();
    for (const Point& p : path)
        out.push_back(Json::array({ p[0], p[1] }));
    return out;
}

static bool isFiniteSize(double v)
{
    return std::isfinite(v);
}

bool assignPath(Transaction& tx, const ObjPtr& obj, std::string_view field, const Path& path)
{
    // A path's own points are compared in place: a long stroke would
    // otherwise go through JSON and back at every step.
    if (auto* shape = dynamic_cast<const PathShape*>(obj.get()); shape && field == "path") {
        if (geometry::equalsPath(shape->path, path, 0.1))
            return false;
        return tx.assign(obj, field, pathToJson(path));
    }
    // Other fields are read back through JSON. obj must not be null here, and entries that are not
    // arrays of at least two items are left out of the comparison.
    Json current = obj->getField(field);
    Path old;
    for (const Json& p : current)
        if (p.is_array() && p.size() >= 2)
            old.push_back({ p[0].get<double>(), p[1].get<double>() });
    if (geometry::equalsPath(old, path, 0.1))
        return false;
    return tx.assign(obj, field, pathToJson(path));
}

bool setPath(Transaction& tx, const ObjPtr& shape, const Path& path)
{
    bool changed = assignPath(tx, shape, "path", path);
    if (path.empty())
        return changed;
    // A path within the tolerance is kept, and so is the box of the kept
    // points: the near-equal path's box would move the box off its points and
    // count as a change on every constraint pass.
    const auto* own = dynamic_cast<const PathShape*>(shape.get());
    // For example, kept points that end at x = 30 also keep their right edge at 30 when the new
    // path ends at x = 30.05.
    Rect r = geometry::boundingRect(!changed && own && !own->path.empty() ? own->path : path);
    // The assign stands left of || so that it runs even when changed is already true.
    changed = tx.assign(shape, "left", r[0][0]) || changed;
    changed = tx.assign(shape, "top", r[0][1]) || changed;
    changed = tx.assign(shape, "width", r[1][0] - r[0][0]) || changed;
    changed = tx.assign(shape, "height", r[1][1] - r[0][1]) || changed;
    return changed;
}

namespace {

// Moves the box's left-top corner to (x, y); a path's points move along,
// assigned directly so that any change is recorded.
bool moveCorner(Transaction& tx, const ObjPtr& shape, std::optional<double> x, std::optional<double> y)
{
    auto* s = asShape(shape.get());
    if (!s)
        return false;
    // Taken before the assigns below, which overwrite left and top. With left 50 and x 60, dx is
    // 10 and a path's points shift by 10; an axis without a value gets a shift of 0.
    const double dx = x ? *x - s->left : 0;
    const double dy = y ? *y - s->top : 0;
    bool changed = false;
    if (x)
        changed = tx.assign(shape, "left", *x) || changed;
    if (y)
        changed = tx.assign(shape, "top", *y) || changed;
    if (auto* p = dynamic_cast<PathShape*>(s))
        changed = tx.assign(shape, "path", pathToJson(geometry::movePoints(p->path, dx, dy))) || changed;
    return changed;
}

bool assignBoxField(Transaction& tx, const ObjPtr& shape, std::string_view field, double value)
{
    if (!asShape(shape.get()))
        return false;
    return tx.assign(shape, field, value);
}

} // namespace

bool setLeft(Transaction& tx, const ObjPtr& shape, double x)
{
    return moveCorner(tx, shape, x, std::nullopt);
}

bool setTop(Transaction& tx, const ObjPtr& shape, double y)
{
    return moveCorner(tx, shape, std::nullopt, y);
}

// The right edge becomes a left corner by taking off the width: x = 100 with width 40 moves left
// to 60. The test of s comes first, so a non-shape never reaches s->width.
bool setRight(Transaction& tx, const ObjPtr& shape, double x)
{
    auto* s = asShape(shape.get());
    return s && moveCorner(tx, shape, x - s->width, std::nullopt);
}

bool setBottom(Transaction& tx, const ObjPtr& shape, double y)
{
    auto* s = asShape(shape.get());
    return s && moveCorner(tx, shape, std::nullopt, y - s->height);
}

// The width follows from the two edges, so left 10 and right 50 store width 40.
bool setLeftRight(Transaction& tx, const ObjPtr& shape, double left, double right)
{
    bool changed = assignBoxField(tx, shape, "left", left);
    changed = assignBoxField(tx, shape, "width", right - left) || changed;
    return changed;
}

bool setTopBottom(Transaction& tx, const ObjPtr& shape, double top, double bottom)
{
    bool changed = assignBoxField(tx, shape, "top", top);
    changed = assignBoxField(tx, shape, "height", bottom - top) || changed;
    return changed;
}

bool setWidth(Transaction& tx, const ObjPtr& shape, double width)
{
    return assignBoxField(tx, shape, "width", width);
}

bool setHeight(Transaction& tx, const ObjPtr& shape, double height)
{
    return assignBoxField(tx, shape, "height", height);
}

bool resizeShape(Transaction& tx, const ObjPtr& shape, double w, double h)
{
    auto* s = dynamic_cast<Shape*>(shape.get());
    // Tested before the first assign, so a NaN or infinite size records nothing.
    if (!s || !isFiniteSize(w) || !isFiniteSize(h))
        return false;
    // The old box has to be saved before width and height are assigned, as projectPoints needs
    // both boxes to place the points.
    const Rect before { Point { s->left, s->top }, Point { s->left + s->width, s->top + s->height } };
    bool changed = tx.assign(shape, "width", w);
    changed = tx.assign(shape, "height", h) || changed;
    if (auto* p = dynamic_cast<PathShape*>(s)) {
        const Rect after { Point { s->left, s->top }, Point { s->left + w, s->top + h } };
        changed = assignPath(tx, shape, "path", geometry::projectPoints(p->path, before, after)) || changed;
    }
    return changed;
}

bool moveSingleShape(Transaction& tx, const ObjPtr& shape, double dx, double dy)
{
    MoveFields fields;
    return moveSingleShape(tx, shape, dx, dy, fields);
}

bool moveSingleShape(Transaction& tx, const ObjPtr& shape, double dx, double dy, MoveFields& fields)
{
    auto* s = asShape(shape.get());
    if (!s)
        return false;
    // A selection is mostly of one type or two: the names are looked up once for each.
    if (const FieldTable* table = &s->fields(); table != fields.table) {
        // The pointers belong to one field table, so they are all renewed when the table differs.
        // path is only reset, since shapes without points never need it; it is looked up at the
        // first path that moves.
        fields.table = table;
        fields.left = &s->requireField("left");
        fields.top = &s->requireField("top");
        fields.path = nullptr;
    }
    // The corner and the points in one go: the shape's outline is worked out once.
    if (auto* p = dynamic_cast<PathShape*>(s)) {
        Path moved = geometry::movePoints(p->path, dx, dy);
        if (!geometry::equalsPath(p->path, moved, 0.1)) {
            if (!fields.path)
                fields.path = &s->requireField("path");
            return tx.assignFields(shape,
                { { fields.left, s->left + dx }, { fields.top, s->top + dy },
                    { fields.path, pathToJson(moved) } });
        }
    }
    return tx.assignFields(shape, { { fields.left, s->left + dx }, { fields.top, s->top + dy } });
}

bool moveAnchor(Transaction& tx, const ObjPtr& box, double angle, double length)
{
    if (!dynamic_cast<Box*>(box.get()))
        return false;
    bool changed = tx.assign(box, "anchorAngle", angle);
    changed = tx.assign(box, "anchorLength", length) || changed;
    return changed;
}

// Works on a copy of the points and hands it to assignPath, which compares it with the path still
// in the shape; editing c->path directly would hide the change from that comparison and from the
// transaction. An empty path has no end to move.
bool moveConnectorEndPoint(Transaction& tx, const ObjPtr& connector, bool isHead, const Point& point)
{
    auto* c = dynamic_cast<PathShape*>(connector.get());
    if (!c || c->path.empty())
        return false;
    Path path = c->path;
    (isHead ? path.back() : path.front()) = point;
    return assignPath(tx, connector, "path", path);
}

bool moveConnectorEnd(Transaction& tx, const ObjPtr& connector, double dx, double dy, bool isHead)
{
    auto* c = dynamic_cast<PathShape*>(connector.get());
    if (!c || c->path.empty())
        return false;
    const Point& end = isHead ? c->path.back() : c->path.front();
    return moveConnectorEndPoint(tx, connector, isHead, geometry::move(end, dx, dy));
}

// The route is computed from the current path, then setPath keeps the old points if the new ones
// are within 0.1, so repeated calls stop recording path changes once the route has settled.
bool adjustConnectorRoute(Transaction& tx, const ObjPtr& connector)
{
    auto* c = dynamic_cast<Connector*>(connector.get());
    if (!c)
        return false;
    return setPath(tx, connector, computeConnectorRoute(*c));
}

} // namespace brivo::operations
