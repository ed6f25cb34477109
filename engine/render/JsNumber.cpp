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
    // printf rounds exact ties to even, toFixed up. A binary fraction of k
    // places has exactly k decimal places, the last a 5: the value is a tie
    // when it has digits + 1 of them, at any magnitude.
    const double magnitude = std::abs(value);
    if (digits >= 0 && digits < 100
        && std::ldexp(magnitude, digits) != std::floor(std::ldexp(magnitude, digits))
        && std::ldexp(magnitude, digits + 1) == std::floor(std::ldexp(magnitude, digits + 1))) {
        // Written exactly, then the last 5 dropped and one added in its place.
        std::snprintf(buffer, sizeof buffer, "%.*f", digits + 1, magnitude);
        std::string s = buffer;
        s.pop_back();
        if (digits == 0)
            s.pop_back(); // the point
        size_t i = s.size();
        while (i > 0) {
            --i;
            if (s[i] == '.')
                continue;
            if (s[i] != '9') {
                ++s[i];
                break;
            }
            s[i] = '0';
            if (i == 0)
                s.insert(s.begin(), '1');
        }
        if (value < 0)
            s.insert(s.begin(), '-');
        return s;
    }
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
    return buffer;
}

} // namespace brivo
