#pragma once

#include <span>
#include <string_view>

namespace brivo::ui::icons {

// The application's own drawings in a 24-unit view box: the inner SVG elements, stroked in
// "currentColor" at "@sw@" (the icon's stroke width) unless an element fixes its own.
struct Drawing {
    std::string_view name;
    std::string_view body;
};

// The 25 own icons ("ConnectorToolIcon", ...).
std::span<const Drawing> ownIcons();
// The 21 line-end drawings by line-end type ("flat", "arrow", ...), in the type order.
std::span<const Drawing> lineEndIcons();
// The product logo, a complete SVG document over a 256-unit view box.
std::string_view logoSvg();

} // namespace brivo::ui::icons
