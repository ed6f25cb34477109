/*
 * Connects menu models to the widgets that open them. Both classes give a kit menu to a
 * MenuRenderer that follows a named model in the store. The context host turns its menu on and off
 * as the focus moves and can swallow one right click; the drop-down opens on its trigger's click
 * and repairs the trigger's hover state when the menu closes.
 */
#include "app/ui/menus/MenuContextHost.h"

#include "app/ui/kit/ContextMenu.h"
#include "app/ui/kit/DropdownMenu.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace brivo::ui {

bool MenuContextHost::isTextInput(const QWidget* widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    // The nearest widget that has the property decides, so a part marked "false" inside an
    // editable one is not text input. The flag may be a string or a bool.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant editable = w->property("contenteditable");
        if (editable.isValid())
            return editable.toString() == QLatin1String("true") || editable.toBool();
    }
    return false;
}

MenuContextHost::MenuContextHost(
    QWidget* area, app::MenuStore* store, const std::string& name, app::CommandManager* commands)
    : QObject(area)
    , m_menu(new kit::ContextMenu(area))
    , m_renderer(new MenuRenderer(m_menu, MenuRenderer::Style::Context, commands, this))
{
    m_menu->attachTo(area);
    // Filters run last installed first: this one sees the right click before the menu.
    area->installEventFilter(this);
    m_renderer->follow(store, name);
    connect(qApp, &QApplication::focusChanged, this, [this, area](QWidget* old, QWidget* now) {
        // A right press that takes the focus from a text field into the area comes while the
        // text is still being edited: its menu stays shut.
        m_skipPress = isTextInput(old) && now && (now == area || area->isAncestorOf(now))
            && (QGuiApplication::mouseButtons() & Qt::RightButton);
        // With no focus widget at all, now is null and the menu stays enabled.
        m_enabled = !isTextInput(now);
        m_menu->setDisabled(!m_enabled);
    });
}

bool MenuContextHost::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the event here, before the menu's own filter gets it. The flag is
    // cleared first, so only one request is lost.
    if (event->type() == QEvent::ContextMenu && m_skipPress) {
        m_skipPress = false;
        event->accept();
        return true;
    }
    // A press of another button drops a leftover flag, which would otherwise swallow a later,
    // unrelated right click.
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
        m_skipPress = false;
    return QObject::eventFilter(watched, event);
}

MenuDropdown::MenuDropdown(QAbstractButton* trigger, app::MenuStore* store, const std::string& name,
    app::CommandManager* commands, Align align, int sideOffset)
    : QObject(trigger)
    , m_trigger(trigger)
    , m_menu(new kit::DropdownMenu(trigger))
    , m_renderer(new MenuRenderer(m_menu, MenuRenderer::Style::Dropdown, commands, this))
    , m_align(align)
    , m_sideOffset(sideOffset)
{
    m_renderer->follow(store, name);
    connect(trigger, &QAbstractButton::clicked, this, &MenuDropdown::open);
    // While open the menu takes the pointer, so the trigger never hears it leave.
    m_menu->installEventFilter(this);
    connect(m_menu, &QMenu::aboutToHide, this, &MenuDropdown::refreshHover);
}

bool MenuDropdown::eventFilter(QObject* watched, QEvent* event)
{
    // Stored in global coordinates because refreshHover() maps the point into the trigger, not the
    // menu.
    if (watched == m_menu
        && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonRelease))
        m_lastPointer = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    return QObject::eventFilter(watched, event);
}

// Taking the point also clears it, so the next opening starts with none. Nothing is done if the
// menu saw no pointer event, if the trigger is not marked as hovered, or if the pointer really is
// over it.
void MenuDropdown::refreshHover()
{
    const std::optional<QPoint> pointer = std::exchange(m_lastPointer, std::nullopt);
    if (!pointer || !m_trigger->underMouse())
        return;
    if (m_trigger->rect().contains(m_trigger->mapFromGlobal(*pointer)))
        return;
    // Both steps are needed: the attribute is what underMouse() and styles read, while the Leave
    // event tells the trigger and its event filters.
    m_trigger->setAttribute(Qt::WA_UnderMouse, false);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(m_trigger, &leave);
    m_trigger->update();
}

void MenuDropdown::open()
{
    // The two Align enums are separate types, so the value is translated by name.
    m_menu->popupBeside(m_trigger,
        m_align == Align::End ? kit::DropdownMenu::Align::End : kit::DropdownMenu::Align::Start,
        m_sideOffset);
}

} // namespace brivo::ui
