/*
 * Checks the light and dark colour tables and how a canvas looks names up in them. The first test
 * pins a sample of names to exact values, the second walks the whole grid of families and steps
 * for presence and form, and the third follows a $name through resolveColor. The tables are
 * shared, while a canvas works on a copy of its own.
 */
#include "engine/render/ThemeColorVariables.h"

#include "PixelHelpers.h"

#include <gtest/gtest.h>
#include <regex>

using namespace brivo;

TEST(ThemeColorVariables, EveryNamedRowMatches)
{
    struct Row {
        const char* token;
        const char* light;
        const char* dark;
    } rows[] = {
        { "transparent", "#ffffff00", "#00000000" },
        { "foreground", "#000000", "#ffffff" },
        { "background", "#ffffff", "#000000" },
        { "slate2", "#f9f9fb", "#18191b" },
        { "slate4", "#e8e8ec", "#272a2d" },
        { "slate9", "#8b8d98", "#696e77" },
        { "blue10", "#0588f0", "#3b9eff" },
        { "gray9", "#8d8d8d", "#6e6e6e" },
        { "red9", "#e5484d", "#e5484d" },
        { "yellow9", "#ffe629", "#ffe629" },
        { "green9", "#30a46c", "#30a46c" },
        { "blue9", "#0090ff", "#0090ff" },
        { "purple9", "#8e4ec6", "#8e4ec6" },
        { "gray3", "#f0f0f0", "#222222" },
        { "gray4", "#e8e8e8", "#2a2a2a" },
        { "gray6", "#d9d9d9", "#3a3a3a" },
        { "blue3", "#e6f4fe", "#0d2847" },
        { "blue4", "#d5efff", "#003362" },
        { "blue6", "#acd8fc", "#104d87" },
        { "gray1", "#fcfcfc", "#111111" },
        { "gray12", "#202020", "#eeeeee" },
        { "grayA1", "#00000003", "#00000000" },
        { "grayA12", "#000000df", "#ffffffed" },
    };
    // at() throws for a missing name, so a lost token fails the test rather than comparing as
    // empty.
    for (const Row& row : rows) {
        EXPECT_EQ(ThemeColorVariables::light().at(row.token), row.light) << row.token;
        EXPECT_EQ(ThemeColorVariables::dark().at(row.token), row.dark) << row.token;
    }
}

TEST(ThemeColorVariables, FullScalesOfEveryFamily)
{
    const char* families[] = { "gray", "mauve", "slate", "sage", "olive", "sand", "tomato", "red", "ruby",
        "crimson", "pink", "plum", "purple", "violet", "iris", "indigo", "blue", "cyan", "teal", "jade",
        "green", "grass", "brown", "bronze", "gold", "sky", "mint", "lime", "yellow", "amber", "orange" };
    // Plain steps are six lower-case hex digits, and the A steps have two more for alpha.
    // regex_match takes the whole string, so extra characters fail.
    const std::regex solid("#[0-9a-f]{6}"), alpha("#[0-9a-f]{8}");
    for (const ColorVariables* table : { &ThemeColorVariables::light(), &ThemeColorVariables::dark() }) {
        // 31 families with 12 steps, each plain and with alpha, make 31 x 12 x 2 = 744. The other
        // three are transparent, foreground and background.
        EXPECT_EQ(table->size(), 3u + 744u);
        for (const char* family : families)
            for (int step = 1; step <= 12; ++step) {
                std::string name = family + std::to_string(step);
                std::string alphaName = std::string(family) + "A" + std::to_string(step);
                // ASSERT stops here when a name is missing, before at() below would throw.
                ASSERT_TRUE(table->count(name)) << name;
                ASSERT_TRUE(table->count(alphaName)) << alphaName;
                EXPECT_TRUE(std::regex_match(table->at(name), solid)) << name;
                EXPECT_TRUE(std::regex_match(table->at(alphaName), alpha)) << alphaName;
            }
    }
    // Step 9 is the same in both themes after the six greys.
    for (int i = 6; i < 31; ++i) {
        std::string name = std::string(families[i]) + "9";
        EXPECT_EQ(ThemeColorVariables::light().at(name), ThemeColorVariables::dark().at(name)) << name;
    }
}

TEST(ThemeColorVariables, MissingTokenResolvesToMidGrey)
{
    test::Surface s(1, 1);
    EXPECT_EQ(s.canvas.resolveColor("$gray9"), "#7f7f7f"); // the default table lacks it
    // Assignment copies the table, so the entry added below stays with this canvas and does not
    // reach the shared light table.
    s.canvas.colorVariables = ThemeColorVariables::light();
    EXPECT_EQ(s.canvas.resolveColor("$gray9"), "#8d8d8d");
    EXPECT_EQ(s.canvas.resolveColor("$nothing"), "#7f7f7f");
    s.canvas.colorVariables["empty"] = "";
    // A name with an empty value counts as missing and gets the same grey. Text without a leading
    // $ is handed back unchanged, even when it is empty.
    EXPECT_EQ(s.canvas.resolveColor("$empty"), "#7f7f7f");
    EXPECT_EQ(s.canvas.resolveColor("#ffffff"), "#ffffff");
    EXPECT_EQ(s.canvas.resolveColor(""), "");
}
