/*
 * Provides two title bar buttons, one that switches dark mode and one that opens the main menu,
 * both styled by the same helper. The toggle does not change its own icon on a click: it runs a
 * command, and the icon follows when the settings store reports a change.
 */
#include "app/ui/headers/HeaderButtons.h"

#include "app/core/CommandManager.h"
#include "app/core/SettingsStore.h"
#include "app/ui/kit/Tooltip.h"
#include "app/ui/menus/MenuContextHost.h"

namespace brivo::ui {

namespace {

void makeIconButton(kit::Button* button, const QString& title)
{
    button->setVariant(QStringLiteral("ghost"));
    button->setSize(QStringLiteral("icon-sm"));
    button->setObjectName(title);
    button->setAccessibleName(title);
    // A click leaves the focus where it was, so no ring stays behind; Tab still reaches it.
    button->setFocusPolicy(Qt::TabFocus);
    kit::Tooltip::attach(button, title, kit::Tooltip::Side::Bottom);
}

} // namespace

DarkModeToggle::DarkModeToggle(app::SettingsStore* settings, app::CommandManager* commands, QWidget* parent)
    : kit::Button(QString(), parent)
    , m_settings(settings)
{
    makeIconButton(this, QStringLiteral("Toggle Dark Mode"));
    // The command manager is captured as a plain pointer, so it must outlive the button.
    connect(this, &QAbstractButton::clicked, this, [commands] {
        if (commands)
            commands->execute("view:dark-mode");
    });
    if (settings)
        connect(settings, &app::PersistedStore::changed, this, &DarkModeToggle::refresh);
    refresh();
}

void DarkModeToggle::refresh()
{
    // Without a settings store the button shows the sun. The name is compared first, so a settings
    // change that leaves dark mode alone does not set the icon again.
    const bool dark = m_settings && m_settings->darkMode();
    if (iconName() != (dark ? "moon" : "sun"))
        setIconName(dark ? QStringLiteral("moon") : QStringLiteral("sun"));
}

MainMenuButton::MainMenuButton(app::MenuStore* menus, app::CommandManager* commands, QWidget* parent)
    : kit::Button(QString(), parent)
{
    makeIconButton(this, QStringLiteral("Menu"));
    setIconName(QStringLiteral("ellipsis-vertical"));
    m_dropdown = new MenuDropdown(this, menus, "main", commands, MenuDropdown::Align::End);
}

} // namespace brivo::ui
