#pragma once

// The check of property records before editing actions apply them.

#include "engine/model/core.h"

namespace brivo {

// Fails with "Invalid property \"<key>\": <expected form>" for the first
// listed key of the wrong form; unlisted keys pass.
void validateShapeProps(const Json& record);
bool isValidShapeProps(const Json& record);

} // namespace brivo
