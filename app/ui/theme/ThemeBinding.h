#pragma once

class QWidget;

namespace brivo::app {
class SettingsStore;
}

namespace brivo::ui {

// Applies the theme of `darkMode` now and again on every change of the settings; `root`
// (the screen's root widget) carries the theme class.
void bindThemeToSettings(app::SettingsStore& settings, QWidget* root);

} // namespace brivo::ui
