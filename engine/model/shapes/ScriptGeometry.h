#pragma once

// The "geometry" binding of shape scripts: the engine's plane geometry
// under the same names and argument orders. Points, rects and paths cross
// as vectors of numbers; a null result arrives as nil.

#include "engine/script/HostMembers.h"

namespace brivo {

script::HostNamespace& scriptGeometry();

} // namespace brivo
