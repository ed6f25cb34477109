/*
 * Maps a line-end type to an icon name and drawing options and paints the result; the widget and
 * the static icon share these helpers, so they draw alike.
 */
#include "app/ui/properties/ArrowheadIcon.h"

#include "app/ui/icons/Icons.h"

#include <QPainter>

namespace brivo::ui {

ArrowheadIcon::ArrowheadIcon(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(16, 16);
}

void ArrowheadIcon::setValue(const QString& type)
{
    m_value = type;
    update();
}

void ArrowheadIcon::setRotated(bool rotated)
{
    m_rotated = rotated;
    update();
}

QIcon ArrowheadIcon::icon(const QString& type, bool rotated)
{
    return icons::icon(iconName(type).toStdString(), iconOptions(rotated));
}

QString ArrowheadIcon::iconName(const QString& type)
{
    return QStringLiteral("line-end:") + type;
}

icons::IconOptions ArrowheadIcon::iconOptions(bool rotated)
{
    return { {}, 1.5, rotated ? 180.0 : 0.0 };
}

void ArrowheadIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The icon is looked up at each paint, so a new type or direction needs no more than a
    // repaint.
    icon(m_value, m_rotated)
        .paint(&p, rect(), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

} // namespace brivo::ui
