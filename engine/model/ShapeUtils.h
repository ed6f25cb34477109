#pragma once

// Number cutting of the document format: floor(value * 10^digits) / 10^digits
// in plain double arithmetic, so 0.29 cut to 2 digits is 0.28.

#include "engine/model/core.h"

namespace brivo::shapeUtils {

double cut(double value, int digits = 2);
Point cutPoint(const Point& point, int digits = 2);
// Cuts every number inside a JSON value (a number, a point, a list of points).
Json cutJson(const Json& value, int digits = 2);

} // namespace brivo::shapeUtils
