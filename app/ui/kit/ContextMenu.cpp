/*
 * Opens a menu at the event's position for a widget given to attachTo(), by filtering its context
 * menu events, and reports opening and closing through onOpenChange.
 */
#include "app/ui/kit/ContextMenu.h"

#include <QContextMenuEvent>

namespace brivo::ui::kit {

ContextMenu::ContextMenu(QWidget* parent)
    : MenuPanel("context-menu-content", parent)
{
    connect(this, &QMenu::aboutToHide, this, [this] {
        if (onOpenChange)
            onOpenChange(false);
    });
}

void ContextMenu::attachTo(QWidget* area)
{
    area->setProperty("slot", QStringLiteral("context-menu-trigger"));
    area->setContextMenuPolicy(Qt::DefaultContextMenu);
    area->installEventFilter(this);
}

bool ContextMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu && !m_disabled) {
        auto* e = static_cast<QContextMenuEvent*>(event);
        if (onOpenChange)
            onOpenChange(true);
        popup(e->globalPos());
        // Consumes the event so the area does not handle it as well; while disabled, it is passed
        // on instead.
        return true;
    }
    return MenuPanel::eventFilter(watched, event);
}

} // namespace brivo::ui::kit
