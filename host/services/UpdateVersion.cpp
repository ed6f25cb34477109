/*
 * Parses semantic versions into their parts, writes them back as text and orders them. parse takes
 * the text apart from the right, first the build, then the pre-release, then the three numbers,
 * and gives nullopt as soon as a part breaks the rules. compare relies on what parse has checked,
 * above all that numeric identifiers have no leading zeros.
 */
#include "host/services/UpdateVersion.h"

#include <algorithm>
#include <charconv>

namespace brivo::host {

namespace {

// Compares against ASCII digits directly, so the result does not depend on the locale. An empty
// text is not a number.
bool isDigits(const std::string& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isIdentifier(const std::string& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

// "0" is accepted and "01" is not. A number too large for 64 bits makes from_chars report an error
// and gives nullopt instead of a wrapped value.
std::optional<std::uint64_t> numericPart(const std::string& s)
{
    if (!isDigits(s) || (s.size() > 1 && s[0] == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

// Empty parts are kept: "1..2" gives "1", "" and "2", and an empty text gives one empty part.
// parse needs this to notice stray separators.
std::vector<std::string> split(const std::string& s, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(separator, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

int compareIdentifiers(const std::string& a, const std::string& b)
{
    const bool aNumeric = isDigits(a), bNumeric = isDigits(b);
    if (aNumeric && bNumeric) {
        // Without leading zeros the longer number is the larger one, so "9" precedes "10".
        // Comparing as text avoids overflow, as identifiers may have any number of digits.
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
        return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
    }
    // A numeric identifier precedes one with letters or hyphens, so 1.0.0-1 comes before
    // 1.0.0-alpha.
    if (aNumeric != bNumeric)
        return aNumeric ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

} // namespace

std::optional<UpdateVersion> UpdateVersion::parse(const std::string& input)
{
    std::string text = input;
    if (!text.empty() && text[0] == 'v')
        text.erase(0, 1);
    UpdateVersion version;
    // The build must be cut off before the search for '-', because it may hold hyphens itself: in
    // "1.0.0+a-b" there is no pre-release.
    if (const auto plus = text.find('+'); plus != std::string::npos) {
        version.build = text.substr(plus + 1);
        text.erase(plus);
        for (const auto& id : split(version.build, '.')) {
            if (!isIdentifier(id))
                return std::nullopt;
        }
    }
    // The first '-' starts the pre-release and later ones belong to its identifiers. "1.0.0-"
    // leaves one empty identifier, which is refused.
    if (const auto dash = text.find('-'); dash != std::string::npos) {
        version.preRelease = split(text.substr(dash + 1), '.');
        text.erase(dash);
        for (const auto& id : version.preRelease) {
            // Leading zeros are refused only in numeric pre-release identifiers; the build may
            // hold "007".
            if (!isIdentifier(id) || (isDigits(id) && id.size() > 1 && id[0] == '0'))
                return std::nullopt;
        }
    }
    const auto core = split(text, '.');
    if (core.size() != 3)
        return std::nullopt;
    const auto major = numericPart(core[0]), minor = numericPart(core[1]), patch = numericPart(core[2]);
    if (!major || !minor || !patch)
        return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

// The text is rebuilt from the parts, so a leading "v" that parse accepted does not come back.
std::string UpdateVersion::toString() const
{
    std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    for (std::size_t i = 0; i < preRelease.size(); ++i)
        text += (i == 0 ? "-" : ".") + preRelease[i];
    if (!build.empty())
        text += "+" + build;
    return text;
}

int UpdateVersion::compare(const UpdateVersion& other) const
{
    // The first differing number decides, in the order major, minor, patch.
    for (auto [a, b] : { std::pair { major, other.major }, { minor, other.minor }, { patch, other.patch } }) {
        if (a != b)
            return a < b ? -1 : 1;
    }
    // A pre-release precedes its release.
    if (preRelease.empty() || other.preRelease.empty())
        return preRelease.empty() == other.preRelease.empty() ? 0 : preRelease.empty() ? 1 : -1;
    const std::size_t n = std::min(preRelease.size(), other.preRelease.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (int c = compareIdentifiers(preRelease[i], other.preRelease[i]))
            return c;
    }
    // All shared identifiers are equal here, so the longer list follows: 1.0.0-alpha precedes
    // 1.0.0-alpha.1.
    if (preRelease.size() == other.preRelease.size())
        return 0;
    return preRelease.size() < other.preRelease.size() ? -1 : 1;
}

} // namespace brivo::host
