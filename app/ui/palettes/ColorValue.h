#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace brivo::ui {

// A colour value as shapes store it: a token ("$red9", "$background", "$transparent")
// resolved with the light or dark theme table, or a CSS colour used as it stands.
bool isColorToken(const QString& value);

// The colour `value` shows in the theme; an unknown token is mid grey and text that is
// no CSS colour is transparent, as a browser leaves an invalid background unpainted.
QColor resolveColorValue(const QString& value, bool darkMode);

// "#rrggbb", or "#rrggbbaa" when the colour is not opaque, in lower case.
QString hexColorText(const QColor& color);

// Reads a colour typed into the picker: hex of 3, 4, 6 or 8 digits, rgb()/rgba() with
// integer or percentage channels and an optional alpha, a lower-case CSS keyword or
// "transparent". Gives the colour as hexColorText, or nothing for any other text
// (tokens, hsl(), hwb(), ...).
std::optional<QString> parseTypedColor(const QString& text);

} // namespace brivo::ui
