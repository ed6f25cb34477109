/*
 * Expands a compact table of font families into one FontEntry per face, built once and then
 * shared. build() walks the rows and face() derives each style and file name. The row order and
 * the italicsLast flag fix the order of the result, which comes to 18 + 18 + 14 + 16 + 4 = 70
 * faces.
 */
#include "app/core/BuiltinFonts.h"

#include <map>

namespace brivo::app {

namespace {

struct FamilyRow {
    const char* family;
    const char* category;
    std::vector<int> weights;
    bool italicsLast; // all normal faces first, then the italics
};

const FamilyRow families[] = {
    { "Archivo", "sans", { 100, 200, 300, 400, 500, 600, 700, 800, 900 }, false },
    { "Inter", "sans", { 100, 200, 300, 400, 500, 600, 700, 800, 900 }, false },
    { "Newsreader", "serif", { 200, 300, 400, 500, 600, 700, 800 }, false },
    { "JetBrains Mono", "mono", { 100, 200, 300, 400, 500, 600, 700, 800 }, false },
    { "Tessaline", "hand", { 400, 700 }, true },
};

const std::map<int, const char*> weightNames
    = { { 100, "Thin" }, { 200, "ExtraLight" }, { 300, "Light" }, { 400, "Regular" }, { 500, "Medium" },
          { 600, "SemiBold" }, { 700, "Bold" }, { 800, "ExtraBold" }, { 900, "Black" } };

// The file name is the family without spaces plus a weight suffix: "JetBrains Mono" at 700 italic
// gives "./fonts/JetBrainsMono-BoldItalic.ttf". Italic at 400 is plain "Italic", not
// "RegularItalic". A weight missing from weightNames makes at() throw, so a new weight needs a
// name there first.
FontEntry face(const FamilyRow& row, int weight, bool italic)
{
    std::string base;
    for (const char* c = row.family; *c; ++c) {
        if (*c != ' ')
            base += *c;
    }
    std::string suffix = italic ? (weight == 400 ? "Italic" : std::string(weightNames.at(weight)) + "Italic")
                                : weightNames.at(weight);
    FontEntry entry;
    entry.category = row.category;
    entry.family = row.family;
    entry.style = italic ? "italic" : "normal";
    entry.weight = weight;
    entry.src = "./fonts/" + base + "-" + suffix + ".ttf";
    entry.builtin = true;
    return entry;
}

std::vector<FontEntry> build()
{
    std::vector<FontEntry> out;
    for (const FamilyRow& row : families) {
        if (row.italicsLast) {
            for (int weight : row.weights)
                out.push_back(face(row, weight, false));
            for (int weight : row.weights)
                out.push_back(face(row, weight, true));
            continue;
        }
        for (int weight : row.weights) {
            out.push_back(face(row, weight, false));
            out.push_back(face(row, weight, true));
        }
    }
    return out;
}

} // namespace

const std::vector<FontEntry>& BUILTIN_FONTS()
{
    // Made on the first call, and the reference stays valid until the process exits.
    static const std::vector<FontEntry> fonts = build();
    return fonts;
}

} // namespace brivo::app
