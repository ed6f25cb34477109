#pragma once

// Semantic versions ("1.2.3-beta.1+build") ordered by the semver precedence rules.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brivo::host {

struct UpdateVersion {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::vector<std::string> preRelease; // dot-separated identifiers; empty for a release
    std::string build; // ignored by comparisons

    // Accepts an optional leading "v"; nullopt for anything that is not a version.
    static std::optional<UpdateVersion> parse(const std::string& text);

    std::string toString() const;
    // <0, 0, >0 as this version precedes, equals or follows `other`.
    int compare(const UpdateVersion& other) const;
};

} // namespace brivo::host
