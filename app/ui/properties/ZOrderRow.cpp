/*
 * Gives the shared button row its four stacking commands, from front to back, each as a title, a
 * command id and an icon name.
 */
#include "app/ui/properties/ZOrderRow.h"

namespace brivo::ui {

ZOrderRow::ZOrderRow(PanelContext context, QWidget* parent)
    : CommandButtonsRow(std::move(context),
        { {
            { "Bring to front", "align:bring-to-front", "BringToFrontIcon" },
            { "Bring forward", "align:bring-forward", "BringForwardIcon" },
            { "Send backward", "align:send-backward", "SendBackwardIcon" },
            { "Send to back", "align:send-to-back", "SendToBackIcon" },
        } },
        parent)
{
    setObjectName(QStringLiteral("z-order-row"));
}

} // namespace brivo::ui
