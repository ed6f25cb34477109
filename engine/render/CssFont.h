#pragma once

#include <QFont>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivo {

// A parsed CSS font shorthand ("italic bold 12.5px/1.2 "Inter", sans-serif").
struct CssFont {
    bool italic = false;
    int weight = 400; // CSS scale 1..1000
    double sizePx = 10;
    std::vector<std::string> families { "sans-serif" };

    // The font at sizePx pixels on a device of the given logical dpi. Sizes
    // are fractional, and hinting is off so advances scale with the zoom.
    QFont toQFont(double dpi = 72) const;
};

// Larger sizes come only from hostile or broken input; measuring them is
// useless and slow.
constexpr double kMaxFontSizePx = 10000;

// Gives nothing for text a browser would refuse, such as a negative size or
// a missing family, and for a size over kMaxFontSizePx; the caller keeps its
// previous font then.
std::optional<CssFont> parseCssFont(std::string_view text);

// Whether a family as parseCssFont keeps it is a generic one; generic names
// written without quotes are kept in lower case.
bool isGenericFontFamily(std::string_view family);

} // namespace brivo
