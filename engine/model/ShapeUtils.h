#pragma once

// Number cutting of the document format, and the tree queries callers use
// to find everything a change touches.
//
// cut: floor(value * 10^digits) / 10^digits in plain double arithmetic,
// except that a value already at those digits stays as it is (0.29 stays
// 0.29, -1.234 becomes -1.24) and one whose product overflows is kept.

#include "engine/model/Obj.h"
#include "engine/model/core.h"

#include <vector>

namespace brivo {
class ShapeCanvas;
}

namespace brivo::shapeUtils {

double cut(double value, int digits = 2);
Point cutPoint(const Point& point, int digits = 2);
// Cuts every number inside a JSON value (a number, a point, a list of points).
Json cutJson(const Json& value, int digits = 2);

// The shapes without duplicates (first occurrence kept), then every object
// of their subtrees, in walk order, that is not in the list yet.
std::vector<ObjPtr> getAllDescendant(const std::vector<ObjPtr>& shapes);
// Connectors under root (root included) with an end attached to one of the shapes.
std::vector<ObjPtr> getAllConnectorsTo(const ObjPtr& root, const std::vector<ObjPtr>& shapes);
// Shapes under root whose reference is one of the shapes.
std::vector<ObjPtr> getAllReferers(const ObjPtr& root, const std::vector<ObjPtr>& shapes);
// Mirrors under root whose subject is one of the shapes.
std::vector<ObjPtr> getAllMirrors(const ObjPtr& root, const std::vector<ObjPtr>& shapes);
// The union of the drawn areas of the shapes and their descendants;
// [[0, 0], [0, 0]] for none.
Rect getAllViewport(ShapeCanvas* canvas, const std::vector<ObjPtr>& shapes);
// The union of the shapes' outlines in document coordinates (rotations of
// the shape and its ancestors applied); [[0, 0], [0, 0]] for none. A shape
// not rendered yet has no outline and counts with its rotated box.
Rect getAllBoundingRect(ShapeCanvas* canvas, const std::vector<ObjPtr>& shapes);

} // namespace brivo::shapeUtils
