/*
 * Builds one table of colour names per theme, from three fixed names plus the palette, on first
 * use, and keeps it for the life of the process. The token set is derived from both tables, so the
 * first token lookup builds them as well. Since the set is not changed after that, the pointers
 * handed out stay valid.
 */
#include "engine/render/ThemeColorVariables.h"

#include "engine/render/ThemePalette.h"

#include <unordered_set>

namespace brivo {
namespace {

ColorVariables build(const char* transparent, const char* foreground, const char* background,
    const PaletteEntry* palette, std::size_t size)
{
    ColorVariables table { { "transparent", transparent }, { "foreground", foreground },
        { "background", background } };
    for (std::size_t i = 0; i < size; ++i)
        table.emplace(palette[i].name, palette[i].color);
    return table;
}

} // namespace

const ColorVariables& ThemeColorVariables::light()
{
    static const ColorVariables table
        = build("#ffffff00", "#000000", "#ffffff", lightPalette, lightPaletteSize);
    return table;
}

const ColorVariables& ThemeColorVariables::dark()
{
    static const ColorVariables table
        = build("#00000000", "#ffffff", "#000000", darkPalette, darkPaletteSize);
    return table;
}

const std::string* ThemeColorVariables::token(const std::string& color)
{
    static const std::unordered_set<std::string> tokens = [] {
        std::unordered_set<std::string> all;
        // A name missing from the dark table gets no token, so a token resolves in either theme.
        for (const auto& [name, value] : light())
            if (dark().contains(name))
                all.insert("$" + name);
        return all;
    }();
    const auto it = tokens.find(color);
    return it == tokens.end() ? nullptr : &*it;
}

} // namespace brivo
