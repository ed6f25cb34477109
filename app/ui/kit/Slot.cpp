#include "app/ui/kit/Slot.h"

#include <QStyle>
#include <QVariant>

namespace brivo::ui::kit {

void setSlot(QWidget* widget, const char* slot)
{
    widget->setProperty("slot", QString::fromLatin1(slot));
    if (widget->objectName().isEmpty())
        widget->setObjectName(QString::fromLatin1(slot));
}

void setStyleProperty(QWidget* widget, const char* name, const QVariant& value)
{
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    // A widget not styled yet sees the property when it first is; styling it now would be
    // thrown away, and under the theme's sheet costs more than anything else in building it.
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace brivo::ui::kit
