/*
 * A set of independent helpers: comparing and merging JSON values, wording a time difference,
 * turning names and formats into text, aligning a box's paragraphs and reading a number from the
 * start of a string. They keep no state between calls. Input that does not fit mostly gives a
 * fallback, an empty result or no change, not an error.
 */
#include "app/ui/helpers/Helpers.h"

#include "engine/model/JsonWriter.h"
#include "engine/model/shapes/Box.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace brivo::ui {

namespace {

// Scalars compare by value, but objects and arrays are the same only if both pointers lead to the
// same one. Two separate arrays holding [1] therefore differ. Neither pointer may be null.
bool sameValue(const Json* a, const Json* b)
{
    if (a == b)
        return true;
    if (a->is_structured() || b->is_structured())
        return false;
    return *a == *b;
}

// Halves go up: 44.5 gives 45 and 44.4 gives 44.
long long roundHalfUp(double x)
{
    return static_cast<long long>(std::floor(x + 0.5));
}

} // namespace

// Keeps the first of equal values, in input order: 1, 2, 1 gives 1, 2. The result points at the
// caller's values, which must outlive it. Each value is compared with those kept so far, so the
// cost grows with the square of the distinct count.
std::vector<const Json*> uniqueValues(const std::vector<const Json*>& values)
{
    std::vector<const Json*> out;
    for (const Json* v : values) {
        bool seen = false;
        for (const Json* o : out)
            seen = seen || sameValue(o, v);
        if (!seen)
            out.push_back(v);
    }
    return out;
}

// Returns a copy of the value shared by the whole list, or the fallback when the list is empty or
// the values differ. With byJson, separate objects that are written as the same text count as
// equal; without it they do not, as sameValue goes by identity for them.
MaybeJson commonValue(const std::vector<const Json*>& values, bool byJson, MaybeJson fallback)
{
    if (values.empty())
        return fallback;
    if (byJson) {
        const std::string first = toJsonText(*values.front());
        for (const Json* v : values)
            if (toJsonText(*v) != first)
                return fallback;
        return Json::parse(first);
    }
    // Against the first only: values that compare equal are one distinct value.
    for (const Json* v : values)
        if (!sameValue(values.front(), v))
            return fallback;
    return *values.front();
}

// A field without a value is left out, while one holding JSON null is kept. If a key occurs twice,
// the later value wins; with no values the result is an empty object.
Json omitUndefined(const std::vector<std::pair<std::string, MaybeJson>>& fields)
{
    Json out = Json::object();
    for (const auto& [key, value] : fields)
        if (value)
            out[key] = *value;
    return out;
}

QString relativeTimeFromNow(const QDateTime& date, const QDateTime& now)
{
    const double ms = static_cast<double>(now.msecsTo(date));
    const double abs = std::fabs(ms);
    // Each unit is rounded from the milliseconds directly, not from the next smaller unit, so
    // rounding errors do not add up.
    const long long seconds = roundHalfUp(abs / 1000.0);
    const long long minutes = roundHalfUp(abs / 60000.0);
    const long long hours = roundHalfUp(abs / 3600000.0);
    const long long days = roundHalfUp(abs / 86400000.0);
    // 400 Gregorian years have 4800 months and 146097 days, so a month is about 30.44 days. 46
    // days give 1.51, which rounds to 2 months.
    const double monthsExact = abs / 86400000.0 * 4800.0 / 146097.0;
    const long long months = roundHalfUp(monthsExact);
    const long long years = roundHalfUp(monthsExact / 12.0);

    // Rows of (rounded value, limit, text); a count of 1 takes the row above's text.
    struct Row {
        long long value;
        long long limit;
        const char* text;
    };
    const Row rows[] = {
        { seconds, 44, "a few seconds" },
        { seconds, 89, "a minute" },
        { minutes, 44, "%d minutes" },
        { minutes, 89, "an hour" },
        { hours, 21, "%d hours" },
        { hours, 35, "a day" },
        { days, 25, "%d days" },
        { days, 45, "a month" },
        { months, 10, "%d months" },
        { months, 17, "a year" },
        { years, -1, "%d years" },
    };
    QString text;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        // Limits are inclusive, and the -1 of the last row matches whatever is left. For 100
        // seconds both seconds rows are passed over and minutes is 1.67, rounded to 2: "2
        // minutes".
        if (row.limit >= 0 && row.value > row.limit)
            continue;
        text = QString::fromLatin1(row.text);
        if (text.contains("%d")) {
            // Rounding can leave a count of 1 here. 89.5 seconds round to 90, past the limit of
            // 89, but to 1 minute, so the text is "a minute" and not "1 minutes".
            if (row.value == 1 && i > 0)
                text = QString::fromLatin1(rows[i - 1].text);
            else
                text.replace("%d", QString::number(row.value));
        }
        break;
    }
    // A date after now gives a positive difference and "in"; an equal one gives "a few seconds
    // ago".
    return ms > 0 ? QStringLiteral("in %1").arg(text) : QStringLiteral("%1 ago").arg(text);
}

// "align-left" becomes "Align Left". Other letters keep their case, and two hyphens in a row give
// two spaces.
std::string kebabToTitleCase(std::string_view text)
{
    std::string out;
    bool start = true;
    for (char c : text) {
        if (c == '-') {
            out += ' ';
            start = true;
            continue;
        }
        // toupper is undefined for negative values, which a plain char may hold, hence the cast to
        // unsigned char.
        out += start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        start = false;
    }
    return out;
}

// Copies the box's horizontal alignment into its rich text. Shapes that are not boxes and other
// alignment values are left alone, and that is settled before the text is opened for writing.
void syncTextAlign(Shape& shape)
{
    auto* box = dynamic_cast<Box*>(&shape);
    if (!box)
        return;
    const std::string& align = box->horzAlign;
    if (align != "center" && align != "left" && align != "right")
        return;
    Json& doc = box->text.mut();
    if (!doc.is_object() || doc.value("type", "") != "doc" || !doc.contains("content")
        || !doc["content"].is_array())
        return;
    // Reaches just the paragraphs directly under the document that already have an attrs object;
    // nested ones are not visited and no attrs are added.
    for (Json& node : doc["content"])
        if (node.is_object() && node.value("type", "") == "paragraph" && node.contains("attrs")
            && node["attrs"].is_object())
            node["attrs"]["textAlign"] = align;
}

// The match is exact and case-sensitive. A missing or non-string format, or options that are not
// an object, becomes an empty string and ends as "unknown". The object test comes first, since the
// lookups after it rely on it.
std::string mimeToExtension(const Json& options)
{
    const std::string format
        = options.is_object() && options.contains("format") && options["format"].is_string()
        ? options["format"].get<std::string>()
        : std::string();
    if (format == "image/png")
        return "png";
    if (format == "image/jpeg")
        return "jpg";
    if (format == "image/webp")
        return "webp";
    if (format == "image/svg+xml")
        return "svg";
    return "unknown";
}

// Reads the longest number at the start and ignores the rest: "12.5px" gives 12.5. Leading white
// space is skipped, and text without a number gives nullopt.
std::optional<double> parseFloatPrefix(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (text.substr(i).starts_with("Infinity"))
        return text[start] == '-' ? -INFINITY : INFINITY;
    // Digits on both sides of the point are counted together, so ".5" and "5." are accepted but
    // "." alone is not.
    std::size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    // An exponent counts only when digits follow it.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // j looks ahead while i stays at the end of the mantissa. "1e3" moves i past the exponent
        // and gives 1000; "1em" leaves i after the 1 and gives 1.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        std::size_t expDigits = 0;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
            ++j, ++expDigits;
        if (expDigits > 0)
            i = j;
    }
    // from_chars ignores the C locale, which Qt sets from the environment; it takes no "+".
    if (text[start] == '+')
        ++start;
    double value = 0;
    std::from_chars(text.data() + start, text.data() + i, value);
    return value;
}

} // namespace brivo::ui
