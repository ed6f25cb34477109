/*
 * Makes a container answer as a single shape: a hit returns the group itself, and visit calls the
 * visitor once without going down to the children.
 */
#include "engine/model/shapes/Group.h"

namespace brivo {

Group::Group()
{
    type = atom<"Group">();
}

ShapePtr Group::getShapeAt(double px, const Point& point, const std::vector<const Shape*>&, bool force)
{
    // force skips the enabled and visible checks, but the point must still be inside.
    if ((force || (enable && visible)) && containsPoint(px, point))
        return std::static_pointer_cast<Shape>(self());
    return nullptr;
}

bool Group::overlapClippingArea(double, const Rect&)
{
    return false;
}

void Group::visit(const ShapeVisitor& fn, Shape* parentArg)
{
    fn(*this, parentArg);
}

void Group::renderDefault(ShapeCanvas&) { }

void Group::renderShadow(ShapeCanvas&) { }

} // namespace brivo
