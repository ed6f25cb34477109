/*
 * Straightens lines and refits connector routes. Both constraints check the kind of shape, then
 * leave the change to an operation and pass on its result.
 */
#include "engine/editor/constraints/PathConstraints.h"

#include "engine/editor/constraints/ConstraintArgs.h"
#include "engine/model/Geometry.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Connector.h"

namespace brivo::constraints {

ArgSchema setLineSchema()
{
    return ArgSchema({ { "type", ArgRule::Type::String, "free", { "free", "horizontal", "vertical" } } });
}

bool setLine(Transaction& tx, const ObjPtr&, const ObjPtr& shape, ShapeCanvas*, const Json& entry)
{
    auto* line = dynamic_cast<PathShape*>(shape.get());
    if (!line)
        return false;
    // front() and back() below need at least one point.
    if (line->path.empty())
        throw Error("The path has no points");
    const std::string type = textArg(entry, "type", "free");
    const Point c { line->left + line->width / 2, line->top + line->height / 2 };
    Path p = geometry::pathCopy(line->path);
    // Only the two ends survive, moved onto the box's centre line: (10,20) to (110,60) in a box
    // centred on (60,40) becomes (10,40) to (110,40). With "free" the path goes to setPath as it
    // is.
    if (type == "horizontal")
        p = { { p.front()[0], c[1] }, { p.back()[0], c[1] } };
    else if (type == "vertical")
        p = { { c[0], p.front()[1] }, { c[0], p.back()[1] } };
    return operations::setPath(tx, shape, p);
}

bool adjustRoute(Transaction& tx, const ObjPtr&, const ObjPtr& shape, ShapeCanvas*, const Json&)
{
    if (!dynamic_cast<Connector*>(shape.get()))
        return false;
    return operations::adjustConnectorRoute(tx, shape);
}

} // namespace brivo::constraints
