#pragma once

#include <string>
#include <utility>
#include <vector>

namespace brivo::app {

// Written descriptor and command id, in binding order.
using KeyBinding = std::pair<std::string, std::string>;
const std::vector<KeyBinding>& DEFAULT_KEYMAP();

} // namespace brivo::app
