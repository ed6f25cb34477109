#include "engine/model/operations/Operations.h"

#include "engine/model/Geometry.h"
#include "engine/model/Transaction.h"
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
    Rect r = geometry::boundingRect(path);
    changed = tx.assign(shape, "left", r[0][0]) || changed;
    changed = tx.assign(shape, "top", r[0][1]) || changed;
    changed = tx.assign(shape, "width", r[1][0] - r[0][0]) || changed;
    changed = tx.assign(shape, "height", r[1][1] - r[0][1]) || changed;
    return changed;
}

bool resizeShape(Transaction& tx, const ObjPtr& shape, double w, double h)
{
    auto* s = dynamic_cast<Shape*>(shape.get());
    if (!s || !isFiniteSize(w) || !isFiniteSize(h))
        return false;
    const Rect before { Point { s->left, s->top }, Point { s->left + s->width, s->top + s->height } };
    bool changed = tx.assign(shape, "width", w);
    changed = tx.assign(shape, "height", h) || changed;
    if (auto* p = dynamic_cast<PathShape*>(s)) {
        const Rect after { Point { s->left, s->top }, Point { s->left + w, s->top + h } };
        changed = assignPath(tx, shape, "path", geometry::projectPoints(p->path, before, after)) || changed;
    }
    return changed;
}

} // namespace brivo::operations
