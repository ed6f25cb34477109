#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace brivo::app {

using Json = nlohmann::ordered_json;

struct MenuItem {
    std::string label;
    // State id; items sharing one share every state patch.
    std::string id;
    std::string command;
    // Passed with the command; kept as JSON so that views can carry it as text.
    Json commandArgs = Json::object();
    // "separator", "label", "checkbox" or empty for a plain item.
    std::string type;
    bool inset = false;
    bool external = false;
    std::vector<MenuItem> submenu;
    bool enabled = true;
    bool checked = false;
    std::optional<std::string> subtext;

    bool isSeparator() const { return type == "separator"; }
    // Assigns the state fields of `patch` ("enabled", "checked", "subtext").
    void applyPatch(const Json& patch);
};

using MenuList = std::vector<MenuItem>;

} // namespace brivo::app
