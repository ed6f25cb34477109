#pragma once

// Scope patterns: "?" one character, "*" any run of characters, "[abc]" / "[!a-z]" a
// class, and "**" as a whole path component any number of components. Bad patterns
// (an unclosed "[", "**" glued to other characters) throw GlobError.

#include <stdexcept>
#include <string>
#include <string_view>

namespace brivo::host {

class GlobError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct GlobOptions {
    bool caseSensitive = true;
    // "*", "?" and classes never match a separator; only "**" crosses folders.
    bool requireLiteralSeparator = false;
    // When true, a name's leading "." matches only a literal "."; the file-system
    // scope runs with false, so ".trash" and ".brivo" match "*".
    bool requireLiteralLeadingDot = false;
    // Also treat "\" as a separator (Windows paths).
    bool backslashIsSeparator = false;
};

// Path patterns as the file-system scope uses them.
GlobOptions pathGlobOptions();

// Throws GlobError when `pattern` is malformed.
void validateGlob(std::string_view pattern);

// False for a malformed pattern.
bool globMatch(std::string_view pattern, std::string_view text, const GlobOptions& options = {});

} // namespace brivo::host
