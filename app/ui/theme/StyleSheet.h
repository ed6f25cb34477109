#pragma once

#include <QString>

namespace brivo::ui {

// The dynamic property whose value "dark" on a window, or on any widget, turns the
// widgets under it dark in the themed style sheet.
inline constexpr const char* kThemeProperty = "uiTheme";

// The Qt class that every widget carrying the kit part `part` (its "slot" property) is an
// instance of, as the sheet's rules name it; empty for a part the sheet has no rule for.
QString partWidgetClass(const QString& part);

// The application's style sheet for the light or the dark theme, filled from the theme tables.
QString buildStyleSheet(bool dark);

// Both themes in one sheet that never changes: the light sheet, and the dark one for widgets
// at or under a widget whose `kThemeProperty` is "dark".
QString buildThemedStyleSheet();

} // namespace brivo::ui
