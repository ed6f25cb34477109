#pragma once

#include <QColor>
#include <QString>
#include <optional>
#include <string_view>

namespace brivo::ui {

// The theme variables every component takes its colours from, in sRGB.
struct ThemeColors {
    QColor background, foreground;
    QColor popover, popoverForeground;
    QColor primary, primaryForeground;
    QColor secondary, secondaryForeground;
    QColor muted, mutedForeground;
    QColor accent, accentForeground;
    QColor destructive;
    QColor border, input, ring;
    QColor sidebar, sidebarForeground;
    QColor sidebarAccent, sidebarAccentForeground;
    QColor sidebarBorder, sidebarRing;

    // By variable name without the leading "--" ("popover-foreground").
    std::optional<QColor> byName(std::string_view name) const;
};

const ThemeColors& themeColors(bool dark);

// Radii in px.
namespace radius {
inline constexpr int base = 10;
inline constexpr int sm = base - 4;
inline constexpr int md = base - 2;
inline constexpr int lg = base;
inline constexpr int xl = base + 4;
inline constexpr int xs = 2;
inline constexpr int rounded = 4;
} // namespace radius

// Font families of the interface; the interface itself is sans at weight 300.
namespace fonts {
inline constexpr const char* sans = "Archivo";
inline constexpr const char* serif = "Newsreader";
inline constexpr const char* mono = "JetBrains Mono";
inline constexpr const char* hand = "Tessaline";
inline constexpr int baseWeight = 300;
} // namespace fonts

// Fixed colours of the utility palette that components use outside the theme.
struct FixedColors {
    QColor green100, green900, green500, blue500, gray700, neutral300, neutral600;
    QColor overlay; // black at 50 %
};
const FixedColors& fixedColors();

// The page colour token `token` ("$red9" or "red9") in the theme, or nothing when the
// name has no variable ("$transparent"): the caller keeps the colour it inherits.
std::optional<QColor> pageColor(std::string_view token, bool dark);

// `color` at `percent` opacity, as "ring/50" means.
QColor withOpacity(const QColor& color, int percent);

// "#rrggbb" or "rgba(r, g, b, a)" for style sheets.
QString cssColor(const QColor& color);

} // namespace brivo::ui
