/*
 * Formats a double by taking the shortest round-trip digits and the exponent from std::to_chars
 * and laying them out again in plain or exponent form.
 */
#include "engine/script/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace brivo::script {

std::string numberToString(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    // -0 compares equal to 0, so it loses its sign here.
    if (value == 0)
        return "0";

    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, result.ptr - buffer);

    // text is [-]d[.ddd]e(+|-)xx: collect the digits and the exponent.
    std::string out;
    std::size_t pos = 0;
    if (text[0] == '-') {
        out.push_back('-');
        pos = 1;
    }
    const std::size_t e = text.find('e');
    std::string digits;
    for (std::size_t i = pos; i < e; ++i) {
        if (text[i] != '.')
            digits.push_back(text[i]);
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // atoi reads the sign and drops the padding zero: "-07" gives -7.
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    // The value is 0.digits times 10^n, so a positive n is the position of the decimal point. 1500
    // arrives as 1.5e+03, giving digits 15, k = 2 and n = 4.
    const int k = int(digits.size());
    const int n = exponent + 1;

    if (k <= n && n <= 21) {
        // Digits 15 with n = 4 get two zeros: 1500.
        out += digits;
        out.append(std::size_t(n - k), '0');
    } else if (0 < n && n <= 21) {
        // Digits 125 with n = 2 split into 12.5.
        out += digits.substr(0, std::size_t(n));
        out.push_back('.');
        out += digits.substr(std::size_t(n));
    } else if (-6 < n && n <= 0) {
        // Digits 15 with n = -3 get three zeros: 0.00015.
        out += "0.";
        out.append(std::size_t(-n), '0');
        out += digits;
    } else {
        // 1e21 has n = 22 and 1.5e-7 has n = -6, just outside the plain ranges.
        out.push_back(digits[0]);
        if (k > 1) {
            out.push_back('.');
            out += digits.substr(1);
        }
        out.push_back('e');
        out.push_back(n - 1 >= 0 ? '+' : '-');
        out += std::to_string(std::abs(n - 1));
    }
    return out;
}

} // namespace brivo::script
