#pragma once

// The few value types every part of the engine speaks.

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace brivo {

using Point = std::array<double, 2>;
using Rect = std::array<Point, 2>; // [[left, top], [right, bottom]]
using Path = std::vector<Point>;

using Json = nlohmann::ordered_json;

// Every engine failure carries the exact message the program shows or logs.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The engine's rounding to an integer: halves go up, also below zero (-2.5 gives -2).
inline double roundHalfUp(double x)
{
    return std::floor(x + 0.5);
}

} // namespace brivo
