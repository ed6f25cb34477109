/*
 * Matches text against wildcard patterns in two stages: compile() turns the pattern into a flat
 * token list and throws on malformed input, then Matcher walks tokens and text together,
 * backtracking where a wildcard could end in several places. match() and step() call each other:
 * match() handles the end of the pattern and remembers dead ends, step() handles one token. The
 * options act only in the second stage, so whether a pattern is well formed doesn't depend on
 * them. validateGlob() runs the first stage alone; globMatch() runs both and turns a malformed
 * pattern into a mismatch.
 */
#include "host/config/Glob.h"

#include <vector>

namespace brivo::host {
namespace {

enum class Kind { Literal, AnyChar, AnySequence, AnyRecursive, Class };

struct Range {
    char first, last;
};

struct Token {
    explicit Token(Kind k, char c = 0)
        : kind(k)
        , literal(c)
    { }
    Kind kind;
    char literal;
    bool negated = false;
    std::vector<Range> ranges;
};

// Folds ASCII letters only, whatever the locale, so the bytes of a multi-byte UTF-8 character stay
// as they are.
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::vector<Token> compile(std::string_view pattern)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '?') {
            tokens.emplace_back(Kind::AnyChar);
            ++i;
        } else if (c == '*') {
            std::size_t run = 0;
            while (i + run < pattern.size() && pattern[i + run] == '*')
                ++run;
            if (run == 1) {
                tokens.emplace_back(Kind::AnySequence);
            } else {
                // "**" stands for whole components only: "a/**/b", "**/x", "a/**".
                const bool startsComponent = i == 0 || pattern[i - 1] == '/';
                const bool endsComponent = i + run == pattern.size() || pattern[i + run] == '/';
                if (run > 2 || !startsComponent || !endsComponent)
                    throw GlobError("recursive wildcards must form a single path component");
                tokens.emplace_back(Kind::AnyRecursive);
                if (i + run < pattern.size())
                    ++run; // the separator after "**" belongs to it
            }
            i += run;
        } else if (c == '[') {
            Token token(Kind::Class);
            std::size_t j = i + 1;
            if (j < pattern.size() && pattern[j] == '!') {
                token.negated = true;
                ++j;
            }
            const std::size_t bodyStart = j;
            bool closed = false;
            while (j < pattern.size()) {
                // A "]" directly after "[" or "[!" is a member of the class, so "[]]" matches "]"
                // while "[]" counts as unclosed.
                if (pattern[j] == ']' && j > bodyStart) {
                    closed = true;
                    break;
                }
                // A "-" makes a range only with a member on both sides: "[a-z]" is one range,
                // "[a-]" gives the two single characters "a" and "-".
                if (j + 2 < pattern.size() && pattern[j + 1] == '-' && pattern[j + 2] != ']') {
                    token.ranges.push_back({ pattern[j], pattern[j + 2] });
                    j += 3;
                } else {
                    token.ranges.push_back({ pattern[j], pattern[j] });
                    ++j;
                }
            }
            if (!closed)
                throw GlobError("invalid range pattern");
            tokens.push_back(std::move(token));
            i = j + 1;
        } else {
            tokens.emplace_back(Kind::Literal, c);
            ++i;
        }
    }
    return tokens;
}

// Keeps references to the tokens and options and a view of the text, so all three must outlive it.
class Matcher {
public:
    Matcher(const std::vector<Token>& tokens, std::string_view text, const GlobOptions& options)
        : m_tokens(tokens)
        , m_text(text)
        , m_options(options)
        , m_failed((tokens.size() + 1) * (text.size() + 1), false)
    { }

    // True when the tokens from t on match the text from s to its very end; a partial match is a
    // failure. Each nested call moves one token on, so the recursion is no deeper than the pattern
    // has tokens.
    bool match(std::size_t t, std::size_t s)
    {
        if (t == m_tokens.size())
            return s == m_text.size();
        // One flag per pair of token and position, in rows of text length + 1: with 5 characters,
        // t = 2 and s = 3 give slot 15. Only failures are stored, because the first success ends
        // the whole search. Without them, several "*" in one pattern would retry the same pairs
        // again and again.
        const std::size_t memo = t * (m_text.size() + 1) + s;
        if (m_failed[memo])
            return false;
        const bool result = step(t, s);
        if (!result)
            m_failed[memo] = true;
        return result;
    }

private:
    bool isSeparator(char c) const { return c == '/' || (m_options.backslashIsSeparator && c == '\\'); }
    bool startsComponent(std::size_t s) const { return s == 0 || isSeparator(m_text[s - 1]); }
    bool hiddenDot(std::size_t s) const
    {
        return m_options.requireLiteralLeadingDot && m_text[s] == '.' && startsComponent(s);
    }
    // Reads m_text[s], so callers must first make sure that s is before the end of the text.
    bool wildcardTakes(std::size_t s) const
    {
        return !(m_options.requireLiteralSeparator && isSeparator(m_text[s])) && !hiddenDot(s);
    }
    // Any two separators are equal, so with backslashIsSeparator a "/" in the pattern also matches
    // "\" in the text.
    bool sameChar(char a, char b) const
    {
        if (isSeparator(a) && isSeparator(b))
            return true;
        return m_options.caseSensitive ? a == b : lower(a) == lower(b);
    }
    bool inClass(const Token& token, char c) const
    {
        bool hit = false;
        for (const Range& r : token.ranges) {
            // Both tests are needed when case is ignored: "[Z-a]" holds "_" as written, but its
            // lowered bounds "z" to "a" would hold nothing.
            if ((c >= r.first && c <= r.last)
                || (!m_options.caseSensitive && lower(c) >= lower(r.first) && lower(c) <= lower(r.last)))
                hit = true;
        }
        return hit != token.negated;
    }

    bool step(std::size_t t, std::size_t s)
    {
        const Token& token = m_tokens[t];
        const std::size_t n = m_text.size();
        switch (token.kind) {
        case Kind::Literal:
            return s < n && sameChar(token.literal, m_text[s]) && match(t + 1, s + 1);
        case Kind::AnyChar:
            return s < n && wildcardTakes(s) && match(t + 1, s + 1);
        case Kind::Class:
            return s < n && wildcardTakes(s) && inClass(token, m_text[s]) && match(t + 1, s + 1);
        case Kind::AnySequence:
            // Tries the shortest run first and grows it by one character. The end test comes
            // before wildcardTakes(), which must not read past the text.
            for (std::size_t k = s;; ++k) {
                if (match(t + 1, k))
                    return true;
                if (k == n || !wildcardTakes(k))
                    return false;
            }
        case Kind::AnyRecursive:
            // Zero or more whole components: stop right after a separator (or at the end
            // when "**" closes the pattern).
            for (std::size_t k = s; k <= n; ++k) {
                if (k > s && hiddenDot(k - 1))
                    return false;
                const bool boundary
                    = k == s || isSeparator(m_text[k - 1]) || (k == n && t + 1 == m_tokens.size());
                if (boundary && match(t + 1, k))
                    return true;
            }
            return false;
        }
        return false;
    }

    const std::vector<Token>& m_tokens;
    std::string_view m_text;
    const GlobOptions& m_options;
    std::vector<bool> m_failed;
};

} // namespace

GlobOptions pathGlobOptions()
{
    GlobOptions options;
    options.requireLiteralSeparator = true;
    options.requireLiteralLeadingDot = false;
#ifdef _WIN32
    options.backslashIsSeparator = true;
#endif
    return options;
}

void validateGlob(std::string_view pattern)
{
    compile(pattern);
}

bool globMatch(std::string_view pattern, std::string_view text, const GlobOptions& options)
{
    std::vector<Token> tokens;
    try {
        tokens = compile(pattern);
    } catch (const GlobError&) {
        return false;
    }
    return Matcher(tokens, text, options).match(0, 0);
}

} // namespace brivo::host
