#include "app/ui/kit/MenuPanel.h"

#include "app/ui/icons/Icons.h"
#include "app/ui/kit/Slot.h"
#include "app/ui/theme/Theme.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QWidgetAction>

namespace brivo::ui::kit {

MenuPanel::MenuPanel(const char* slot, QWidget* parent)
    : QMenu(parent)
    , m_slot(slot)
{
    setSlot(this, slot);
    setMinimumWidth(128);
    // A menu belongs to no trigger's direction: a trigger laid out right to left (icon
    // after text) would mirror its items.
    setLayoutDirection(QGuiApplication::layoutDirection());
}

QString MenuPanel::keyLabelOf(const QAction* action)
{
    const QString text = action->text();
    const qsizetype tab = text.indexOf('\t');
    return tab < 0 ? QString() : text.mid(tab + 1);
}

// While painting the style gets the label alone; the key label is drawn afterwards at
// the item's right end, where the style would put it in a left-aligned column.
void MenuPanel::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenu::initStyleOption(option, action);
    if (!m_painting)
        return;
    const qsizetype tab = option->text.indexOf('\t');
    if (tab >= 0)
        option->text.truncate(tab);
}

void MenuPanel::paintEvent(QPaintEvent* event)
{
    m_painting = true;
    QMenu::paintEvent(event);
    m_painting = false;

    QPainter p(this);
    QFont font = this->font();
    font.setPixelSize(12);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    p.setFont(font);
    p.setPen(currentColors().mutedForeground);
    const int rightPadding = qstrcmp(m_slot, "context-menu-content") == 0 ? 8 : 12;
    for (QAction* action : actions()) {
        const QString key = keyLabelOf(action);
        const QRect r = actionGeometry(action);
        if (key.isEmpty() || !action->isVisible() || !event->rect().intersects(r))
            continue;
        p.setOpacity(action->isEnabled() ? 1.0 : 0.5);
        // Letter spacing trails the last letter too; the text's own end sits at the padding.
        p.drawText(r.adjusted(0, 0, -rightPadding + 1, 0), Qt::AlignRight | Qt::AlignVCenter, key);
    }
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
