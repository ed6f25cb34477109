/*
 * Turns CSS colour text into a QColor and a QColor back into text. parseCssColor removes comments,
 * trims and lowercases, then chooses by shape: a leading '#' goes to parseHex, an opening
 * parenthesis to parseFunction, and letters alone to a name lookup. For functions, parseArguments
 * splits the body into tokens and parseComponent reads each number with its unit; parseFunction
 * then checks which units fit and computes the channels. Bad input travels back up as an empty
 * optional, and no state is kept between calls.
 */
#include "engine/render/CssColor.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace brivo {
namespace {

// The later steps compare with lower-case text only, so the input has to pass through here first.
// Text that is all whitespace gives an empty string.
std::string lowerTrimmed(std::string_view text)
{
    auto begin = text.find_first_not_of(" \t\n\r\f");
    if (begin == std::string_view::npos)
        return {};
    auto end = text.find_last_not_of(" \t\n\r\f");
    std::string out(text.substr(begin, end - begin + 1));
    // The parameter is unsigned because std::tolower is undefined for negative values, which bytes
    // of UTF-8 text can be where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Gives -1 for anything else, upper-case letters included, so it relies on lowerTrimmed having
// run.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Starts after s[0], which the caller has matched as '#'. The digits are collected first because
// their number decides how they are grouped; a lone "#" has none and is refused by the default
// case.
std::optional<QColor> parseHex(const std::string& s)
{
    std::vector<int> d;
    for (size_t i = 1; i < s.size(); ++i) {
        int v = hexDigit(s[i]);
        if (v < 0)
            return std::nullopt;
        d.push_back(v);
    }
    switch (d.size()) {
    case 3:
        // One digit stands for the same digit twice, which is a factor of 17: f gives 15 * 17 =
        // 255 and 8 gives 136, or 0x88.
        return QColor(d[0] * 17, d[1] * 17, d[2] * 17);
    case 4:
        return QColor(d[0] * 17, d[1] * 17, d[2] * 17, d[3] * 17);
    case 6:
        return QColor(d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5]);
    case 8:
        return QColor(d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5], d[6] * 16 + d[7]);
    default:
        return std::nullopt;
    }
}

// CSS whitespace; a vertical tab is none.
bool isCssSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// With none set, the value stays 0 and the unit empty, so the channel conversions read it as a
// plain zero without a case of its own.
struct Component {
    double value = 0;
    std::string unit; // "", "%", "deg", "rad", "grad", "turn"
    bool none = false;
};

// A CSS number: digits with an optional fraction, or a fraction alone, then
// an optional exponent; the rest of the token is its unit.
std::optional<Component> parseComponent(std::string_view token)
{
    Component c;
    if (token == "none") {
        c.none = true;
        return c;
    }
    size_t i = 0;
    if (i < token.size() && (token[i] == '+' || token[i] == '-'))
        ++i;
    const size_t digitsStart = i;
    while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i])))
        ++i;
    bool digits = i > digitsStart;
    // A dot counts only with a digit after it. In "5." the dot is left for the unit, which then
    // matches no known unit and refuses the token.
    if (i + 1 < token.size() && token[i] == '.' && std::isdigit(static_cast<unsigned char>(token[i + 1]))) {
        for (++i; i < token.size() && std::isdigit(static_cast<unsigned char>(token[i]));)
            ++i;
        digits = true;
    }
    if (!digits)
        return std::nullopt;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        // Looks ahead with j and moves i only when a digit follows the e. So "1e3" is read as
        // 1000, while in a token like "1em" the e stays part of the unit.
        size_t j = i + 1;
        if (j < token.size() && (token[j] == '+' || token[j] == '-'))
            ++j;
        if (j < token.size() && std::isdigit(static_cast<unsigned char>(token[j]))) {
            while (j < token.size() && std::isdigit(static_cast<unsigned char>(token[j])))
                ++j;
            i = j;
        }
    }
    // std::from_chars accepts a minus but no plus, so a plus is stepped over. Reading token[0] is
    // fine here because at least one digit was found.
    const char* first = token.data() + (token[0] == '+' ? 1 : 0);
    auto [ptr, ec] = std::from_chars(first, token.data() + i, c.value);
    // Refuses numbers out of range for a double, such as 1e999, and requires the conversion to end
    // exactly where the scan above did.
    if (ec != std::errc() || ptr != token.data() + i || !std::isfinite(c.value))
        return std::nullopt;
    c.unit.assign(token.substr(i));
    if (c.unit != "" && c.unit != "%" && c.unit != "deg" && c.unit != "rad" && c.unit != "grad"
        && c.unit != "turn")
        return std::nullopt;
    return c;
}

// The arguments of a colour function: "a, b, c[, d]" (the legacy form,
// whitespace allowed on both sides of each comma) or "a b c [/ d]"; the two
// may not be mixed.
struct Arguments {
    std::vector<Component> values;
    bool legacy = false;
};

std::optional<Arguments> parseArguments(std::string_view body)
{
    Arguments out;
    std::vector<std::string> tokens;
    std::string current;
    const auto flush = [&]() {
        if (!current.empty())
            tokens.push_back(current);
        current.clear();
    };
    for (char ch : body) {
        // Commas and slashes become tokens of their own even without whitespace around them, so
        // "1,2,3" gives five tokens. The position checks below depend on that.
        if (ch == ',' || ch == '/') {
            flush();
            tokens.push_back(std::string(1, ch));
        } else if (isCssSpace(ch)) {
            flush();
        } else {
            current += ch;
        }
    }
    flush();
    out.legacy = std::find(tokens.begin(), tokens.end(), ",") != tokens.end();
    for (size_t i = 0; i < tokens.size(); ++i) {
        const bool separator = tokens[i] == "," || tokens[i] == "/";
        if (out.legacy) {
            // Values at even places, commas between them.
            if (separator != (i % 2 == 1) || (separator && tokens[i] != ","))
                return std::nullopt;
        } else if (tokens[i] == "/") {
            // In "0 0 0 / 0.5" the slash has index 3 of five tokens, and 3 + 2 = 5 holds. A slash
            // elsewhere, or with no single value after it, is refused.
            if (i != 3 || i + 2 != tokens.size())
                return std::nullopt;
        }
        if (separator)
            continue;
        auto c = parseComponent(tokens[i]);
        if (!c || (out.legacy && c->none))
            return std::nullopt;
        out.values.push_back(*c);
    }
    if (out.legacy && tokens.size() % 2 == 0)
        return std::nullopt; // a trailing comma
    // Without commas, an alpha comes only after a slash.
    const bool slash = std::find(tokens.begin(), tokens.end(), "/") != tokens.end();
    if (!out.legacy && out.values.size() != (slash ? 4u : 3u))
        return std::nullopt;
    // Only the comma form can still fail here, for example with two or five values.
    if (out.values.size() != 3 && out.values.size() != 4)
        return std::nullopt;
    return out;
}

// Gives an alpha from 0 to 1: "50%" becomes 0.5, 1.5 is clamped to 1, and none is fully
// transparent. An angle unit is refused.
std::optional<double> alphaOf(const Component& c)
{
    if (c.none)
        return 0.0;
    if (c.unit != "" && c.unit != "%")
        return std::nullopt;
    double a = c.unit == "%" ? c.value / 100 : c.value;
    return std::clamp(a, 0.0, 1.0);
}

std::optional<QColor> parseFunction(std::string_view s)
{
    // The caller has already found a parenthesis, so open is a valid position. The name has to
    // touch it: "rgb (" leaves a trailing space in the name, which matches no function.
    auto open = s.find('(');
    std::string_view name = s.substr(0, open);
    // A function left open at the end of the text is closed there, as a
    // style sheet's parser closes it; after its ")" only whitespace may follow.
    std::string_view body = s.substr(open + 1);
    if (const size_t close = body.find(')'); close != std::string_view::npos) {
        if (body.find_first_not_of(" \t\n\r\f", close + 1) != std::string_view::npos)
            return std::nullopt;
        body = body.substr(0, close);
    }
    auto args = parseArguments(body);
    if (!args)
        return std::nullopt;
    const std::vector<Component>& v = args->values;
    double alpha = 1.0;
    if (v.size() == 4) {
        const std::optional<double> a = alphaOf(v[3]);
        if (!a)
            return std::nullopt;
        alpha = *a;
    }
    if (name == "rgb" || name == "rgba") {
        // The legacy form takes three numbers or three percentages; the
        // other mixes them freely.
        if (args->legacy && (v[0].unit == "%") != (v[1].unit == "%"))
            return std::nullopt;
        if (args->legacy && (v[0].unit == "%") != (v[2].unit == "%"))
            return std::nullopt;
        double rgb[3];
        for (int i = 0; i < 3; ++i) {
            const Component& c = v[i];
            if (c.unit == "%")
                rgb[i] = c.value * 255 / 100;
            else if (c.unit.empty())
                rgb[i] = c.value;
            else
                return std::nullopt;
            // Halves round up: 50% is 127.5 and becomes 128. Clamping happens while the value is
            // still a double, since casting a huge one to int would be undefined.
            rgb[i] = std::clamp(std::floor(rgb[i] + 0.5), 0.0, 255.0);
        }
        QColor color(static_cast<int>(rgb[0]), static_cast<int>(rgb[1]), static_cast<int>(rgb[2]));
        color.setAlphaF(float(alpha));
        return color;
    }
    if (name == "hsl" || name == "hsla") {
        const Component& h = v[0];
        double hue = h.value;
        if (h.unit == "rad")
            hue = hue * 180 / M_PI;
        else if (h.unit == "grad")
            hue = hue * 0.9;
        else if (h.unit == "turn")
            hue = hue * 360;
        else if (!h.unit.empty() && h.unit != "deg")
            return std::nullopt;
        // std::fmod keeps the sign of its first argument, so -90 stays -90 and needs the addition
        // below to become 270.
        hue = std::fmod(hue, 360);
        if (hue < 0)
            hue += 360;
        // Saturation and lightness: percentages, or in the form without
        // commas also plain numbers of percent. Only a saturation below 0
        // is clamped; the channels are clamped after converting.
        double sl[2];
        for (int i = 0; i < 2; ++i) {
            const Component& c = v[i + 1];
            if (c.unit != "%" && !(c.unit.empty() && !args->legacy))
                return std::nullopt;
            sl[i] = c.value / 100;
        }
        sl[0] = std::max(sl[0], 0.0);
        // CSS hsl-to-rgb.
        auto f = [&](double n) {
            // The offsets 0, 8 and 4 give red, green and blue. For hsl(120 100% 50%), hue / 30 is
            // 4 and a is 0.5. Green has k = 12 mod 12 = 0, so the inner term is -1 and the result
            // 0.5 + 0.5 = 1. Red has k = 4 and blue k = 8, both with term 1, giving 0.
            double k = std::fmod(n + hue / 30, 12);
            double a = sl[0] * std::min(sl[1], 1 - sl[1]);
            return sl[1] - a * std::max(-1.0, std::min({ k - 3, 9 - k, 1.0 }));
        };
        auto channel = [](double x) { return int(std::clamp(std::floor(x * 255 + 0.5), 0.0, 255.0)); };
        QColor color(channel(f(0)), channel(f(8)), channel(f(4)));
        color.setAlphaF(float(alpha));
        return color;
    }
    return std::nullopt;
}

// The text with each comment, closed or running to the end, made a space.
std::string withoutComments(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // At the last character compare sees only one character, so a final "/" never matches.
        if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            if (end == std::string_view::npos)
                break;
            out += ' ';
            // Stops on the closing slash; the loop's own increment then steps past it.
            i = end + 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

std::optional<QColor> parseCssColor(std::string_view text)
{
    // Comments go before trimming, because one at either end leaves a space behind. Text without
    // any is not copied an extra time.
    std::string s = text.find("/*") == std::string_view::npos ? lowerTrimmed(text)
                                                              : lowerTrimmed(withoutComments(text));
    if (s.empty())
        return std::nullopt;
    if (s[0] == '#')
        return parseHex(s);
    if (s.find('(') != std::string::npos)
        return parseFunction(s);
    // QColor's lookup ignores spaces within names, so without this test "light blue" would be
    // accepted as a colour.
    if (!std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return std::nullopt;
    if (s == "transparent")
        return QColor(0, 0, 0, 0);
    // Handled here because it is not among the SVG 1.0 names that QColor's lookup knows.
    if (s == "rebeccapurple")
        return QColor(0x66, 0x33, 0x99);
    QColor named = QColor::fromString(QLatin1StringView(s.data(), qsizetype(s.size())));
    if (!named.isValid())
        return std::nullopt;
    return named;
}

std::string cssColorText(const QColor& color)
{
    char buffer[64];
    // alpha() has eight bits while alphaF() is finer, so an alpha just below 1 can already count
    // as opaque.
    if (color.alpha() == 255) {
        std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", color.red(), color.green(), color.blue());
    } else {
        // Browsers serialise alpha with at most three decimals.
        double a = std::floor(color.alphaF() * 1000 + 0.5) / 1000;
        // %g drops trailing zeros, so one half is written as 0.5. An eight-bit alpha of 128 is
        // about 0.50196 and comes out as 0.502.
        std::snprintf(
            buffer, sizeof buffer, "rgba(%d, %d, %d, %g)", color.red(), color.green(), color.blue(), a);
    }
    return buffer;
}

} // namespace brivo
