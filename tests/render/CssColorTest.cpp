#include "engine/render/CssColor.h"

#include <gtest/gtest.h>

using namespace brivo;

TEST(CssColor, ReadsEveryCssForm)
{
    struct Case {
        const char* text;
        int r, g, b, a;
    } cases[] = {
        { "#f00", 255, 0, 0, 255 },
        { "#f008", 255, 0, 0, 136 },
        { "#00ff00", 0, 255, 0, 255 },
        { "#ff000080", 255, 0, 0, 128 }, // alpha last, not first
        { "#ffffff00", 255, 255, 255, 0 },
        { "  #ABCDEF ", 0xab, 0xcd, 0xef, 255 },
        { "red", 255, 0, 0, 255 },
        { "RebeccaPurple", 0x66, 0x33, 0x99, 255 },
        { "transparent", 0, 0, 0, 0 },
        { "rgb(10, 20, 30)", 10, 20, 30, 255 },
        { "rgba(10,20,30,0.5)", 10, 20, 30, 128 },
        { "rgb(10 20 30 / 50%)", 10, 20, 30, 128 },
        { "rgb(100%, 0%, 0%)", 255, 0, 0, 255 },
        { "rgb(300, -5, 0)", 255, 0, 0, 255 },
        { "hsl(120, 100%, 50%)", 0, 255, 0, 255 },
        { "hsla(240 100% 50% / 0.25)", 0, 0, 255, 64 },
        { "hsl(0.5turn, 100%, 25%)", 0, 128, 128, 255 },
    };
    for (const Case& c : cases) {
        auto color = parseCssColor(c.text);
        ASSERT_TRUE(color) << c.text;
        EXPECT_EQ(color->red(), c.r) << c.text;
        EXPECT_EQ(color->green(), c.g) << c.text;
        EXPECT_EQ(color->blue(), c.b) << c.text;
        EXPECT_EQ(color->alpha(), c.a) << c.text;
    }
}

TEST(CssColor, RefusesWhatABrowserRefuses)
{
    for (const char* text : { "", "#", "#12", "#12345", "#1234567", "#ggg", "nonsense", "rgb(1,2)",
             "rgb(1,2,3,4,5)", "rgb(1, 2 3)", "hsl(10, 20%)", "$gray9", "var(--x)", "red blue" })
        EXPECT_FALSE(parseCssColor(text)) << text;
}

// The rules of CSS colour functions a browser keeps (the values as a browser
// reads them): whitespace on both sides of a comma; the legacy comma form
// takes three numbers or three percentages, no "none", and for hsl
// percentages only, while the form without commas mixes them and takes an
// alpha only after a slash; only a saturation below 0 is clamped before
// converting; comments are skipped and a function left open at the end of
// the text is closed.
TEST(CssColor, FunctionsFollowTheCssGrammar)
{
    const struct {
        const char* text;
        int r, g, b, a;
    } read[] = {
        { "rgb(1 , 2 , 3)", 1, 2, 3, 255 },
        { "rgba( 1 ,2,\t3 ,\n50% )", 1, 2, 3, 128 },
        { "hsl(120 , 100% , 50%)", 0, 255, 0, 255 },
        { "rgb(.5, 1e2, +3)", 1, 100, 3, 255 },
        { "rgb(100% 0 50%)", 255, 0, 128, 255 },
        { "rgb(none 128 255 / none)", 0, 128, 255, 0 },
        { "hsl(120 100 50)", 0, 255, 0, 255 },
        { "hsl(none 0% 50%)", 128, 128, 128, 255 },
        { "hsl(15, 200%, 50%)", 255, 0, 0, 255 },
        { "hsl(15, 100%, 50%)", 255, 64, 0, 255 },
        { "hsl(15, -50%, 50%)", 128, 128, 128, 255 },
        { "rgb(1,2,3", 1, 2, 3, 255 },
        { "rgb(1 2 3 / 0.5", 1, 2, 3, 128 },
        { "hsla(120, 100%, 50%, 0.25", 0, 255, 0, 64 },
        { "rgb(1,/* two */2,3)", 1, 2, 3, 255 },
        { "rgb(1/**/2/**/3)", 1, 2, 3, 255 },
        { "/* a */ red /* b */", 255, 0, 0, 255 },
        { "#f00/**/", 255, 0, 0, 255 },
        { "rgb(1, 2, 3) /* to the end", 1, 2, 3, 255 },
        { "RGB(1, 2, 3)", 1, 2, 3, 255 },
    };
    for (const auto& c : read) {
        const auto color = parseCssColor(c.text);
        ASSERT_TRUE(color) << c.text;
        EXPECT_EQ(color->rgba(), qRgba(c.r, c.g, c.b, c.a))
            << c.text << " gave " << color->red() << "," << color->green() << "," << color->blue() << ","
            << color->alpha();
    }
    for (const char* text : { "rgb(1, 2%, 3)", "rgb(1%, 2%, 3)", "rgb(none, 2, 3)", "rgb(1, 2, 3, none)",
             "rgb(1 2 3 4)", "hsl(120 100% 50% 0.5)", "hsl(120, 100, 50)", "hsl(120, 100%, 50)",
             "rgb(1,2,3,)", "rgb(,1,2,3)", "rgb(1,,2,3)", "rgb(1 2 3 /)", "rgb(1 2 / 3)",
             "rgb(1, 2, 3 / 0.5)", "rgb(1\v2\v3)", "rgb(1,2,3) x", "rgb(1,2,3))", "rgb (1,2,3)",
             "rgb(5.,1,2)", "rgb(1px, 2, 3)", "rgb(", "rgb(/* 1, 2, 3 */)", "red/**/blue" })
        EXPECT_FALSE(parseCssColor(text)) << text;
}
