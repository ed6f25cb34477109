#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <string_view>

namespace brivo::ui::icons {

// How an icon is drawn. An invalid colour follows the application's text colour at paint
// time, so the icon changes with the theme.
struct IconOptions {
    QColor color;
    double strokeWidth = 2;
    double rotation = 0; // degrees, clockwise
};

// A name is an own icon ("LineToolIcon"), a line end ("line-end:arrow") or a set icon ("chevron-down").
bool has(std::string_view name);

// The SVG document of `name` with "currentColor" left in place; empty for an unknown name.
// Line ends of an unknown type draw as "flat".
QByteArray svg(std::string_view name, double strokeWidth = 2);

// An icon that re-renders for every size, state, theme and device pixel ratio.
QIcon icon(std::string_view name, const IconOptions& options = {});
QIcon lineEndIcon(std::string_view type, const IconOptions& options = { {}, 1.5, 0 });

// One rendering at `size` logical pixels.
QPixmap pixmap(std::string_view name, int size, const IconOptions& options = {}, qreal devicePixelRatio = 1);

// The product logo with its fixed colours; `size` defaults to the drawing's own 832.
QIcon logo();
QPixmap logoPixmap(int size = 832, qreal devicePixelRatio = 1);

// The names of the set icons the program ships, and the set's licence text.
QStringList setIconNames();
QString setLicense();

} // namespace brivo::ui::icons
