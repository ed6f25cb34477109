#pragma once

#include <QColor>
#include <optional>
#include <string>
#include <string_view>

namespace brivo {

// Reads a CSS colour as a browser does: #rgb, #rgba, #rrggbb, #rrggbbaa (alpha
// last, unlike QColor's #aarrggbb), named colours with "transparent",
// rgb()/rgba() and hsl()/hsla() in their comma and space forms, comments
// skipped and a function left open at the end closed. Anything else gives
// nothing, so callers can keep their previous colour.
std::optional<QColor> parseCssColor(std::string_view text);

// The colour as "#rrggbb" when opaque, else "rgba(r, g, b, a)".
std::string cssColorText(const QColor& color);

} // namespace brivo
