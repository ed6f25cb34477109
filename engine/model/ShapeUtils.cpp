#include "engine/model/ShapeUtils.h"

#include <cmath>

namespace brivo::shapeUtils {

double cut(double value, int digits)
{
    double p = 1;
    for (int i = 0; i < digits; ++i)
        p *= 10;
    return std::floor(value * p) / p;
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

} // namespace brivo::shapeUtils
