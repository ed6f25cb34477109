/*
 * Paints a rounded, bordered box with a stepped shadow under it, and repaints whenever the theme
 * reports a change.
 */
#include "app/ui/editor/FloatingSurface.h"

#include "app/ui/theme/Theme.h"

#include <QPainter>

namespace brivo::ui {

FloatingSurface::FloatingSurface(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void FloatingSurface::paintEvent(QPaintEvent*)
{
    const Theme& theme = Theme::instance();
    const ThemeColors& t = theme.colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px pen on whole pixels; the bottom gives up `shadow` more,
    // as painting is clipped to the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - shadow);
    for (int i = shadow; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, theme.isDark() ? 40 / i : 18 / i));
        p.drawRoundedRect(box.translated(0, i), radius::lg, radius::lg);
    }
    p.setPen(QPen(t.border, 1));
    p.setBrush(theme.isDark() ? t.sidebar : t.background);
    p.drawRoundedRect(box, radius::lg, radius::lg);
}

} // namespace brivo::ui
