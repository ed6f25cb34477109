/*
 * Checks the theme from the bottom up: colour conversion, named tokens, page colour scales, the
 * generated style sheets and finally the Theme singleton acting on real widgets. The earlier tests
 * compare function results with tables of expected values and need no application. The last two
 * start one and change state shared by the whole process, so they put back what later tests could
 * trip over.
 */
#include "app/ui/theme/Theme.h"

#include "app/ui/theme/Oklch.h"
#include "app/ui/theme/StyleSheet.h"
#include "app/ui/theme/ThemeTokens.h"
#include "tests/ui/UiTestApp.h"

#include <QFontInfo>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace brivo::ui {
namespace {

TEST(Oklch, KnownColoursConvert)
{
    // Lightness, chroma and hue with the expected sRGB name. With chroma 0 the hue has no effect
    // and the result is a grey, as 0.145 gives #0a0a0a.
    struct Case {
        double l, c, h;
        const char* hex;
    } cases[] = {
        { 1.0, 0, 0, "#ffffff" },
        { 0.145, 0, 0, "#0a0a0a" },
        { 0.205, 0, 0, "#171717" },
        { 0.922, 0, 0, "#e5e5e5" },
        { 0.556, 0, 0, "#737373" },
        { 0.577, 0.245, 27.325, "#e7000b" },
        { 0.623, 0.214, 259.815, "#2b7fff" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(oklchToSrgb(c.l, c.c, c.h).name(), QString::fromLatin1(c.hex)) << c.hex;
}

TEST(ThemeTokens, DarkBordersAreTranslucentWhite)
{
    const auto& dark = themeColors(true);
    // The mask drops the alpha byte, so colour and opacity are checked apart.
    EXPECT_EQ(dark.border.rgb() & 0xffffff, 0xffffffu);
    // Alpha runs from 0 to 255: 26 is about 10 percent and 38 about 15 percent, while the light
    // border is fully opaque.
    EXPECT_EQ(dark.border.alpha(), 26);
    EXPECT_EQ(dark.input.alpha(), 38);
    EXPECT_EQ(themeColors(false).border.alpha(), 255);
}

TEST(ThemeTokens, EveryVariableHasLightAndDarkValues)
{
    const char* names[] = { "background", "foreground", "popover", "popover-foreground", "primary",
        "primary-foreground", "secondary", "secondary-foreground", "muted", "muted-foreground", "accent",
        "accent-foreground", "destructive", "border", "input", "ring", "sidebar", "sidebar-foreground",
        "sidebar-accent", "sidebar-accent-foreground", "sidebar-border", "sidebar-ring" };
    for (const char* name : names) {
        auto light = themeColors(false).byName(name);
        auto dark = themeColors(true).byName(name);
        // Stops before the next line dereferences an empty result. That line also requires the two
        // themes to differ, so a token with one colour for both cannot be added to this list.
        ASSERT_TRUE(light && dark) << name;
        EXPECT_NE(*light, *dark) << name;
    }
    // An unknown name gives an empty result rather than some default colour.
    EXPECT_FALSE(themeColors(false).byName("nope"));
}

// The steps the page tokens are known by, against the colour package's release.
TEST(PageColors, ListedStepsMatchThePackage)
{
    struct Row {
        const char* scale;
        const char* values[6]; // light 1, 9, 12, dark 1, 9, 12
    } rows[] = {
        { "slate", { "#fbfcfd", "#889096", "#11181c", "#151718", "#697177", "#ecedee" } },
        { "gray", { "#fcfcfc", "#8f8f8f", "#171717", "#161616", "#707070", "#ededed" } },
        { "red", { "#fffcfc", "#e5484d", "#381316", "#1f1315", "#e5484d", "#feecee" } },
        { "pink", { "#fffcfe", "#d6409f", "#3b0a2a", "#1f121b", "#d6409f", "#feebf7" } },
        { "purple", { "#fefcfe", "#8e4ec6", "#2b0e44", "#1b141d", "#8e4ec6", "#f7ecfc" } },
        { "blue", { "#fbfdff", "#0090ff", "#00254d", "#0f1720", "#0090ff", "#eaf6ff" } },
        { "cyan", { "#fafdfe", "#05a2c2", "#04313c", "#07191d", "#05a2c2", "#e1f8fa" } },
        { "green", { "#fbfefc", "#30a46c", "#153226", "#0d1912", "#30a46c", "#e5fbeb" } },
        { "brown", { "#fefdfc", "#ad7f58", "#3f2c22", "#1a1513", "#ad7f58", "#faf0e5" } },
        { "orange", { "#fefcfb", "#f76808", "#451e11", "#1f1206", "#f76808", "#feeadd" } },
        { "yellow", { "#fdfdf9", "#f5d90a", "#35290f", "#1c1500", "#f5d90a", "#fffad1" } },
        { "lime", { "#fcfdfa", "#99d52a", "#263209", "#141807", "#99d52a", "#effbdd" } },
        { "mint", { "#f9fefd", "#70e1c8", "#09342e", "#081917", "#70e1c8", "#e7fcf7" } },
    };
    const int steps[] = { 1, 9, 12 };
    for (const auto& row : rows)
        for (int i = 0; i < 6; ++i) {
            // The index picks both step and theme: i % 3 selects the step and i >= 3 means dark.
            // For slate, i = 4 gives "$slate9" in dark, expected as #697177.
            const std::string token = "$" + std::string(row.scale) + std::to_string(steps[i % 3]);
            auto color = pageColor(token, i >= 3);
            ASSERT_TRUE(color) << token;
            EXPECT_EQ(color->name(), QString::fromLatin1(row.values[i]))
                << token << (i >= 3 ? " dark" : " light");
        }
}

TEST(PageColors, TokensWithoutVariableKeepTheInheritedColour)
{
    // Tokens with no colour of their own come back empty, and so does a step past the end of a
    // scale, which runs from 1 to 12.
    EXPECT_FALSE(pageColor("$transparent", false));
    EXPECT_FALSE(pageColor("$slate13", true));
    EXPECT_EQ(pageColor("$foreground", false)->name(), "#000000");
    EXPECT_EQ(pageColor("$foreground", true)->name(), "#ffffff");
    // The leading "$" is optional: this name and those in the loop below resolve without it.
    EXPECT_EQ(pageColor("background", true)->name(), "#000000");
    // Every step of the 13 scales is there, differing from the canvas's later release.
    for (const char* scale : { "slate", "gray", "red", "pink", "purple", "blue", "cyan", "green", "brown",
             "orange", "yellow", "lime", "mint" })
        for (int step = 1; step <= 12; ++step)
            EXPECT_TRUE(pageColor(std::string(scale) + std::to_string(step), false)) << scale << step;
}

TEST(StyleSheet, BothThemesResolveEveryPlaceholder)
{
    const QString light = buildStyleSheet(false);
    const QString dark = buildStyleSheet(true);
    // Placeholders are marked with '@', so one left in the text means a name that was never
    // replaced by a value.
    EXPECT_FALSE(light.contains('@'));
    EXPECT_FALSE(dark.contains('@'));
    EXPECT_NE(light, dark);
    // Popovers, dialogs, the sidebar and toasts take their theme's column.
    for (bool isDark : { false, true }) {
        const QString sheet = isDark ? dark : light;
        const auto& t = themeColors(isDark);
        // Each entry is the literal start of a rule, up to where its colour follows. Selector
        // order and spacing must match the generated text exactly, so reformatting the sheet means
        // changing these strings too.
        const std::pair<const char*, QColor> rules[] = {
            { "QFrame[slot=\"popover-content\"] { background: ", t.popover },
            { "QWidget[slot=\"toast\"] { background: ", t.popover },
            { "QWidget[slot=\"sidebar-container\"], QWidget[slot=\"sidebar-inner\"] { background: ",
                t.sidebar },
            { "QFrame[slot=\"dialog-content\"], QFrame[slot=\"sheet-content\"] { background: ",
                t.background },
        };
        for (const auto& [rule, color] : rules)
            EXPECT_TRUE(sheet.contains(QString::fromLatin1(rule) + cssColor(color))) << rule << isDark;
    }
}

TEST(Theme, DarkModeSwitchesRootClassAndColours)
{
    auto& app = testing::ensureApplication();
    QWidget root;
    QLabel popover(&root);
    popover.setProperty("slot", "popover-content");
    // No layout sizes the label, so it gets a size here that leaves the sampled point (20, 10) at
    // its centre, away from border and corners.
    popover.resize(40, 20);
    QLabel toast(&root);
    toast.setProperty("slot", "toast");
    Theme& theme = Theme::instance();
    theme.setRoot(&root);
    int changes = 0;
    // The lambda refers to the local counter, so the connection has to be cut before the test
    // returns.
    auto connection = QObject::connect(&theme, &Theme::changed, [&](bool) { ++changes; });
    theme.apply(false);
    EXPECT_EQ(root.property("class").toString(), "light");
    // On screen, as the popover is when a person sees it; hidden widgets restyle as they show.
    root.show();
    // An image of its own, so the later switch does not alter it.
    const QImage lightShot = popover.grab().toImage();

    theme.apply(true);
    EXPECT_EQ(root.property("class").toString(), "dark");
    EXPECT_EQ(theme.themeClass(), "dark");
    EXPECT_EQ(app.palette().color(QPalette::Window), themeColors(true).background);
    // Makes sure the pending style is applied before the second grab.
    popover.ensurePolished();
    const QImage darkShot = popover.grab().toImage();
    // Compares rgb only, which leaves alpha out.
    EXPECT_EQ(lightShot.pixelColor(20, 10).rgb(), themeColors(false).popover.rgb());
    EXPECT_EQ(darkShot.pixelColor(20, 10).rgb(), themeColors(true).popover.rgb());
    theme.apply(true); // no change, no signal
    // Whether the first apply(false) signals depends on the theme the test started with, so only a
    // lower bound holds here. The exact check is the one below, where a repeated apply must leave
    // the count alone.
    EXPECT_GE(changes, 1);
    const int afterDark = changes;
    theme.apply(true);
    EXPECT_EQ(changes, afterDark);
    theme.apply(false);
    QObject::disconnect(connection);
    // root is a local and the singleton lives on, so the pointer must not stay behind.
    theme.setRoot(nullptr);
}

// In both themes, and whatever font a program started earlier in this process left behind.
TEST(Theme, InterfaceTextIsArchivoLight)
{
    testing::ensureApplication();
    Theme& theme = Theme::instance();
    const bool wasDark = theme.isDark();
    // This font has normal weight, so a light weight seen below can only have come from apply.
    QApplication::setFont(QFont("Archivo"));
    // Starting with the opposite theme makes both calls real switches, and the last one restores
    // the theme the test found.
    for (const bool dark : { !wasDark, wasDark }) {
        theme.apply(dark);
        QLabel label("Workspace");
        // QFontInfo describes the font actually matched, so a fallback for a missing Archivo would
        // show up here. The weight is read from the label's requested font instead.
        const QFontInfo info(label.font());
        EXPECT_EQ(info.family(), "Archivo") << dark;
        EXPECT_EQ(label.font().weight(), QFont::Light) << dark;
    }
}

} // namespace
} // namespace brivo::ui
