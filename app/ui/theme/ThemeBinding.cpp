/*
 * Feeds the dark flag of the settings into the shared theme; a change to another setting reaches
 * apply too, which then returns early.
 */
#include "app/ui/theme/ThemeBinding.h"

#include "app/core/SettingsStore.h"
#include "app/ui/theme/Theme.h"

namespace brivo::ui {

void bindThemeToSettings(app::SettingsStore& settings, QWidget* root)
{
    Theme& theme = Theme::instance();
    theme.setRoot(root);
    theme.apply(settings.darkMode());
    QObject::connect(&settings, &app::PersistedStore::changed, &theme,
        [&settings, &theme] { theme.apply(settings.darkMode()); });
}

} // namespace brivo::ui
