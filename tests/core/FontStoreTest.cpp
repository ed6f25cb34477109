/*
 * Checks the list of built-in fonts, the CSS face rules made from it, and the loading of its faces
 * into Qt's font database. The order of the list matters throughout, because tests pick entries by
 * index and expect families in order of first appearance. A store starts empty, is filled by
 * fetchFonts and can be extended with addFonts. The database needs a running application, so the
 * tests that register faces call ensureApp first, while the list and rule tests do without.
 */
#include "app/core/FontStore.h"

#include "CoreTestEnv.h"
#include "app/core/Constants.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

using namespace brivo::app;

TEST(BuiltinFontsTest, SeventyFacesInOrderWithTheirFileNames)
{
    const auto& fonts = BUILTIN_FONTS();
    ASSERT_EQ(fonts.size(), 70u);
    struct Row {
        std::size_t index;
        const char* family;
        const char* style;
        int weight;
        const char* src;
    };
    // Samples that pin down the order within a family. Archivo alternates normal and italic
    // through the weights from 100 to 900, so weight 400 italic is at 3 * 2 + 1 = 7 and weight 900
    // italic at 8 * 2 + 1 = 17. Tessaline differs: both normal faces come before both italic ones.
    const Row rows[] = {
        { 0, "Archivo", "normal", 100, "./fonts/Archivo-Thin.ttf" },
        { 1, "Archivo", "italic", 100, "./fonts/Archivo-ThinItalic.ttf" },
        { 7, "Archivo", "italic", 400, "./fonts/Archivo-Italic.ttf" },
        { 17, "Archivo", "italic", 900, "./fonts/Archivo-BlackItalic.ttf" },
        { 25, "Inter", "italic", 400, "./fonts/Inter-Italic.ttf" },
        { 36, "Newsreader", "normal", 200, "./fonts/Newsreader-ExtraLight.ttf" },
        { 65, "JetBrains Mono", "italic", 800, "./fonts/JetBrainsMono-ExtraBoldItalic.ttf" },
        { 66, "Tessaline", "normal", 400, "./fonts/Tessaline-Regular.ttf" },
        { 67, "Tessaline", "normal", 700, "./fonts/Tessaline-Bold.ttf" },
        { 68, "Tessaline", "italic", 400, "./fonts/Tessaline-Italic.ttf" },
        { 69, "Tessaline", "italic", 700, "./fonts/Tessaline-BoldItalic.ttf" },
    };
    for (const Row& row : rows) {
        const FontEntry& font = fonts[row.index];
        EXPECT_EQ(font.family, row.family) << row.index;
        EXPECT_EQ(font.style, row.style) << row.index;
        EXPECT_EQ(font.weight, row.weight) << row.index;
        EXPECT_EQ(font.src, row.src) << row.index;
        EXPECT_TRUE(font.builtin);
    }
}

TEST(FontStoreTest, FaceRules)
{
    const std::string css = FontStore::buildFontFaceCss(BUILTIN_FONTS());
    std::size_t rules = 0;
    // Each search starts one character after the last match, so every rule is counted once.
    for (std::size_t at = css.find("@font-face"); at != std::string::npos;
         at = css.find("@font-face", at + 1))
        ++rules;
    EXPECT_EQ(rules, 70u);
    // The cut ends two characters past the start of the first closing brace, which takes in the
    // brace and its line break.
    EXPECT_EQ(css.substr(0, css.find("}") + 2),
        "@font-face {\n  font-family: 'Archivo';\n  font-style: normal;\n  font-weight: 100;\n"
        "  src: url('./fonts/Archivo-Thin.ttf') format('truetype');\n}\n");
    // Rules follow each other without a blank line.
    EXPECT_EQ(css.find("}\n\n"), std::string::npos);

    // Inter starts at 18, after the 18 Archivo faces. Weight 700 is the seventh weight, so its
    // italic is at 18 + 6 * 2 + 1 = 31.
    const FontEntry& interBoldItalic = BUILTIN_FONTS()[31];
    ASSERT_EQ(interBoldItalic.src, "./fonts/Inter-BoldItalic.ttf");
    // The given base takes the place of the leading dot in ./fonts.
    const std::string rule = FontStore::buildFontFaceRule(interBoldItalic, std::string(WEBSITE_URL));
    EXPECT_NE(rule.find(std::string("  src: url('") + WEBSITE_URL
                  + "/fonts/Inter-BoldItalic.ttf') format('truetype');\n"),
        std::string::npos);

    // A path without the leading dot is appended to the base as it stands, with no slash put
    // between them. The range and size lines appear because this entry has values for them, and a
    // single rule ends at its brace without a line break.
    FontEntry other { "sans", "X", "normal", 400, "fonts/X.ttf", false, "U+0000-00FF", "90%", false };
    EXPECT_EQ(FontStore::buildFontFaceRule(other, std::string("https://b")),
        "@font-face {\n  font-family: 'X';\n  font-style: normal;\n  font-weight: 400;\n"
        "  src: url('https://bfonts/X.ttf') format('truetype');\n  unicode-range: U+0000-00FF;\n"
        "  size-adjust: 90%;\n}");
}

TEST(FontStoreTest, FetchRegistersEveryFaceUnderItsFamily)
{
    coretest::ensureApp();
    FontStore store;
    EXPECT_TRUE(store.getFamilies().empty());
    store.fetchFonts(BUILTIN_FONTS());
    EXPECT_TRUE(store.fetched());
    // The 70 faces collapse to five names, each listed once.
    EXPECT_EQ(store.getFamilies(),
        (std::vector<std::string> { "Archivo", "Inter", "Newsreader", "JetBrains Mono", "Tessaline" }));
    // Passing false leaves out the built-in families, so nothing remains until a font is added
    // below.
    EXPECT_TRUE(store.getFamilies(false).empty());
    // Normal and italic faces share a weight, which is still listed once, in ascending order.
    EXPECT_EQ(store.getFontWeights("Newsreader"), (std::vector<int> { 200, 300, 400, 500, 600, 700, 800 }));
    EXPECT_EQ(store.getFontWeights("Tessaline"), (std::vector<int> { 400, 700 }));
    const QStringList families = QFontDatabase::families();
    for (const char* family : { "Archivo", "Inter", "Newsreader", "JetBrains Mono", "Tessaline" })
        EXPECT_TRUE(families.contains(family)) << family;
    // Seven weights in two styles make 14.
    EXPECT_TRUE(QFontDatabase::styles("Newsreader").size() >= 14);

    // Only family and src are set, so the checks show what the other fields end up as: normal, 400
    // and not built in.
    FontEntry added;
    added.family = "Mine";
    added.src = "./fonts/Mine.ttf";
    store.addFonts({ added });
    EXPECT_EQ(store.fonts().back().style, "normal");
    EXPECT_EQ(store.fonts().back().weight, 400);
    EXPECT_FALSE(store.fonts().back().builtin);
    EXPECT_EQ(store.getFamilies(false), std::vector<std::string> { "Mine" });
}

TEST(FontStoreTest, AFailedFaceLeavesTheStoreEmpty)
{
    coretest::ensureApp();
    FontStore store;
    // A source that finds no data makes the face fail to load. The error must reach the caller,
    // and the store must not keep a partial list or count as fetched.
    store.setFontSource([](const std::string&) { return std::nullopt; });
    std::vector<FontEntry> fonts { BUILTIN_FONTS()[0] };
    fonts[0].src = "./fonts/Missing.ttf";
    EXPECT_THROW(store.fetchFonts(fonts), std::runtime_error);
    EXPECT_FALSE(store.fetched());
    EXPECT_TRUE(store.fonts().empty());
}

// Faces decoded ahead on worker threads are the ones registered, however often the
// decoding is asked for.
TEST(FontStoreTest, FacesDecodedAheadAreRegistered)
{
    coretest::ensureApp();
    FontStore::prefetchBuiltinFonts();
    FontStore::prefetchBuiltinFonts();
    FontStore store;
    store.fetchFonts(BUILTIN_FONTS());
    EXPECT_TRUE(store.fetched());
    for (const char* family : { "Archivo", "Inter", "Newsreader", "JetBrains Mono", "Tessaline" })
        EXPECT_TRUE(QFontDatabase::families().contains(family)) << family;
    // Eight weights in two styles make 16.
    EXPECT_TRUE(QFontDatabase::styles("JetBrains Mono").size() >= 16);

    // The symbol face comes from the decoding ahead once, and is decoded anew after that.
    for (int round = 0; round < 2; ++round) {
        const auto symbols = FontStore::embeddedFace(kSymbolFacePath);
        ASSERT_TRUE(symbols) << round;
        const int id = QFontDatabase::addApplicationFontFromData(*symbols);
        // Qt returns -1 for data it cannot load, so this proves the bytes are a usable font in
        // both rounds.
        EXPECT_GE(id, 0) << round;
        EXPECT_FALSE(QFontDatabase::applicationFontFamilies(id).isEmpty()) << round;
    }
    // An unknown path gives an empty result rather than an exception.
    EXPECT_FALSE(FontStore::embeddedFace("/fonts/Missing.ttf"));
}
