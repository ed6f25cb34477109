#include "engine/render/CssColor.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace brivo {
namespace {

std::string lowerTrimmed(std::string_view text)
{
    auto begin = text.find_first_not_of(" \t\n\r\f");
    if (begin == std::string_view::npos)
        return {};
    auto end = text.find_last_not_of(" \t\n\r\f");
    std::string out(text.substr(begin, end - begin + 1));
    std::transform(out.begin(), out.end(), out.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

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

struct Component {
    double value = 0;
    std::string unit; // "", "%", "deg", "rad", "grad", "turn"
};

std::optional<Component> parseComponent(std::string_view token)
{
    if (token.empty())
        return std::nullopt;
    Component c;
    if (token == "none")
        return c;
    const char* first = token.data();
    const char* last = token.data() + token.size();
    if (*first == '+')
        ++first;
    auto [ptr, ec] = std::from_chars(first, last, c.value);
    if (ec != std::errc() || !std::isfinite(c.value))
        return std::nullopt;
    c.unit.assign(ptr, last);
    if (c.unit != "" && c.unit != "%" && c.unit != "deg" && c.unit != "rad" && c.unit != "grad"
        && c.unit != "turn")
        return std::nullopt;
    return c;
}

// Splits "a, b, c" or "a b c / d" into components; the legacy comma form and
// the space form may not be mixed.
std::optional<std::vector<Component>> parseArguments(std::string_view body, bool& hasSlash)
{
    std::vector<std::string> tokens;
    bool commas = body.find(',') != std::string_view::npos;
    hasSlash = body.find('/') != std::string_view::npos;
    if (commas && hasSlash)
        return std::nullopt;
    std::string current;
    auto flush = [&]() {
        if (!current.empty())
            tokens.push_back(current);
        current.clear();
    };
    int commaCount = 0;
    for (char ch : body) {
        if (ch == ',') {
            if (current.empty())
                return std::nullopt;
            flush();
            ++commaCount;
        } else if (ch == '/') {
            flush();
            tokens.push_back("/");
        } else if (std::isspace(static_cast<unsigned char>(ch))) {
            flush();
        } else {
            current += ch;
        }
    }
    flush();
    if (commas && commaCount != static_cast<int>(tokens.size()) - 1)
        return std::nullopt;
    std::vector<Component> out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] == "/") {
            if (i != 3 || i + 2 != tokens.size())
                return std::nullopt;
            continue;
        }
        auto c = parseComponent(tokens[i]);
        if (!c)
            return std::nullopt;
        out.push_back(*c);
    }
    return out;
}

double alphaOf(const Component& c)
{
    double a = c.unit == "%" ? c.value / 100 : c.value;
    return std::clamp(a, 0.0, 1.0);
}

std::optional<QColor> parseFunction(const std::string& s)
{
    auto open = s.find('(');
    if (open == std::string::npos || s.back() != ')')
        return std::nullopt;
    std::string name = s.substr(0, open);
    bool hasSlash = false;
    auto args = parseArguments(std::string_view(s).substr(open + 1, s.size() - open - 2), hasSlash);
    if (!args || (args->size() != 3 && args->size() != 4))
        return std::nullopt;
    if (hasSlash && args->size() != 4)
        return std::nullopt;
    double alpha = args->size() == 4 ? alphaOf((*args)[3]) : 1.0;
    if (args->size() == 4 && (*args)[3].unit != "" && (*args)[3].unit != "%")
        return std::nullopt;
    if (name == "rgb" || name == "rgba") {
        double rgb[3];
        for (int i = 0; i < 3; ++i) {
            const Component& c = (*args)[i];
            if (c.unit == "%")
                rgb[i] = c.value * 255 / 100;
            else if (c.unit.empty())
                rgb[i] = c.value;
            else
                return std::nullopt;
            rgb[i] = std::clamp(std::floor(rgb[i] + 0.5), 0.0, 255.0);
        }
        QColor color(static_cast<int>(rgb[0]), static_cast<int>(rgb[1]), static_cast<int>(rgb[2]));
        color.setAlphaF(float(alpha));
        return color;
    }
    if (name == "hsl" || name == "hsla") {
        const Component& h = (*args)[0];
        double hue = h.value;
        if (h.unit == "rad")
            hue = hue * 180 / M_PI;
        else if (h.unit == "grad")
            hue = hue * 0.9;
        else if (h.unit == "turn")
            hue = hue * 360;
        else if (!h.unit.empty() && h.unit != "deg")
            return std::nullopt;
        hue = std::fmod(hue, 360);
        if (hue < 0)
            hue += 360;
        double sl[2];
        for (int i = 0; i < 2; ++i) {
            const Component& c = (*args)[i + 1];
            if (c.unit != "%" && !c.unit.empty())
                return std::nullopt;
            sl[i] = std::clamp(c.value / 100, 0.0, 1.0);
        }
        // CSS hsl-to-rgb.
        auto f = [&](double n) {
            double k = std::fmod(n + hue / 30, 12);
            double a = sl[0] * std::min(sl[1], 1 - sl[1]);
            return sl[1] - a * std::max(-1.0, std::min({ k - 3, 9 - k, 1.0 }));
        };
        auto channel = [](double v) { return int(std::clamp(std::floor(v * 255 + 0.5), 0.0, 255.0)); };
        QColor color(channel(f(0)), channel(f(8)), channel(f(4)));
        color.setAlphaF(float(alpha));
        return color;
    }
    return std::nullopt;
}

} // namespace

std::optional<QColor> parseCssColor(std::string_view text)
{
    std::string s = lowerTrimmed(text);
    if (s.empty())
        return std::nullopt;
    if (s[0] == '#')
        return parseHex(s);
    if (s.find('(') != std::string::npos)
        return parseFunction(s);
    if (!std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return std::nullopt;
    if (s == "transparent")
        return QColor(0, 0, 0, 0);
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
    if (color.alpha() == 255) {
        std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", color.red(), color.green(), color.blue());
    } else {
        // Browsers serialise alpha with at most three decimals.
        double a = std::floor(color.alphaF() * 1000 + 0.5) / 1000;
        std::snprintf(
            buffer, sizeof buffer, "rgba(%d, %d, %d, %g)", color.red(), color.green(), color.blue(), a);
    }
    return buffer;
}

} // namespace brivo
