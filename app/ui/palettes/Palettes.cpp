/*
 * Builds the two token tables once, during static initialisation; they hold names, not colours, so
 * they serve both themes.
 */
#include "app/ui/palettes/Palettes.h"

namespace brivo::ui {

const ColorRows BASIC_PALETTE = {
    { "$red3", "$purple3", "$blue3", "$green3", "$yellow3", "$gray3", "$background" },
    { "$red6", "$purple6", "$blue6", "$green6", "$yellow6", "$gray6", "$foreground" },
    { "$red9", "$purple9", "$blue9", "$green9", "$yellow9", "$gray9", "$transparent" },
};

const ColorRows ALL_PALETTE = [] {
    ColorRows rows;
    // Thirteen scales of twelve steps give 156 tokens; the first row runs from "$slate1" to
    // "$slate12".
    for (const char* scale : PALETTE_SCALES) {
        std::vector<QString> row;
        for (int step = 1; step <= 12; ++step)
            row.push_back(QStringLiteral("$%1%2").arg(QLatin1String(scale)).arg(step));
        rows.push_back(std::move(row));
    }
    return rows;
}();

} // namespace brivo::ui
