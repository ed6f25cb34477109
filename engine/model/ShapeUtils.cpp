#include "engine/model/ShapeUtils.h"

#include "engine/model/Geometry.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Mirror.h"

#include <cmath>
#include <unordered_set>

namespace brivo::shapeUtils {

double cut(double value, int digits)
{
    double p = 1;
    for (int i = 0; i < digits; ++i)
        p *= 10;
    double scaled = value * p;
    // Kept whole: a null in its place would be lost on the next open.
    if (!std::isfinite(scaled))
        return value;
    double down = std::floor(scaled);
    if (down == scaled)
        return down / p;
    // A value already at these decimals scales to a few units in the last
    // place off its integer; flooring that would move it again on every save.
    double up = down + 1;
    // Four units in the last place are far below this bound, so most values
    // are decided without measuring one.
    if (up - scaled > 1e-9 * std::max(1.0, std::fabs(scaled)))
        return down / p;
    double ulp = std::nextafter(scaled, HUGE_VAL) - scaled;
    if (up - scaled <= 4 * ulp)
        return up / p;
    return down / p;
}

Point cutPoint(const Point& point, int digits)
{
    return { cut(point[0], digits), cut(point[1], digits) };
}

Json cutJson(const Json& value, int digits)
{
    if (value.is_number())
        return cut(value.get<double>(), digits);
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json& element : value)
            out.push_back(cutJson(element, digits));
        return out;
    }
    return value;
}

namespace {

using ObjSet = std::unordered_set<const Obj*>;

ObjSet toSet(const std::vector<ObjPtr>& objects)
{
    ObjSet out;
    out.reserve(objects.size());
    for (const ObjPtr& obj : objects)
        out.insert(obj.get());
    return out;
}

bool refersTo(const Ref& ref, const ObjSet& set)
{
    if (!ref.isObject())
        return false;
    return set.count(ref.object().get()) > 0;
}

// Every object under root (root included, walk order) passing the test.
// The walk order of Obj::traverse, without its per-node function call and
// child copies: moves ask this of the whole page for every moved shape.
template <typename Test> void collectInto(const ObjPtr& obj, const Test& test, std::vector<ObjPtr>& out)
{
    if (test(*obj))
        out.push_back(obj);
    for (auto it = obj->children.rbegin(); it != obj->children.rend(); ++it)
        collectInto(*it, test, out);
}

template <typename Test> std::vector<ObjPtr> collect(const ObjPtr& root, const Test& test)
{
    std::vector<ObjPtr> out;
    if (root)
        collectInto(root, test, out);
    return out;
}

Rect emptyUnion(const std::optional<Rect>& rect)
{
    return rect ? *rect : Rect { Point { 0, 0 }, Point { 0, 0 } };
}

} // namespace

std::vector<ObjPtr> getAllDescendant(const std::vector<ObjPtr>& shapes)
{
    std::vector<ObjPtr> out;
    ObjSet seen;
    for (const ObjPtr& shape : shapes) {
        if (shape && seen.insert(shape.get()).second)
            out.push_back(shape);
    }
    const size_t listed = out.size();
    for (size_t i = 0; i < listed; ++i) {
        ObjPtr shape = out[i];
        shape->traverse([&](Obj& obj, Obj*) {
            if (seen.insert(&obj).second)
                out.push_back(obj.self());
        });
    }
    return out;
}

std::vector<ObjPtr> getAllConnectorsTo(const ObjPtr& root, const std::vector<ObjPtr>& shapes)
{
    const ObjSet set = toSet(shapes);
    return collect(root, [&](const Obj& obj) {
        // The type text is far cheaper to test than a cast on every node.
        auto* c = obj.type == "Connector" ? dynamic_cast<const Connector*>(&obj) : nullptr;
        return c && (refersTo(c->head, set) || refersTo(c->tail, set));
    });
}

std::vector<ObjPtr> getAllReferers(const ObjPtr& root, const std::vector<ObjPtr>& shapes)
{
    const ObjSet set = toSet(shapes);
    return collect(root, [&](const Obj& obj) {
        const Shape* s = asShape(&obj);
        return s && refersTo(s->reference, set);
    });
}

std::vector<ObjPtr> getAllMirrors(const ObjPtr& root, const std::vector<ObjPtr>& shapes)
{
    const ObjSet set = toSet(shapes);
    return collect(root, [&](const Obj& obj) {
        auto* m = obj.type == "Mirror" ? dynamic_cast<const Mirror*>(&obj) : nullptr;
        return m && refersTo(m->subject, set);
    });
}

Rect getAllViewport(ShapeCanvas*, const std::vector<ObjPtr>& shapes)
{
    std::optional<Rect> result;
    for (const ObjPtr& obj : getAllDescendant(shapes)) {
        if (const Shape* s = asShape(obj.get())) {
            Rect r = s->getViewport();
            result = result ? geometry::unionRect(*result, r) : r;
        }
    }
    return emptyUnion(result);
}

Rect getAllBoundingRect(ShapeCanvas*, const std::vector<ObjPtr>& shapes)
{
    std::optional<Rect> result;
    for (const ObjPtr& obj : shapes) {
        const Shape* s = asShape(obj.get());
        if (!s)
            continue;
        Path outline = s->getOutline();
        if (outline.empty())
            outline = geometry::rectToPolygon(s->Shape::getBoundingRect());
        Rect r = geometry::boundingRect(s->localCoordTransformPath(outline, true));
        result = result ? geometry::unionRect(*result, r) : r;
    }
    return emptyUnion(result);
}

} // namespace brivo::shapeUtils
