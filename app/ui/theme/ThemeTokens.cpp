/*
 * Holds the colour values behind both themes and answers lookups by field, by name or by page
 * token. The interface colours are written in Oklch and the page colours in HSL; both become
 * QColor when a table is first asked for and stay unchanged for the life of the process. Lookups
 * by name return an empty optional for an unknown name, so the caller picks the fallback. The last
 * two functions derive a fainter colour and the text form a style sheet takes.
 */
#include "app/ui/theme/ThemeTokens.h"

#include "app/ui/theme/Oklch.h"
#include "app/ui/theme/PageColorTable.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace brivo::ui {

namespace {

// Alpha defaults to opaque, so three values in braces are enough for a solid colour.
struct Oklch {
    double l, c, h, a = 1.0;
};
QColor c(Oklch v)
{
    return oklchToSrgb(v.l, v.c, v.h, v.a);
}
// Zero chroma makes the hue irrelevant. Lightness comes in percent but alpha as a fraction:
// grey(100, 0.1) is white at a tenth opacity.
Oklch grey(double percent, double alpha = 1.0)
{
    return { percent / 100.0, 0, 0, alpha };
}

// Light and dark columns of the theme table, converted once.
ThemeColors makeLight()
{
    ThemeColors t;
    t.background = c(grey(100));
    t.foreground = c(grey(34.5));
    t.popover = c(grey(100));
    t.popoverForeground = c(grey(34.5));
    t.primary = c(grey(20.5));
    t.primaryForeground = c(grey(98.5));
    t.secondary = c(grey(97));
    t.secondaryForeground = c(grey(50.5));
    t.muted = c(grey(97));
    t.mutedForeground = c(grey(55.6));
    t.accent = c(grey(97));
    t.accentForeground = c(grey(30.5));
    t.destructive = c({ 0.577, 0.245, 27.325 });
    t.border = c(grey(92.2));
    t.input = c(grey(92.2));
    t.ring = c(grey(70.8));
    t.sidebar = c(grey(97.5));
    t.sidebarForeground = c(grey(34.5));
    t.sidebarAccent = c(grey(93));
    t.sidebarAccentForeground = c(grey(20.5));
    t.sidebarBorder = c(grey(90));
    t.sidebarRing = c(grey(70.8));
    return t;
}

ThemeColors makeDark()
{
    ThemeColors t;
    t.background = c(grey(14.5));
    t.foreground = c(grey(78.5));
    t.popover = c(grey(20.5));
    t.popoverForeground = c(grey(78.5));
    t.primary = c(grey(92.2));
    t.primaryForeground = c(grey(20.5));
    t.secondary = c(grey(26.9));
    t.secondaryForeground = c(grey(78.5));
    t.muted = c(grey(26.9));
    t.mutedForeground = c(grey(70.8));
    t.accent = c(grey(26.9));
    t.accentForeground = c(grey(78.5));
    t.destructive = c({ 0.704, 0.191, 22.216 });
    // Translucent white, unlike the solid grey of the light theme, so the line lightens whatever
    // surface it is drawn over.
    t.border = c(grey(100, 0.1));
    t.input = c(grey(100, 0.15));
    t.ring = c(grey(55.6));
    t.sidebar = c(grey(20.5));
    t.sidebarForeground = c(grey(78.5));
    t.sidebarAccent = c(grey(26.9));
    t.sidebarAccentForeground = c(grey(98.5));
    t.sidebarBorder = c(grey(100, 0.1));
    t.sidebarRing = c(grey(55.6));
    return t;
}

using PageTable = std::unordered_map<std::string, QColor>;

PageTable makePageTable(bool dark)
{
    PageTable table;
    // One count serves both tables, so they must have the same number of rows.
    const HslEntry* rows = dark ? pageColorsDark : pageColorsLight;
    for (std::size_t i = 0; i < pageColorCount; ++i)
        table.emplace(rows[i].name, hslToSrgb(rows[i].hue, rows[i].saturation, rows[i].lightness));
    // emplace keeps an existing key, so a row of the same name would win over these pure black and
    // white entries.
    table.emplace("foreground", dark ? QColor(255, 255, 255) : QColor(0, 0, 0));
    table.emplace("background", dark ? QColor(0, 0, 0) : QColor(255, 255, 255));
    return table;
}

} // namespace

// Names are matched exactly, in the hyphenated spelling. A new colour field needs a row here as
// well, or its lookup comes back empty.
std::optional<QColor> ThemeColors::byName(std::string_view name) const
{
    static const std::unordered_map<std::string_view, QColor ThemeColors::*> fields = {
        { "background", &ThemeColors::background },
        { "foreground", &ThemeColors::foreground },
        { "popover", &ThemeColors::popover },
        { "popover-foreground", &ThemeColors::popoverForeground },
        { "primary", &ThemeColors::primary },
        { "primary-foreground", &ThemeColors::primaryForeground },
        { "secondary", &ThemeColors::secondary },
        { "secondary-foreground", &ThemeColors::secondaryForeground },
        { "muted", &ThemeColors::muted },
        { "muted-foreground", &ThemeColors::mutedForeground },
        { "accent", &ThemeColors::accent },
        { "accent-foreground", &ThemeColors::accentForeground },
        { "destructive", &ThemeColors::destructive },
        { "border", &ThemeColors::border },
        { "input", &ThemeColors::input },
        { "ring", &ThemeColors::ring },
        { "sidebar", &ThemeColors::sidebar },
        { "sidebar-foreground", &ThemeColors::sidebarForeground },
        { "sidebar-accent", &ThemeColors::sidebarAccent },
        { "sidebar-accent-foreground", &ThemeColors::sidebarAccentForeground },
        { "sidebar-border", &ThemeColors::sidebarBorder },
        { "sidebar-ring", &ThemeColors::sidebarRing },
    };
    auto it = fields.find(name);
    if (it == fields.end())
        return std::nullopt;
    // The map stores member pointers, not colours, so one map serves the light and the dark object
    // alike.
    return this->*(it->second);
}

// The reference stays valid for the whole process but is tied to one theme; after a switch,
// callers must ask again.
const ThemeColors& themeColors(bool dark)
{
    static const ThemeColors light = makeLight();
    static const ThemeColors darkTheme = makeDark();
    return dark ? darkTheme : light;
}

const FixedColors& fixedColors()
{
    static const FixedColors fixed = [] {
        FixedColors f;
        f.green100 = c({ 0.962, 0.044, 156.743 });
        f.green900 = c({ 0.393, 0.095, 152.535 });
        f.green500 = c({ 0.723, 0.219, 149.579 });
        f.blue500 = c({ 0.623, 0.214, 259.815 });
        f.gray700 = c({ 0.373, 0.034, 259.733 });
        f.neutral300 = c(grey(87));
        f.neutral600 = c(grey(43.9));
        f.overlay = QColor(0, 0, 0, 128);
        return f;
    }();
    return fixed;
}

// The leading dollar sign is optional: "$foreground" and "foreground" both give white when dark is
// true. Just one is removed.
std::optional<QColor> pageColor(std::string_view token, bool dark)
{
    static const PageTable light = makePageTable(false);
    static const PageTable darkTable = makePageTable(true);
    if (token.starts_with('$'))
        token.remove_prefix(1);
    const PageTable& table = dark ? darkTable : light;
    // The map is keyed by std::string without a transparent hash, so the view has to be copied for
    // the search.
    auto it = table.find(std::string(token));
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

QColor withOpacity(const QColor& color, int percent)
{
    QColor out = color;
    out.setAlphaF(color.alphaF() * percent / 100.0);
    return out;
}

// The hex form carries no alpha, so it serves opaque colours alone. The overlay, with alpha 128 of
// 255, becomes "rgba(0, 0, 0, 0.502)".
QString cssColor(const QColor& color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

} // namespace brivo::ui
