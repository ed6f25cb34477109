#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace brivo::app {

class App;

// State id and patch for every menu state rule, in table order. Throws when the
// editor does not exist yet.
std::vector<std::pair<std::string, nlohmann::ordered_json>> computeMenuStates(App& app);

} // namespace brivo::app
