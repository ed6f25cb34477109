/*
 * Configures ColorChoiceRows for the fill colour; showing and sending are left to that class.
 */
#include "app/ui/properties/FillColorRow.h"

namespace brivo::ui {

// Options is filled by position, so the values must follow the order of its fields: here ring is
// false and outlineTrigger is true. The fallback is also the first quick colour.
FillColorRow::FillColorRow(PanelContext context, QWidget* parent)
    : ColorChoiceRows(
        {
            "Fill color",
            "fillColor",
            "$background",
            { "fillColor" },
            false,
            true,
            {
                { "Background", "$background" },
                { "Light Gray", "$gray4" },
                { "Light Red", "$red4" },
                { "Light Blue", "$blue4" },
                { "Light Green", "$green4" },
                { "Light Yellow", "$yellow4" },
                { "Light Purple", "$purple4" },
            },
        },
        std::move(context), parent)
{
    setObjectName(QStringLiteral("fill-color-row"));
}

} // namespace brivo::ui
