/*
 * Fills a CommandButtonsRow with two fixed lines of four buttons: the first works sideways, the
 * second up and down.
 */
#include "app/ui/properties/AlignDistributeRows.h"

namespace brivo::ui {

// The icon names look crossed, but for aligning they name the guide line: shapes aligned left meet
// a vertical line, hence "align-start-vertical". The distribute icons are named after the
// direction of the command.
AlignDistributeRows::AlignDistributeRows(PanelContext context, QWidget* parent)
    : CommandButtonsRow(std::move(context),
        {
            {
                { "Align left", "align:align-left", "align-start-vertical" },
                { "Align center", "align:align-center", "align-center-vertical" },
                { "Align right", "align:align-right", "align-end-vertical" },
                { "Distribute horizontally", "align:distribute-horizontally",
                    "align-horizontal-space-around" },
            },
            {
                { "Align top", "align:align-top", "align-start-horizontal" },
                { "Align middle", "align:align-middle", "align-center-horizontal" },
                { "Align bottom", "align:align-bottom", "align-end-horizontal" },
                { "Distribute vertically", "align:distribute-vertically", "align-vertical-space-around" },
            },
        },
        parent)
{
    setObjectName(QStringLiteral("align-distribute-rows"));
}

} // namespace brivo::ui
