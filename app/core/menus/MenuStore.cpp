/*
 * Keeps a copy of the menu tree and changes it in place. Replacing the menus and patching an item
 * both walk down through the submenus, and changed is emitted once after the whole walk, so
 * listeners read a finished tree.
 */
#include "app/core/menus/MenuStore.h"

namespace brivo::app {

namespace {

void normalise(MenuList& items, const std::map<std::string, std::string>& labels)
{
    for (MenuItem& item : items) {
        item.enabled = true;
        item.checked = false;
        if (!item.command.empty()) {
            // A command without a label keeps the subtext it was given.
            auto it = labels.find(item.command);
            if (it != labels.end())
                item.subtext = it->second;
        }
        normalise(item.submenu, labels);
    }
}

void patchItems(MenuList& items, const std::string& id, const Json& patch)
{
    for (MenuItem& item : items) {
        if (item.id == id)
            item.applyPatch(patch);
        patchItems(item.submenu, id, patch);
    }
}

} // namespace

const MenuList* MenuStore::menu(const std::string& name) const
{
    for (const auto& [menuName, items] : m_menus) {
        // The pointer leads into m_menus, so do not hold it across setMenus, which replaces the
        // lists.
        if (menuName == name)
            return &items;
    }
    return nullptr;
}

void MenuStore::setMenus(
    const MenuModels& menus, const std::optional<std::map<std::string, std::string>>& labels)
{
    m_menus = menus;
    if (labels) {
        for (auto& [name, items] : m_menus)
            normalise(items, *labels);
    }
    Q_EMIT changed();
}

void MenuStore::updateStates(const std::string& id, const Json& patch)
{
    for (auto& [name, items] : m_menus)
        patchItems(items, id, patch);
    Q_EMIT changed();
}

} // namespace brivo::app
