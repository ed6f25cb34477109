#include "engine/view/InplaceBackdrop.h"

#include <QEvent>
#include <QMouseEvent>
#include <cmath>

namespace brivo {

InplaceBackdrop::InplaceBackdrop(QWidget* window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("InplaceBackdrop"));
    setAttribute(Qt::WA_NoSystemBackground);
    if (window)
        window->installEventFilter(this);
    hide();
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

bool InplaceBackdrop::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

QPoint mapToWindow(const QWidget& widget, QPointF point)
{
    const QPoint whole(static_cast<int>(std::floor(point.x())), static_cast<int>(std::floor(point.y())));
    return widget.window() == &widget ? whole : widget.mapTo(widget.window(), whole);
}

} // namespace brivo
