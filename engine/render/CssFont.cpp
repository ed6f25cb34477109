/*
 * Parses the CSS font shorthand into a CssFont and builds a QFont from one. parseCssFont moves a
 * Scanner from left to right: style words in any order until a word reads as a length, then an
 * optional line height, then the rest of the text to parseFamilies. The order matters, because the
 * size is what separates the style words from the families. A CssFont is returned only when the
 * whole text was accepted, and toQFont is a separate step that needs the dpi of the target device.
 */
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

// CSS whitespace; a vertical tab is none.
bool isFontSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A CSS number at the start of token (digits with an optional fraction, or
// a fraction alone, then an optional exponent) and the rest as its unit.
bool cssNumber(std::string_view token, double& value, std::string& unit)
{
    // Any text after the number is accepted as the unit, so callers must check it themselves. The
    // unit is written only on success.
    size_t i = 0;
    if (i < token.size() && (token[i] == '+' || token[i] == '-'))
        ++i;
    const size_t start = i;
    while (i < token.size() && isDigit(token[i]))
        ++i;
    bool digits = i > start;
    if (i + 1 < token.size() && token[i] == '.' && isDigit(token[i + 1])) {
        for (++i; i < token.size() && isDigit(token[i]);)
            ++i;
        digits = true;
    }
    if (!digits)
        return false;
    // The e belongs to the number only if digits follow, perhaps after a sign: "2em" is 2 with
    // unit "em", while "2e1em" is 20 with unit "em".
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        size_t j = i + 1;
        if (j < token.size() && (token[j] == '+' || token[j] == '-'))
            ++j;
        if (j < token.size() && isDigit(token[j])) {
            while (j < token.size() && isDigit(token[j]))
                ++j;
            i = j;
        }
    }
    // std::from_chars takes no leading plus, so it is skipped; a minus is passed on.
    const char* first = token.data() + (token[0] == '+' ? 1 : 0);
    auto [ptr, ec] = std::from_chars(first, token.data() + i, value);
    if (ec != std::errc() || ptr != token.data() + i || !std::isfinite(value))
        return false;
    unit.assign(token.substr(i));
    return true;
}

// Words of the shorthand before the family list; quotes and commas end it.
struct Scanner {
    // A Scanner is only a view and a position, so copying one is a cheap way to look ahead and go
    // back. The text it views must outlive it.
    std::string_view text;
    size_t pos = 0;

    void skipSpace()
    {
        while (pos < text.size() && isFontSpace(text[pos]))
            ++pos;
    }
    std::string word()
    {
        // Stops before a slash, comma or quote without consuming it, so "12px/1.2" yields "12px"
        // and leaves the slash for the line height. The result is empty at the end of the text or
        // when such a character comes next.
        skipSpace();
        size_t start = pos;
        while (pos < text.size() && !isFontSpace(text[pos]) && text[pos] != '/' && text[pos] != ','
            && text[pos] != '"' && text[pos] != '\'')
            ++pos;
        return std::string(text.substr(start, pos - start));
    }
};

std::optional<double> parseLength(const std::string& token)
{
    // Sizes in pixels. The last two are relative and start from 10px: divided by 1.2 for smaller,
    // multiplied by 1.2 for larger. Matching is exact, so the token must already be in lower case.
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
    std::string unit;
    if (!cssNumber(token, value, unit) || value < 0)
        return std::nullopt;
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
    // Each factor is the number of pixels in one unit: 12pt is 12 * 4 / 3 = 16px and 50% is 50 *
    // 0.1 = 5px. rem does not follow the 10px default but counts as 16px.
    for (auto& [name, factor] : units)
        if (unit == name)
            return value * factor;
    // Only zero may go without a unit. A bare "12" gives nothing, which lets parseCssFont try such
    // a word as a weight.
    if (unit.empty() && value == 0)
        return 0.0;
    return std::nullopt;
}

bool isStyleWord(const std::string& w, CssFont& font, bool& seenStyle, bool& seenWeight, bool& seenVariant,
    bool& seenStretch)
{
    // May be repeated, as it can stand for each of the style properties, so it sets no flag.
    if (w == "normal")
        return true;
    if (w == "italic" || w == "oblique") {
        // The flags belong to the caller and last over all its words, so a second word for the
        // same property makes the shorthand invalid.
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
        // Small caps and the stretch words below are checked for validity only; CssFont has no
        // field for them.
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
    double number = 0;
    std::string unit;
    // bolder and lighter are relative in CSS; with no parent font here they become the fixed
    // weights 700 and 100.
    if (w == "bold" || w == "bolder")
        weight = 700;
    else if (w == "lighter")
        weight = 100;
    else if (cssNumber(w, number, unit) && unit.empty()) {
        // Any number from 1 to 1000, such as 700.0 or 1e3.
        if (number < 1 || number > 1000)
            return false;
        // The range check keeps the rounded weight at 1 or more, so 0 can go on meaning that the
        // word was no weight.
        weight = int(std::floor(number + 0.5));
    }
    if (weight == 0 || seenWeight)
        return false;
    seenWeight = true;
    font.weight = weight;
    return true;
}

bool isNameStart(unsigned char c)
{
    // Bytes from 0x80 up are parts of UTF-8 sequences. Accepting them all lets names in other
    // scripts through without decoding.
    return std::isalpha(c) || c == '_' || c >= 0x80;
}

// A CSS identifier that may name a family: not a CSS-wide keyword nor
// "default", which only quoted name a family.
bool isFamilyIdentifier(std::string_view word)
{
    // Gives 0 past the end, which is no name start, so a lone "-" fails below instead of being
    // read out of bounds.
    const auto at = [&](size_t i) { return i < word.size() ? static_cast<unsigned char>(word[i]) : 0; };
    // "Inter", "-x" and "--x" may start an identifier; "1x" and "-1" may not.
    if (!(isNameStart(at(0)) || (at(0) == '-' && (isNameStart(at(1)) || at(1) == '-'))))
        return false;
    for (unsigned char c : word) {
        if (!(isNameStart(c) || isDigit(char(c)) || c == '-'))
            return false;
    }
    const std::string name = lower(std::string(word));
    for (const char* reserved : { "inherit", "initial", "unset", "revert", "revert-layer", "default" }) {
        if (name == reserved)
            return false;
    }
    return true;
}

std::optional<std::vector<std::string>> parseFamilies(std::string_view text)
{
    // Each round reads one entry and must end at a comma or at the end of the text. After a comma
    // another entry has to follow, so a trailing comma and an empty list both fail at the empty
    // entry check.
    std::vector<std::string> families;
    size_t pos = 0;
    while (true) {
        while (pos < text.size() && isFontSpace(text[pos]))
            ++pos;
        if (pos >= text.size())
            return std::nullopt; // empty entry
        std::string family;
        if (text[pos] == '"' || text[pos] == '\'') {
            // A string left open at the end of the text ends there.
            char quote = text[pos++];
            // Without a closing quote find gives npos, which std::min turns into the end of the
            // text; the same limit on end + 1 keeps pos within the text.
            size_t end = std::min(text.find(quote, pos), text.size());
            family = std::string(text.substr(pos, end - pos));
            pos = std::min(end + 1, text.size());
            while (pos < text.size() && isFontSpace(text[pos]))
                ++pos;
        } else {
            size_t end = text.find(',', pos);
            std::string_view raw
                = text.substr(pos, end == std::string_view::npos ? text.size() - pos : end - pos);
            // Unquoted names are identifiers joined by single spaces; a
            // generic name alone is matched without case.
            std::string name;
            size_t words = 0;
            // Collects the words one by one, so any whitespace between them shrinks to one space:
            // "Times   New Roman" becomes "Times New Roman".
            for (size_t i = 0; i < raw.size();) {
                while (i < raw.size() && isFontSpace(raw[i]))
                    ++i;
                size_t end = i;
                while (end < raw.size() && !isFontSpace(raw[end]))
                    ++end;
                if (end == i)
                    break;
                const std::string_view word = raw.substr(i, end - i);
                if (!isFamilyIdentifier(word))
                    return std::nullopt;
                name += (words++ ? " " : "") + std::string(word);
                i = end;
            }
            if (name.empty())
                return std::nullopt;
            // "Sans-Serif" becomes "sans-serif", while "Arial" keeps its spelling because it is
            // not generic.
            family = words == 1 && isGenericFontFamily(lower(name)) ? lower(name) : name;
            pos = end == std::string_view::npos ? text.size() : end;
        }
        families.push_back(family);
        if (pos >= text.size())
            return families;
        // Reached with another character only after a quoted name, as in "Inter" followed by a
        // further word, which is refused.
        if (text[pos] != ',')
            return std::nullopt;
        ++pos;
    }
}

} // namespace

bool isGenericFontFamily(std::string_view family)
{
    // The comparison is exact, so parseFamilies lowers a name before asking.
    for (const char* generic : { "serif", "sans-serif", "monospace", "cursive", "fantasy", "system-ui",
             "emoji", "math", "fangsong", "ui-serif", "ui-sans-serif", "ui-monospace", "ui-rounded" }) {
        if (family == generic)
            return true;
    }
    return false;
}

std::optional<CssFont> parseCssFont(std::string_view text)
{
    CssFont font;
    Scanner scanner { text };
    bool seenStyle = false, seenWeight = false, seenVariant = false, seenStretch = false;
    std::optional<double> size;
    // At most four style words precede the size.
    for (int i = 0; i < 5 && !size; ++i) {
        // Five rounds are enough for four style words and the size. An empty word means that the
        // text ended, or a slash, comma or quote came, before a size.
        std::string w = lower(scanner.word());
        if (w.empty())
            return std::nullopt;
        // "700" has no unit, so parseLength gives nothing and isStyleWord reads it as a weight. A
        // plain "0" is a size, but the digits test keeps other spellings such as "00" from being
        // one.
        if (auto length = parseLength(w);
            length && !(std::all_of(w.begin(), w.end(), ::isdigit) && w != "0")) {
            size = length;
            break;
        }
        if (i == 4 || !isStyleWord(w, font, seenStyle, seenWeight, seenVariant, seenStretch))
            return std::nullopt;
        // An oblique style may give its angle, from -90 to 90 degrees.
        if (w == "oblique") {
            // Looks ahead on a copy and adopts it only if the word is an angle. In "oblique 12px"
            // the copy is discarded and 12px is read again as the size.
            Scanner next = scanner;
            double angle = 0;
            std::string unit;
            if (cssNumber(lower(next.word()), angle, unit)
                && (unit == "deg" || unit == "grad" || unit == "rad" || unit == "turn")) {
                const double degrees = unit == "deg" ? angle
                    : unit == "grad"                 ? angle * 0.9
                    : unit == "rad"                  ? angle * 180 / M_PI
                                                     : angle * 360;
                // The limit is inclusive: 0.25turn is 90 degrees and passes.
                if (!(std::abs(degrees) <= 90))
                    return std::nullopt;
                scanner = next;
            }
        }
    }
    // Units can overflow a huge number; such a size is as invalid as a bad word.
    if (!size || !std::isfinite(*size) || *size > kMaxFontSizePx)
        return std::nullopt;
    font.sizePx = *size;
    scanner.skipSpace();
    if (scanner.pos < text.size() && text[scanner.pos] == '/') {
        ++scanner.pos;
        // The line height is checked but not stored. Putting "0" before its unit asks parseLength
        // only whether the unit is known, whatever the value: "1.2em" is tested as "0em".
        std::string lineHeight = lower(scanner.word());
        if (lineHeight.empty())
            return std::nullopt;
        // normal, a number, a length or a percentage, none negative.
        double v = 0;
        std::string unit;
        if (lineHeight != "normal"
            && (!cssNumber(lineHeight, v, unit) || v < 0 || (!unit.empty() && !parseLength("0" + unit))))
            return std::nullopt;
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
    // The first family with a matching generic kind sets the style hint; later ones do not replace
    // it. All names are still passed on in order, since QFont tries them in turn.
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
    // Qt's weights use the same 1 to 1000 scale as CSS. The clamp is for a CssFont filled in
    // directly, without the parser's range check.
    qfont.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    // Point sizes are fractional where pixel sizes are whole.
    double points = sizePx * 72.0 / (dpi > 0 ? dpi : 72.0);
    // QFont ignores a point size of zero or less, so a zero size becomes a tiny one instead of
    // leaving the default size.
    qfont.setPointSizeF(points > 0 ? points : 0.01);
    return qfont;
}

} // namespace brivo
