#include "engine/render/CssFont.h"

#include <QStringList>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace brivo {
namespace {

std::string lower(std::string s)
{
    std::transform(
        s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Words of the shorthand before the family list; quotes and commas end it.
struct Scanner {
    std::string_view text;
    size_t pos = 0;

    void skipSpace()
    {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
            ++pos;
    }
    std::string word()
    {
        skipSpace();
        size_t start = pos;
        while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos])) && text[pos] != '/'
            && text[pos] != ',' && text[pos] != '"' && text[pos] != '\'')
            ++pos;
        return std::string(text.substr(start, pos - start));
    }
};

std::optional<double> parseLength(const std::string& token)
{
    static const std::pair<const char*, double> keywords[] = {
        { "xx-small", 9 },
        { "x-small", 10 },
        { "small", 13 },
        { "medium", 16 },
        { "large", 18 },
        { "x-large", 24 },
        { "xx-large", 32 },
        { "xxx-large", 48 },
        { "smaller", 10 / 1.2 },
        { "larger", 12 },
    };
    for (auto& [name, px] : keywords)
        if (token == name)
            return px;
    double value = 0;
    const char* first = token.data();
    const char* last = token.data() + token.size();
    if (first != last && *first == '+')
        ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || !std::isfinite(value) || value < 0)
        return std::nullopt;
    std::string unit(ptr, last);
    // Relative units are taken against the canvas default of 10px.
    static const std::pair<const char*, double> units[] = {
        { "px", 1 },
        { "pt", 4.0 / 3 },
        { "pc", 16 },
        { "in", 96 },
        { "cm", 96 / 2.54 },
        { "mm", 9.6 / 2.54 },
        { "q", 2.4 / 2.54 },
        { "em", 10 },
        { "rem", 16 },
        { "%", 0.1 },
        { "ex", 5 },
        { "ch", 5 },
    };
    for (auto& [name, factor] : units)
        if (unit == name)
            return value * factor;
    if (unit.empty() && value == 0)
        return 0.0;
    return std::nullopt;
}

bool isStyleWord(const std::string& w, CssFont& font, bool& seenStyle, bool& seenWeight, bool& seenVariant,
    bool& seenStretch)
{
    if (w == "normal")
        return true;
    if (w == "italic" || w == "oblique") {
        if (seenStyle)
            return false;
        seenStyle = true;
        font.italic = true;
        return true;
    }
    if (w == "small-caps") {
        if (seenVariant)
            return false;
        seenVariant = true;
        return true;
    }
    static const char* stretches[] = { "ultra-condensed", "extra-condensed", "condensed", "semi-condensed",
        "semi-expanded", "expanded", "extra-expanded", "ultra-expanded" };
    for (const char* s : stretches)
        if (w == s) {
            if (seenStretch)
                return false;
            seenStretch = true;
            return true;
        }
    int weight = 0;
    if (w == "bold" || w == "bolder")
        weight = 700;
    else if (w == "lighter")
        weight = 100;
    else if (!w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        int v = 0;
        auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        if (ec != std::errc() || v < 1 || v > 1000)
            return false;
        weight = v;
    }
    if (weight == 0 || seenWeight)
        return false;
    seenWeight = true;
    font.weight = weight;
    return true;
}

std::optional<std::vector<std::string>> parseFamilies(std::string_view text)
{
    std::vector<std::string> families;
    size_t pos = 0;
    while (true) {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
            ++pos;
        if (pos >= text.size())
            return std::nullopt; // empty entry
        std::string family;
        if (text[pos] == '"' || text[pos] == '\'') {
            char quote = text[pos++];
            size_t end = text.find(quote, pos);
            if (end == std::string_view::npos)
                return std::nullopt;
            family = std::string(text.substr(pos, end - pos));
            pos = end + 1;
            while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
                ++pos;
        } else {
            size_t end = text.find(',', pos);
            std::string_view raw
                = text.substr(pos, end == std::string_view::npos ? text.size() - pos : end - pos);
            // Unquoted names are identifiers joined by single spaces.
            std::string name;
            bool space = false;
            for (char c : raw) {
                if (std::isspace(static_cast<unsigned char>(c))) {
                    space = !name.empty();
                    continue;
                }
                if (c == '"' || c == '\'' || c == '/' || c == ';')
                    return std::nullopt;
                if (space)
                    name += ' ';
                space = false;
                name += c;
            }
            if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
                return std::nullopt;
            family = name;
            pos = end == std::string_view::npos ? text.size() : end;
        }
        families.push_back(family);
        if (pos >= text.size())
            return families;
        if (text[pos] != ',')
            return std::nullopt;
        ++pos;
    }
}

} // namespace

std::optional<CssFont> parseCssFont(std::string_view text)
{
    CssFont font;
    Scanner scanner { text };
    bool seenStyle = false, seenWeight = false, seenVariant = false, seenStretch = false;
    std::optional<double> size;
    // At most four style words precede the size.
    for (int i = 0; i < 5 && !size; ++i) {
        std::string w = lower(scanner.word());
        if (w.empty())
            return std::nullopt;
        if (auto length = parseLength(w);
            length && !(std::all_of(w.begin(), w.end(), ::isdigit) && w != "0")) {
            size = length;
            break;
        }
        if (i == 4 || !isStyleWord(w, font, seenStyle, seenWeight, seenVariant, seenStretch))
            return std::nullopt;
    }
    // Units can overflow a huge number; such a size is as invalid as a bad word.
    if (!size || !std::isfinite(*size) || *size > kMaxFontSizePx)
        return std::nullopt;
    font.sizePx = *size;
    scanner.skipSpace();
    if (scanner.pos < text.size() && text[scanner.pos] == '/') {
        ++scanner.pos;
        std::string lineHeight = lower(scanner.word());
        if (lineHeight.empty())
            return std::nullopt;
        if (lineHeight != "normal") {
            double v = 0;
            auto [ptr, ec] = std::from_chars(lineHeight.data(), lineHeight.data() + lineHeight.size(), v);
            if (ec != std::errc() || v < 0)
                return std::nullopt;
        }
    }
    auto families = parseFamilies(text.substr(scanner.pos));
    if (!families)
        return std::nullopt;
    font.families = *families;
    return font;
}

QFont CssFont::toQFont(double dpi) const
{
    QFont qfont;
    QStringList names;
    QFont::StyleHint hint = QFont::AnyStyle;
    bool hintSet = false;
    for (const std::string& family : families) {
        std::string generic = lower(family);
        QFont::StyleHint h = QFont::AnyStyle;
        if (generic == "sans-serif" || generic == "system-ui" || generic == "ui-sans-serif")
            h = QFont::SansSerif;
        else if (generic == "serif" || generic == "ui-serif")
            h = QFont::Serif;
        else if (generic == "monospace" || generic == "ui-monospace")
            h = QFont::Monospace;
        else if (generic == "cursive")
            h = QFont::Cursive;
        else if (generic == "fantasy")
            h = QFont::Fantasy;
        if (h != QFont::AnyStyle && !hintSet) {
            hint = h;
            hintSet = true;
        }
        names << QString::fromStdString(family);
    }
    qfont.setFamilies(names);
    qfont.setStyleHint(hint, QFont::StyleStrategy(QFont::PreferAntialias));
    qfont.setHintingPreference(QFont::PreferNoHinting);
    qfont.setKerning(true);
    qfont.setItalic(italic);
    qfont.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    // Point sizes are fractional where pixel sizes are whole.
    double points = sizePx * 72.0 / (dpi > 0 ? dpi : 72.0);
    qfont.setPointSizeF(points > 0 ? points : 0.01);
    return qfont;
}

} // namespace brivo
