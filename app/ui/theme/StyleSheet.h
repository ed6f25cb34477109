#pragma once

#include <QString>

namespace brivo::ui {

// The application's style sheet for the light or the dark theme, filled from the theme tables.
QString buildStyleSheet(bool dark);

} // namespace brivo::ui
