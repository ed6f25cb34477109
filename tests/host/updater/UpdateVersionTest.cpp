/*
 * Checks version parsing, ordering and printing. Parsing gives an empty result for bad text, and
 * compare() gives a negative, zero or positive number.
 */
#include "host/services/UpdateVersion.h"

#include <gtest/gtest.h>

using brivo::host::UpdateVersion;

TEST(UpdateVersion, OrdersBySemverPrecedence)
{
    // Each version precedes the next.
    const char* ordered[] = { "0.9.9", "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
        "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "1.0.1", "1.2.0", "1.10.0", "2.0.0" };
    // Compares neighbours in both directions, so a one-sided error shows; "beta.2" before
    // "beta.11" needs numeric comparison.
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
        const auto a = UpdateVersion::parse(ordered[i]), b = UpdateVersion::parse(ordered[i + 1]);
        ASSERT_TRUE(a && b) << ordered[i] << " " << ordered[i + 1];
        EXPECT_LT(a->compare(*b), 0) << ordered[i] << " < " << ordered[i + 1];
        EXPECT_GT(b->compare(*a), 0) << ordered[i + 1] << " > " << ordered[i];
    }
    // Build metadata does not affect order, yet toString() keeps it.
    EXPECT_EQ(UpdateVersion::parse("1.0.0+build.5")->compare(*UpdateVersion::parse("1.0.0")), 0);
    EXPECT_EQ(UpdateVersion::parse("v1.2.3")->toString(), "1.2.3");
    EXPECT_EQ(UpdateVersion::parse("1.2.3-rc.1+b7")->toString(), "1.2.3-rc.1+b7");
}

TEST(UpdateVersion, RejectsWhatIsNotAVersion)
{
    // Numeric parts refuse leading zeros, and the twenty nines exceed 64 bits.
    for (const char* text : { "", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-01", "1.2.3+",
             "1.2.3-a..b", " 1.2.3", "1.2.-3", "99999999999999999999.0.0" })
        EXPECT_FALSE(UpdateVersion::parse(text)) << text;
}
