#pragma once

#include "app/ui/kit/Button.h"

namespace brivo::app {
class CommandManager;
class MenuStore;
class SettingsStore;
} // namespace brivo::app

namespace brivo::ui {

class MenuDropdown;

// "Toggle Dark Mode": a moon while dark, a sun otherwise; runs "view:dark-mode".
class DarkModeToggle : public kit::Button {
    Q_OBJECT
public:
    DarkModeToggle(app::SettingsStore* settings, app::CommandManager* commands, QWidget* parent = nullptr);

private:
    void refresh();
    app::SettingsStore* m_settings;
};

// "Menu": opens the menu model "main" aligned to the button's end edge.
class MainMenuButton : public kit::Button {
    Q_OBJECT
public:
    MainMenuButton(app::MenuStore* menus, app::CommandManager* commands, QWidget* parent = nullptr);
    MenuDropdown* dropdown() const { return m_dropdown; }

private:
    MenuDropdown* m_dropdown;
};

} // namespace brivo::ui
