/*
 * Merges a JSON patch into a menu item, leaving absent fields alone and ignoring anything but an
 * object.
 */
#include "app/core/menus/MenuItem.h"

namespace brivo::app {

void MenuItem::applyPatch(const Json& patch)
{
    if (!patch.is_object())
        return;
    if (auto it = patch.find("enabled"); it != patch.end() && it->is_boolean())
        enabled = it->get<bool>();
    if (auto it = patch.find("checked"); it != patch.end() && it->is_boolean())
        checked = it->get<bool>();
    // Unlike the other fields, a value of the wrong type is not ignored: null, for example, clears
    // the subtext.
    if (auto it = patch.find("subtext"); it != patch.end())
        subtext = it->is_string() ? std::optional<std::string>(it->get<std::string>()) : std::nullopt;
    if (auto it = patch.find("label"); it != patch.end() && it->is_string())
        label = it->get<std::string>();
}

} // namespace brivo::app
