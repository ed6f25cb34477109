#pragma once

// Puts a menu model on a kit menu panel and turns a choice into its command.

#include "app/core/menus/MenuItem.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QAction;

namespace brivo::app {
class CommandManager;
class MenuStore;
} // namespace brivo::app

namespace brivo::ui::kit {
class MenuPanel;
}

namespace brivo::ui {

// Called with the chosen item's id, command and arguments instead of running the command.
using MenuClick
    = std::function<void(const std::string& id, const std::string& command, const app::Json& args)>;

class MenuRenderer : public QObject {
    Q_OBJECT
public:
    enum class Style { Context, Dropdown };

    // `commands` may be null: choices then only reach `onClick`.
    MenuRenderer(
        kit::MenuPanel* panel, Style style, app::CommandManager* commands, QObject* parent = nullptr);

    // Draws `items` anew; anything already on the panel is removed.
    void setItems(const app::MenuList* items);
    // Follows a menu of the store by name, redrawing in place on every change (also while open).
    void follow(app::MenuStore* store, const std::string& name);

    MenuClick onClick;

    // The item's command data as the action carries it.
    static std::string actionId(const QAction* action);
    static std::string actionCommand(const QAction* action);
    static app::Json actionArgs(const QAction* action);

private:
    void build(kit::MenuPanel* panel, const app::MenuList& items);
    // Same shape as drawn: states are patched on the existing actions; else redrawn.
    bool patch(kit::MenuPanel* panel, const app::MenuList& items);
    void choose(QAction* action);
    void refresh();

    QPointer<kit::MenuPanel> m_panel;
    Style m_style;
    app::CommandManager* m_commands;
    app::MenuStore* m_store = nullptr;
    std::string m_name;
};

} // namespace brivo::ui
