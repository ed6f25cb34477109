/*
 * Fixes a frame to 1 px across its line and lets it expand along it, with the orientation chosen
 * once at construction and published as a property.
 */
#include "app/ui/kit/Separator.h"

#include "app/ui/kit/Slot.h"

namespace brivo::ui::kit {

Separator::Separator(Qt::Orientation orientation, QWidget* parent)
    : QFrame(parent)
    , m_orientation(orientation)
{
    setSlot(this, "separator");
    const bool horizontal = orientation == Qt::Horizontal;
    setProperty("orientation", horizontal ? "horizontal" : "vertical");
    setAccessibleName(QStringLiteral("separator"));
    if (horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

} // namespace brivo::ui::kit
