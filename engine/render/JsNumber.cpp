#include "engine/render/JsNumber.h"

#include "engine/model/JsonWriter.h"

#include <cmath>
#include <cstdio>

namespace brivo {

std::string jsToFixed(double value, int digits)
{
    if (std::isnan(value))
        return "NaN";
    if (std::abs(value) >= 1e21)
        return jsNumberText(value);
    if (value == 0)
        value = 0; // drops the sign of -0
    char buffer[400];
    double magnitude = std::abs(value);
    double power = std::pow(10.0, digits);
    double scaled = magnitude * power;
    // printf rounds exact ties to even; a tie is a product that is exact
    // (no rounding error, checked with fma) and ends in one half.
    if (scaled < 9e15 && scaled - std::floor(scaled) == 0.5 && std::fma(magnitude, power, -scaled) == 0) {
        double up = std::floor(scaled) + 1;
        std::snprintf(buffer, sizeof buffer, "%.0f", up);
        std::string s = buffer;
        if (digits > 0) {
            while (static_cast<int>(s.size()) <= digits)
                s.insert(s.begin(), '0');
            s.insert(s.end() - digits, '.');
        }
        if (value < 0)
            s.insert(s.begin(), '-');
        return s;
    }
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
    return buffer;
}

} // namespace brivo
