/*
 * Checks how colour text becomes a colour. parseTypedColor takes what a user types and must answer
 * lower-case hex or nothing, while resolveColorValue turns a token such as "$red9", or a CSS
 * colour, into a QColor for the light or the dark theme. hexColorText turns a QColor back into
 * text, so results can be held against the theme's own table.
 */
#include "app/ui/palettes/ColorValue.h"

#include "engine/render/ThemeColorVariables.h"

#include <gtest/gtest.h>

namespace brivo::ui {
namespace {

// Alpha is written only when it is not full: "#ff0000ff" gives "#ff0000", and 0.5 gives 0.5 * 255
// = 127.5, rounded up to 128, which is 80 in hex.
TEST(ParseTypedColor, ReadsHexFunctionsAndKeywordsAsLowerCaseHex)
{
    const struct {
        const char* typed;
        const char* hex;
    } cases[] = {
        { "rgb(255, 0, 0)", "#ff0000" },
        { "#F00", "#ff0000" },
        { "rgba(0, 0, 255, 0.5)", "#0000ff80" },
        { "red", "#ff0000" },
        { "transparent", "#00000000" },
        // Hex alpha comes last, as CSS writes it.
        { "#1234", "#11223344" },
        { "#AbCdEf", "#abcdef" },
        { "#12345678", "#12345678" },
        { "#ff0000ff", "#ff0000" },
        // Blank-separated channels, alpha after "/" or a blank, percentages.
        { "rgb(0 0 255 / 50%)", "#0000ff80" },
        { "rgba(1 2 3 .25)", "#01020340" },
        { "rgb(100%, 0%, 50%)", "#ff0080" }, // 127.5 rounds up
        { "rgb(20%,40%,60%)", "#336699" },
        // Channels and alpha are clamped.
        { "rgba(300, -5, 0, 2)", "#ff0000" },
        { "rgb(0, 0, 0, -1)", "#00000000" },
        { "  rebeccapurple  ", "#663399" },
        { "cornflowerblue", "#6495ed" },
    };
    for (const auto& c : cases) {
        const auto hex = parseTypedColor(QString::fromUtf8(c.typed));
        ASSERT_TRUE(hex.has_value()) << c.typed;
        EXPECT_EQ(hex->toStdString(), c.hex) << c.typed;
    }
}

// Keywords are matched by case, so "RED" fails although "red" and the hex digits of "#F00" are
// read. Channels must be whole numbers or all percentages, not a mixture.
TEST(ParseTypedColor, RefusesWhatIsNoColourHere)
{
    for (const char* typed : { "hsl(0, 100%, 50%)", "hwb(0 0% 0%)", "$red9", "", "  ", "#12345", "#ggg",
             "#1234567", "rgb(1.5, 0, 0)", "rgb(10%, 0, 0)", "rgb(1, 2)", "rgb(1, 2, 3, 4, 5)", "rgb(1, 2, 3",
             "rgb(1,, 2, 3)", "rgb(1 / 2 3)", "rgb(1, 2, 3,)", "RED", "Red", "notacolor", "rgb(a, b, c)" })
        EXPECT_FALSE(parseTypedColor(QString::fromUtf8(typed)).has_value()) << typed;
}

TEST(ResolveColorValue, TokensFollowTheThemeAndCssColoursStay)
{
    EXPECT_EQ(resolveColorValue("$foreground", false), QColor(Qt::black));
    EXPECT_EQ(resolveColorValue("$foreground", true), QColor(Qt::white));
    EXPECT_EQ(resolveColorValue("$background", true), QColor(Qt::black));
    EXPECT_EQ(resolveColorValue("$transparent", false).alpha(), 0);
    EXPECT_EQ(hexColorText(resolveColorValue("$red9", false)),
        QString::fromStdString(ThemeColorVariables::light().at("red9")));
    EXPECT_NE(resolveColorValue("$blue3", false), resolveColorValue("$blue3", true));
    EXPECT_EQ(hexColorText(resolveColorValue("#0000ff80", true)), "#0000ff80");
    // An unknown token gives an opaque mid grey that can be seen, whereas text that is no colour
    // at all gives full transparency.
    EXPECT_EQ(resolveColorValue("$nosuchtoken", false), QColor(0x7f, 0x7f, 0x7f));
    EXPECT_EQ(resolveColorValue("garbage", false).alpha(), 0);
}

} // namespace
} // namespace brivo::ui
