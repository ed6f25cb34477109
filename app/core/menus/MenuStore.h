#pragma once

// The menus as data: views render them and run the item's command; only
// updateStates changes their states.

#include "app/core/menus/MenuModels.h"

#include <QObject>
#include <map>
#include <optional>

namespace brivo::app {

class MenuStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const MenuModels& menus() const { return m_menus; }
    const MenuList* menu(const std::string& name) const;

    // With labels, every item at any depth starts enabled, unchecked and with the
    // label of its command; without, the lists are kept as given.
    void setMenus(
        const MenuModels& menus, const std::optional<std::map<std::string, std::string>>& labels = {});
    // Patches every item with that id, at any depth; one notification.
    void updateStates(const std::string& id, const Json& patch);

Q_SIGNALS:
    void changed();

private:
    MenuModels m_menus;
};

} // namespace brivo::app
