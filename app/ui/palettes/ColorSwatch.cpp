/*
 * Draws a colour value as a small patch that works as a button. The setters store state and ask
 * for a repaint; paintEvent then hands that state to the static paint, which resolves the colour
 * and draws it, and adds the focus ring on top. icon runs the same paint on pixmaps, so buttons
 * and icons look alike. The value stays text until it is painted, so a theme switch needs no new
 * value.
 */
#include "app/ui/palettes/ColorSwatch.h"

#include "app/ui/palettes/ColorValue.h"
#include "app/ui/theme/Theme.h"
#include "app/ui/theme/ThemeTokens.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace brivo::ui {
namespace {

// 4 px grey squares in an 8 px tile.
QBrush checkerboard()
{
    // Built on the first call and shared by later ones, so repeated paints reuse one pixmap.
    static const QPixmap tile = [] {
        QPixmap p(8, 8);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        QColor grey(0x7f, 0x7f, 0x7f);
        grey.setAlphaF(0.25f);
        painter.fillRect(0, 0, 4, 4, grey);
        painter.fillRect(4, 4, 4, 4, grey);
        return p;
    }();
    return QBrush(tile);
}

} // namespace

ColorSwatch::ColorSwatch(QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("color-swatch"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(20, 20);
    // onClick is tested at click time, so it may be set or replaced after construction, or left
    // empty.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onClick)
            onClick(m_value);
    });
}

void ColorSwatch::setDarkMode(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    update();
}

void ColorSwatch::setValue(const QString& value)
{
    if (m_value == value)
        return;
    m_value = value;
    setProperty("value", value);
    setAccessibleName(value);
    update();
}

void ColorSwatch::setBorder(bool ring)
{
    m_ring = ring;
    update();
}

void ColorSwatch::setRadius(double radius)
{
    m_radius = radius;
    update();
}

void ColorSwatch::setOutline(bool outline)
{
    m_outline = outline;
    update();
}

void ColorSwatch::setHoverOutline(bool outline)
{
    m_hoverOutline = outline;
    update();
}

QColor ColorSwatch::color() const
{
    return resolveColorValue(m_value, m_dark);
}

void ColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, QRectF(rect()), m_value, m_dark, m_ring, m_radius, m_outline || (m_hoverOutline && m_hovered));
    if (hasFocus()) { // reached with Tab; Space chooses it
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(currentColors().ring, 2));
        p.setBrush(Qt::NoBrush);
        const double r = m_radius < 0 ? std::min(width(), height()) / 2.0 - 1 : std::max(0.0, m_radius - 1);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), r, r);
    }
}

void ColorSwatch::paint(
    QPainter& p, const QRectF& box, const QString& value, bool dark, bool ring, double radius, bool outline)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (radius < 0)
        radius = std::min(box.width(), box.height()) / 2;
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    const QColor fill = resolveColorValue(value, dark);

    // The ring is the outer shape minus a hole inset by 3 px: a round 20 px box has radius 10 and
    // leaves a 14 px hole of radius 7. The early return means a ring gets neither checkerboard nor
    // neutral outline.
    if (ring) {
        const QRectF inner = box.adjusted(3, 3, -3, -3);
        const double innerRadius = std::max(0.0, radius - 3);
        QPainterPath hole;
        hole.addRoundedRect(inner, innerRadius, innerRadius);
        p.fillPath(shape.subtracted(hole), fill);
        p.restore();
        return;
    }

    const bool transparent = value == QLatin1String("$transparent");
    if (transparent)
        p.fillPath(shape, checkerboard());
    p.fillPath(shape, fill);

    if (outline || transparent || value == QLatin1String("$background")) {
        const FixedColors& fixed = fixedColors();
        p.setPen(QPen(dark ? fixed.neutral600 : fixed.neutral300, 1));
        p.setBrush(Qt::NoBrush);
        // Half a pixel inwards puts the 1 px line wholly inside the box instead of across its
        // edge.
        const QRectF line = box.adjusted(0.5, 0.5, -0.5, -0.5);
        const double lineRadius = std::max(0.0, radius - 0.5);
        p.drawRoundedRect(line, lineRadius, lineRadius);
    }
    p.restore();
}

QIcon ColorSwatch::icon(const QString& value, bool dark, int size, bool ring)
{
    QIcon icon;
    for (int scale : { 1, 2 }) {
        QPixmap pixmap(size * scale, size * scale);
        // The ratio lets both passes paint in logical pixels: a 16 px icon gets pixmaps of 16 and
        // 32 real pixels from the same 16 px box.
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paint(p, QRectF(0, 0, size, size), value, dark, ring);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void ColorSwatch::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ColorSwatch::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace brivo::ui
