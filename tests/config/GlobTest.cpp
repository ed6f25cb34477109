/*
 * Pins down which patterns globMatch and validateGlob take, from a table of paths through single
 * options and malformed patterns to a long input. The path cases start from pathGlobOptions(),
 * where "*" stops at a separator; the default options let it cross "/".
 */
#include "host/config/Glob.h"

#include <gtest/gtest.h>

using namespace brivo::host;

TEST(Glob, PathPatterns)
{
    struct Case {
        const char* pattern;
        const char* path;
        bool matches;
    };
    const Case cases[] = {
        { "**/*", "/home/user/Documents/Brivo/a.brivo", true },
        { "**/*", "/home/user/Documents/Brivo/.trash/a.brivo", true },
        { "**/*", "/home/user/.brivo", true },
        { "**/*", "relative.txt", true },
        { "**/*", "C:/Users/u/AppData", true },
        { "/data/app/*", "/data/app/settings.json", true },
        { "/data/app/*", "/data/app/.window-state.json", true }, // leading dots need no literal "."
        { "/data/app/*", "/data/app/sub/settings.json", false }, // "*" stays inside one folder
        { "/data/app/*", "/data/app", false },
        { "/data/app/**", "/data/app/sub/deep/file", true },
        { "/data/app/**", "/data/app/", true },
        { "/data/**/file", "/data/file", true },
        { "/data/**/file", "/data/a/b/file", true },
        { "/data/**/file", "/data/a/b/other", false },
        { "/data/app", "/data/app", true },
        { "/data/app", "/data/app2", false },
        { "/data/app", "/Data/app", false },
        { "/data/?pp", "/data/app", true },
        { "/data/?pp", "/data//pp", false },
        { "/data/[a-c]pp", "/data/bpp", true },
        { "/data/[!a-c]pp", "/data/bpp", false },
        { "/data/[!a-c]pp", "/data/xpp", true },
        { "*.json", "a.json", true },
        { "*.json", "dir/a.json", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(globMatch(c.pattern, c.path, pathGlobOptions()), c.matches) << c.pattern << " ~ " << c.path;
}

TEST(Glob, OptionsChangeDotsSeparatorsAndCase)
{
    GlobOptions dots = pathGlobOptions();
    dots.requireLiteralLeadingDot = true;
    // With this option neither "*" nor "**" takes a dot that begins a name; the pattern has to
    // spell it. A dot further in, as in "a.b", is still matched.
    EXPECT_FALSE(globMatch("/w/*", "/w/.trash", dots));
    EXPECT_FALSE(globMatch("/w/**/*", "/w/.trash/a", dots));
    EXPECT_TRUE(globMatch("/w/.*", "/w/.trash", dots));
    EXPECT_TRUE(globMatch("/w/*", "/w/a.b", dots));

    // Address patterns: "*" crosses "/".
    EXPECT_TRUE(globMatch("https://*", "https://example.com/a/b?c"));
    EXPECT_FALSE(globMatch("https://*", "file:///etc/passwd"));

    GlobOptions caseless;
    caseless.caseSensitive = false;
    // Ignoring case covers ranges as well as plain letters: "[A-C]" takes "b".
    EXPECT_TRUE(globMatch("/Data/APP", "/data/app", caseless));
    EXPECT_TRUE(globMatch("/data/[A-C]pp", "/data/bpp", caseless));

    GlobOptions windows = pathGlobOptions();
    windows.backslashIsSeparator = true;
    // The backslashes in the path match the slashes of the pattern, and they also stop "*", so one
    // folder deeper fails.
    EXPECT_TRUE(globMatch("C:/Users/*", "C:\\Users\\u", windows));
    EXPECT_FALSE(globMatch("C:/Users/*", "C:\\Users\\u\\x", windows));
}

TEST(Glob, MalformedPatternsAreRejected)
{
    for (const char* pattern : { "[abc", "a**", "**b", "a/***/b", "[!" }) {
        EXPECT_THROW(validateGlob(pattern), GlobError) << pattern;
        // Matching with a malformed pattern answers false and does not throw, so a caller that
        // skipped validateGlob gets a refusal.
        EXPECT_FALSE(globMatch(pattern, "anything")) << pattern;
    }
    // A "]" directly after "[" is a member of the set, so "[]]" is complete, while "[!" above is
    // never closed.
    for (const char* pattern : { "main", "**", "a/**/b", "[]]", "*" })
        EXPECT_NO_THROW(validateGlob(pattern)) << pattern;
}

TEST(Glob, ManyStarsStayFast)
{
    // Memoised matching: this would take ages with plain backtracking.
    const std::string text(2000, 'a');
    // The missing "b" forces a matcher to rule out every way of sharing the letters among the
    // stars. The next pattern differs only in that last letter and matches.
    EXPECT_FALSE(globMatch("*a*a*a*a*a*a*a*a*a*a*b", text));
    EXPECT_TRUE(globMatch("*a*a*a*a*a*a*a*a*a*a*", text));
}
