/*
 * Prints Json values by one recursive walk that appends to a single output string, so nested
 * values need no strings of their own. The public functions are thin entries to that walk, to its
 * string writer and to its number writer. A second group tells whether two values would print
 * alike by following the same rules without printing, so a change to how nulls, numbers or strings
 * print has to be made in both halves. Both rest on one UTF-8 check, which decides what the writer
 * replaces and when comparing raw bytes is enough.
 */
#include "engine/model/JsonWriter.h"

#include "engine/script/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace brivo {

namespace {

void appendNumber(std::string& out, double value)
{
    appendJsonNumber(out, value);
}

// The three bytes are U+FFFD in UTF-8. The caller adds one for each byte it can't use, so a
// cut-off E2 82 before a letter gives two of them.
void appendUtf8Replacement(std::string& out)
{
    out += "\xEF\xBF\xBD";
}

// Length of the well-formed UTF-8 sequence at s[i], or 0.
size_t utf8SequenceLength(std::string_view s, size_t i)
{
    // Plain char may be signed, and then bytes from 0x80 up would compare as negative numbers.
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    // C0 and C1 could only begin overlong forms, and F5 upward would pass U+10FFFF. ASCII also
    // gives 0 here, so callers have to deal with bytes below 0x80 first.
    size_t need = b0 >= 0xC2 && b0 <= 0xDF ? 2
        : b0 >= 0xE0 && b0 <= 0xEF         ? 3
        : b0 >= 0xF0 && b0 <= 0xF4         ? 4
                                           : 0;
    // A sequence cut off by the end of the text counts as malformed. This test also keeps the
    // reads below within the string.
    if (need == 0 || i + need > s.size())
        return 0;
    for (size_t k = 1; k < need; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    }
    // Four lead bytes allow only part of the range for the second byte: E0 and F0 would otherwise
    // give overlong forms, ED surrogates, and F4 values above U+10FFFF. ED A0 80, for instance,
    // would be U+D800 and is refused.
    unsigned char b1 = byte(i + 1);
    if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 >= 0xA0) || (b0 == 0xF0 && b1 < 0x90)
        || (b0 == 0xF4 && b1 >= 0x90))
        return 0;
    return need;
}

void appendString(std::string& out, std::string_view s)
{
    out += '"';
    size_t i = 0;
    while (i < s.size()) {
        // Runs of plain ASCII go in at once.
        size_t run = i;
        while (run < s.size()) {
            const unsigned char b = static_cast<unsigned char>(s[run]);
            if (b < 0x20 || b >= 0x80 || b == '"' || b == '\\')
                break;
            ++run;
        }
        if (run > i) {
            out.append(s.data() + i, run - i);
            i = run;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            size_t len = utf8SequenceLength(s, i);
            // Only one byte is skipped after a failure, so a valid character right behind a bad
            // byte is still found.
            if (len == 0) {
                appendUtf8Replacement(out);
                ++i;
            } else {
                out.append(s.substr(i, len));
                i += len;
            }
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += '"';
}

void newline(std::string& out, int indent, int depth)
{
    out += '\n';
    out.append(static_cast<size_t>(indent) * depth, ' ');
}

// depth is the number of containers already open around the value. With an indent of 2, the
// members of the outermost object stand at two spaces and its closing brace at none.
void append(std::string& out, const Json& value, int indent, int depth)
{
    switch (value.type()) {
    case Json::value_t::object: {
        // An empty container stays on one line even in indented text, as JSON.stringify prints it.
        if (value.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            if (indent > 0)
                newline(out, indent, depth + 1);
            appendString(out, it.key());
            out += indent > 0 ? ": " : ":";
            append(out, it.value(), indent, depth + 1);
        }
        if (indent > 0)
            newline(out, indent, depth);
        out += '}';
        return;
    }
    case Json::value_t::array: {
        if (value.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        bool first = true;
        for (const Json& element : value) {
            if (!first)
                out += ',';
            first = false;
            if (indent > 0)
                newline(out, indent, depth + 1);
            append(out, element, indent, depth + 1);
        }
        if (indent > 0)
            newline(out, indent, depth);
        out += ']';
        return;
    }
    case Json::value_t::string:
        appendString(out, value.get_ref<const std::string&>());
        return;
    case Json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    case Json::value_t::number_integer:
        // Integers go through double as well, so they print as a JavaScript number would:
        // 9007199254740993 comes out as 9007199254740992.
        appendNumber(out, static_cast<double>(value.get<Json::number_integer_t>()));
        return;
    case Json::value_t::number_unsigned:
        appendNumber(out, static_cast<double>(value.get<Json::number_unsigned_t>()));
        return;
    case Json::value_t::number_float:
        appendNumber(out, value.get<double>());
        return;
    case Json::value_t::null:
    case Json::value_t::binary:
    case Json::value_t::discarded:
        out += "null";
        return;
    }
}

} // namespace

void appendJsonNumber(std::string& out, double value)
{
    // This has to come first: the text of an infinity or NaN has no exponent part, and the digit
    // loop below stops only at an 'e'.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[64];
    // Whole numbers below 2^53 are their own shortest digits.
    if (std::abs(value) < 9007199254740992.0 && value == std::floor(value)) {
        // The cast is exact in this range, and it turns -0 into 0, so no minus sign is printed.
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value)).ptr;
        out.append(buffer, end);
        return;
    }
    // The shortest digits d.ddde±x, laid out as the JavaScript Number-to-String does.
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    const char* p = buffer;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    char digits[32];
    int k = 0;
    const char* e = p;
    // Gathers the digits without their point and leaves e at the exponent. 12.5 arrives as
    // 1.25e+01 and gives the digits 125, with k = 3.
    for (; *e != 'e'; ++e) {
        if (*e != '.')
            digits[k++] = *e;
    }
    while (k > 1 && digits[k - 1] == '0')
        --k;
    int exponent = 0;
    // from_chars refuses a leading plus, so it is stepped over; a minus is left for it to read.
    std::from_chars(e + 1 + (e[1] == '+'), end, exponent);
    // n is where the decimal point falls, counted from the first digit: for 12.5 the exponent is 1
    // and n is 2.
    const int n = exponent + 1;
    // Whole numbers are filled up with zeros. 1e20 has n = 21 and prints in full, while 1e21 has n
    // = 22 and falls through to the exponent form.
    if (k <= n && n <= 21) {
        out.append(digits, size_t(k));
        out.append(size_t(n - k), '0');
    } else if (0 < n && n <= 21) {
        // Here k is greater than n, so at least one digit follows the point.
        out.append(digits, size_t(n));
        out += '.';
        out.append(digits + n, size_t(k - n));
    } else if (-6 < n && n <= 0) {
        // 0.00001 has n = -4, giving four zeros after the point and then its digit. 1e-7 has n =
        // -6 and takes the exponent form.
        out += "0.";
        out.append(size_t(-n), '0');
        out.append(digits, size_t(k));
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out.append(digits + 1, size_t(k - 1));
        }
        out += 'e';
        // to_chars writes no plus sign, so the sign is put in by hand and the exponent passed
        // without one: 1.5e-7 has n = -6 and prints -7. The buffer can be reused because the
        // digits were copied out of it.
        out += n - 1 >= 0 ? '+' : '-';
        const auto exp = std::to_chars(buffer, buffer + sizeof buffer, std::abs(n - 1)).ptr;
        out.append(buffer, exp);
    }
}

std::string jsNumberText(double value)
{
    // Scripts print numbers the same way; one implementation serves both.
    return script::numberToString(value);
}

std::string jsonStringText(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    appendString(out, text);
    return out;
}

void appendJsonText(std::string& out, const Json& value)
{
    append(out, value, 0, 0);
}

void appendJsonString(std::string& out, std::string_view text)
{
    appendString(out, text);
}

std::string toJsonText(const Json& value, int indent)
{
    std::string out;
    append(out, value, indent, 0);
    return out;
}

// Has to name the same cases that append prints as null, since textEquals relies on it. Integers
// need no test, as their conversion to double is finite.
bool jsonPrintsNull(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::binary:
    case Json::value_t::discarded:
        return true;
    case Json::value_t::number_float:
        return !std::isfinite(v.get<double>());
    default:
        return false;
    }
}

namespace {

bool validUtf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        // ASCII is stepped over here because utf8SequenceLength answers 0 for it.
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        size_t len = utf8SequenceLength(s, i);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

// Escaping is one-to-one on well-formed UTF-8; malformed bytes all print as
// U+FFFD, so only then do the printed texts decide.
bool stringTextEquals(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    if (validUtf8(a) && validUtf8(b))
        return false;
    // The single bytes FF and FE differ but both print as one U+FFFD, and so does a genuine
    // U+FFFD, so these count as equal.
    return jsonStringText(a) == jsonStringText(b);
}

// The same answer as comparing toJsonText of both, without printing.
bool textEquals(const Json& a, const Json& b)
{
    const bool nullA = jsonPrintsNull(a), nullB = jsonPrintsNull(b);
    // Nulls are settled first, so that NaN equals null and the number comparison below sees finite
    // values only.
    if (nullA || nullB)
        return nullA && nullB;
    // The stored number type doesn't matter, as an integer 1 and a float 1.0 both print as 1.
    // Likewise 0 and -0 compare equal and print the same.
    if (a.is_number() || b.is_number())
        return a.is_number() && b.is_number() && a.get<double>() == b.get<double>();
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Json::value_t::boolean:
        return a.get<bool>() == b.get<bool>();
    case Json::value_t::string:
        return stringTextEquals(a.get_ref<const std::string&>(), b.get_ref<const std::string&>());
    case Json::value_t::array: {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (!textEquals(a[i], b[i]))
                return false;
        }
        return true;
    }
    case Json::value_t::object: {
        if (a.size() != b.size())
            return false;
        // Members are compared in step because their order is part of the text. The size check
        // above keeps y from running past its end.
        for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
            if (!stringTextEquals(x.key(), y.key()) || !textEquals(x.value(), y.value()))
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace

bool jsonTextEquals(const Json& a, const Json& b)
{
    return textEquals(a, b);
}

bool jsonStringTextEquals(const std::string& a, const std::string& b)
{
    return stringTextEquals(a, b);
}

bool jsonTextKeepsBytes(std::string_view text)
{
    return validUtf8(text);
}

} // namespace brivo
