#pragma once

// Editing operations: each records its changes in the transaction and
// returns whether anything changed. Every step of an operation runs even when
// an earlier one changed something. Geometry is in document coordinates; a
// path shape's box is the bounding rect of its absolute points.

#include "engine/model/Obj.h"
#include "engine/model/core.h"
#include "engine/model/operations/ConnectorRoute.h"
#include "engine/model/operations/ConstraintResolution.h"

#include <string>
#include <string_view>
#include <vector>

namespace brivo {
class Transaction;
class ShapeCanvas;
}

namespace brivo::operations {

Json pathToJson(const Path& path);

// Fields and paths

// Records nothing when the two paths are within 0.1 of each other.
bool assignPath(Transaction& tx, const ObjPtr& obj, std::string_view field, const Path& path);
// The path, then the box from the path's bounding rectangle.
bool setPath(Transaction& tx, const ObjPtr& shape, const Path& path);
// The edge setters move a path's points by the change of left or top,
// assigned directly so that even a tiny move is recorded.
bool setLeft(Transaction& tx, const ObjPtr& shape, double x);
bool setTop(Transaction& tx, const ObjPtr& shape, double y);
bool setRight(Transaction& tx, const ObjPtr& shape, double x);
bool setBottom(Transaction& tx, const ObjPtr& shape, double y);
// These four change only the box fields; a path's points stay where they are.
bool setLeftRight(Transaction& tx, const ObjPtr& shape, double left, double right);
bool setTopBottom(Transaction& tx, const ObjPtr& shape, double top, double bottom);
bool setWidth(Transaction& tx, const ObjPtr& shape, double width);
bool setHeight(Transaction& tx, const ObjPtr& shape, double height);
// Keeps the left-top corner; a path's points follow the new box. A zero
// width or height before the change never divides (the points keep their
// offsets on that axis).
bool resizeShape(Transaction& tx, const ObjPtr& shape, double w, double h);
bool moveSingleShape(Transaction& tx, const ObjPtr& shape, double dx, double dy);
// The fields a move assigns, for the last type of shape moved.
struct MoveFields {
    const FieldTable* table = nullptr;
    const Field* left = nullptr;
    const Field* top = nullptr;
    const Field* path = nullptr;
};
// For a batch: fields carries the lookups from one shape to the next.
bool moveSingleShape(Transaction& tx, const ObjPtr& shape, double dx, double dy, MoveFields& fields);
bool moveAnchor(Transaction& tx, const ObjPtr& box, double angle, double length);
// The box is left as it was until the next setPath.
bool moveConnectorEndPoint(Transaction& tx, const ObjPtr& connector, bool isHead, const Point& point);
bool moveConnectorEnd(Transaction& tx, const ObjPtr& connector, double dx, double dy, bool isHead);
bool adjustConnectorRoute(Transaction& tx, const ObjPtr& connector);

// Text of boxes: the rich text is rewritten on a copy.

bool setHorzAlign(Transaction& tx, const ObjPtr& box, const std::string& align);
bool setFontSize(Transaction& tx, const ObjPtr& box, double size);
bool setFontFamily(Transaction& tx, const ObjPtr& box, const std::string& family);
bool setFontColor(Transaction& tx, const ObjPtr& box, const std::string& color);

// Tree and order

bool addShape(Transaction& tx, const ObjPtr& shape, const ObjPtr& parent);
bool addPage(Transaction& tx, const ObjPtr& doc, const ObjPtr& page);
// Also detaches whatever other pages attach to, mirror or refer to inside
// the removed page, so no reference outlives its target.
bool removePage(Transaction& tx, const ObjPtr& page);
bool reorderPage(Transaction& tx, const ObjPtr& page, int position);
// Always to the top of newParent's paint order, also when it is the current parent.
bool changeParent(Transaction& tx, const ObjPtr& shape, const ObjPtr& newParent);
bool bringToFront(Transaction& tx, const ObjPtr& shape);
bool sendToBack(Transaction& tx, const ObjPtr& shape);
bool bringForward(Transaction& tx, const ObjPtr& shape);
bool sendBackward(Transaction& tx, const ObjPtr& shape);
// Moves the shapes with their subtrees; connectors attached to them follow
// (whole when both ends move, else only the attached end). With newParent,
// the top-level shapes that are not anchored move into it in paint order.
bool moveShapes(Transaction& tx, const ObjPtr& page, const std::vector<ObjPtr>& shapes, double dx, double dy,
    const ObjPtr& newParent = nullptr);
bool deleteSingleShape(Transaction& tx, const ObjPtr& doc, const ObjPtr& page, const ObjPtr& shape);
bool deleteShapes(Transaction& tx, const ObjPtr& doc, const ObjPtr& page, const std::vector<ObjPtr>& shapes);
// Fewer than two shapes change nothing. The new group becomes the
// transaction's recentlyAppendedObj.
bool groupShapes(Transaction& tx, const ObjPtr& doc, const ObjPtr& page, ShapeCanvas* canvas,
    const std::vector<ObjPtr>& shapes, const ObjPtr& parent = nullptr);
bool ungroupShapes(Transaction& tx, const ObjPtr& doc, const ObjPtr& page, ShapeCanvas* canvas,
    const std::vector<ObjPtr>& shapes);

} // namespace brivo::operations
