#pragma once

#include <string>

namespace brivo::constraints {

// The pseudo-Latin filler "fill-text" repeats when its own text is blank.
const std::string& placeholderText();

} // namespace brivo::constraints
