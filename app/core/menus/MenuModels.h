#pragma once

#include "app/core/menus/MenuItem.h"

#include <utility>

namespace brivo::app {

// Menu name → items, in the order the menus are named: main, view, sort, context, help.
using MenuModels = std::vector<std::pair<std::string, MenuList>>;
const MenuModels& MENU_MODELS();

} // namespace brivo::app
