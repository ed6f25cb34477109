#pragma once

#include <string>

namespace brivo {

// Number.prototype.toFixed: exact ties of the stored value round away from
// zero, -0 prints without a sign, and from 1e21 on the shortest form is used.
std::string jsToFixed(double value, int digits);

} // namespace brivo
