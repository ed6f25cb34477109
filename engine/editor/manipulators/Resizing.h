#pragma once

// What the resize of one box and of a multi-selection share: the press-time
// snapshots every step starts from, the enclosure moved by a handle, and
// shapes mapped from their press-time rect into the new one.

#include "engine/model/Obj.h"
#include "engine/model/core.h"

#include <string_view>
#include <utility>
#include <vector>

namespace brivo {

class Shape;
class Transaction;

using ShapeSnapshots = std::vector<std::pair<ObjPtr, Json>>;

// The shape and every descendant shape, pre-order, with its full snapshot.
void collectSnapshots(const ObjPtr& obj, ShapeSnapshots& out);
double snapshotNumber(const Json& snapshot, const char* key, double fallback);
Rect snapshotRect(const Json& snapshot, const Shape& shape);
Path snapshotPath(const Json& snapshot);

// The closed enclosure (LT, RT, RB, LB, LT) moved by the handle at position
// by (dx, dy); with the ratio kept when keepRatio. A zero extent keeps its
// size, and the ratio needs both.
Path moveEnclosureHandle(
    const Path& enclosure, std::string_view position, double dx, double dy, bool keepRatio);
// The resize cursor's angle for a handle on a frame seen at screenAngle.
double resizeCursorAngle(std::string_view position, double screenAngle);

// Font size and box padding: the press-time values times r.
void scaleTextFromSnapshot(Transaction& tx, const ObjPtr& obj, const Json& snapshot, double r);
// Moves and resizes the shape alone to its press-time rect projected from
// one rect into another; a path's points follow from its own rects.
void projectFromSnapshot(
    Transaction& tx, const ObjPtr& obj, const Json& snapshot, const Rect& from, const Rect& to);

} // namespace brivo
