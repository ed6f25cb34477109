/*
 * Sets up the shared colour rows for strokes: the constructor passes the base its title, the field
 * names it works with and seven swatches, each a label paired with a palette variable, and adds
 * only the object name.
 */
#include "app/ui/properties/StrokeColorRow.h"

namespace brivo::ui {

StrokeColorRow::StrokeColorRow(PanelContext context, QWidget* parent)
    : ColorChoiceRows(
        {
            "Stroke color",
            "strokeColor",
            "$foreground",
            { "strokeColor", "fontColor" },
            true,
            false,
            {
                { "Foreground", "$foreground" },
                { "Gray", "$gray9" },
                { "Red", "$red9" },
                { "Blue", "$blue9" },
                { "Green", "$green9" },
                { "Yellow", "$yellow9" },
                { "Purple", "$purple9" },
            },
        },
        std::move(context), parent)
{
    setObjectName(QStringLiteral("stroke-color-row"));
}

} // namespace brivo::ui
