#pragma once

#include <string>

namespace brivo::script {

// The shortest decimal text that reads back as the same double, laid out as
// a browser prints numbers: plain below 1e21 and from 1e-6 up, exponent form
// ("1e+21", "1.5e-7") outside, "NaN", "Infinity", "-Infinity", and -0 as "0".
// The document JSON writer uses the same text for finite numbers.
std::string numberToString(double value);

} // namespace brivo::script
