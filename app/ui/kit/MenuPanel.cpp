#include "app/ui/kit/MenuPanel.h"

#include "app/ui/icons/Icons.h"
#include "app/ui/kit/Slot.h"
#include "app/ui/theme/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidgetAction>

namespace brivo::ui::kit {

MenuPanel::MenuPanel(const char* slot, QWidget* parent)
    : QMenu(parent)
    , m_slot(slot)
{
    setSlot(this, slot);
    setMinimumWidth(128);
}

QAction* MenuPanel::addItem(
    const QString& text, const QString& shortcut, const QString& iconName, bool destructive)
{
    QAction* action = addAction(shortcut.isEmpty() ? text : text + '\t' + shortcut);
    if (!iconName.isEmpty()) {
        const auto& colors = currentColors();
        action->setIcon(icons::icon(
            iconName.toStdString(), { destructive ? colors.destructive : colors.mutedForeground }));
    }
    action->setProperty("variant", destructive ? "destructive" : "default");
    return action;
}

QAction* MenuPanel::addCheckItem(const QString& text, bool checked, const QString& shortcut)
{
    QAction* action = addItem(text, shortcut);
    action->setCheckable(true);
    action->setChecked(checked);
    setStyleProperty(this, "checkable", "true");
    return action;
}

QAction* MenuPanel::addLabel(const QString& text)
{
    QAction* action = addSection(text);
    action->setEnabled(false);
    return action;
}

MenuPanel* MenuPanel::addSubmenu(const QString& text)
{
    auto* sub = new MenuPanel(m_slot, this);
    sub->setTitle(text);
    sub->setObjectName(QString::fromLatin1(m_slot).replace("-content", "-sub-content"));
    addMenu(sub);
    return sub;
}

// Check items toggle in place; only plain items close the menu.
void MenuPanel::mouseReleaseEvent(QMouseEvent* event)
{
    QAction* action = actionAt(event->position().toPoint());
    if (action && action->isCheckable() && action->isEnabled() && !action->menu()) {
        action->trigger();
        event->accept();
        return;
    }
    QMenu::mouseReleaseEvent(event);
}

void MenuPanel::keyPressEvent(QKeyEvent* event)
{
    const bool activate
        = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    QAction* action = activeAction();
    if (activate && action && action->isCheckable() && action->isEnabled() && !action->menu()) {
        action->trigger();
        event->accept();
        return;
    }
    QMenu::keyPressEvent(event);
}

} // namespace brivo::ui::kit
