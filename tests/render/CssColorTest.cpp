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
             "rgb(1,2,3,4,5)", "rgb(1, 2 3)", "rgb(1,2,3", "hsl(10, 20%)", "$gray9", "var(--x)", "red blue" })
        EXPECT_FALSE(parseCssColor(text)) << text;
}
