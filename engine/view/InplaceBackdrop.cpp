/*
 * Reports presses outside an in-place editor through onPress. A press on the backdrop arrives as
 * its own mouse event and ends there. Presses elsewhere in the window are seen by a filter on the
 * whole application, which is installed on show and removed on hide.
 */
#include "engine/view/InplaceBackdrop.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>

namespace brivo {

InplaceBackdrop::InplaceBackdrop(QWidget* area)
    : QWidget(area)
{
    setObjectName(QStringLiteral("InplaceBackdrop"));
    setAttribute(Qt::WA_NoSystemBackground);
    // This filter on the parent serves the resize case in eventFilter, which keeps the backdrop as
    // large as the area.
    if (area)
        area->installEventFilter(this);
    hide();
}

InplaceBackdrop::~InplaceBackdrop()
{
    watchPresses(false);
}

void InplaceBackdrop::addOwnWidget(QWidget* widget)
{
    own_.emplace_back(widget);
}

void InplaceBackdrop::cover()
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    show();
    raise();
}

void InplaceBackdrop::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (onPress)
        onPress();
}

void InplaceBackdrop::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    watchPresses(true);
}

void InplaceBackdrop::hideEvent(QHideEvent* event)
{
    watchPresses(false);
    QWidget::hideEvent(event);
}

bool InplaceBackdrop::isOwn(const QWidget* widget) const
{
    for (const QPointer<QWidget>& own : own_)
        if (own && (own == widget || own->isAncestorOf(widget)))
            return true;
    return false;
}

void InplaceBackdrop::watchPresses(bool on)
{
    // Installing and removing stay paired however often show and hide come. qApp is null once the
    // application object is gone.
    if (on == watching_ || !qApp)
        return;
    watching_ = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool InplaceBackdrop::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == parentWidget() && type == QEvent::Resize && isVisible())
        setGeometry(parentWidget()->rect());
    if (watching_ && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        && watched->isWidgetType()) {
        // Popups and dialogs are windows of their own and leave the editor open.
        auto* widget = static_cast<QWidget*>(watched);
        // The backdrop itself is left out because mousePressEvent already reports its presses;
        // otherwise onPress would run twice.
        if (widget != this && isVisible() && widget->window() == window() && !isOwn(widget) && onPress)
            onPress();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace brivo
