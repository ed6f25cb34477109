/*
 * A check box that paints itself from the current theme's colours, read at each paint, so a theme
 * change needs only a repaint.
 */
#include "app/ui/kit/Checkbox.h"

#include "app/ui/icons/Icons.h"
#include "app/ui/kit/FocusRing.h"
#include "app/ui/kit/Slot.h"
#include "app/ui/theme/Theme.h"

#include <QPainter>

namespace brivo::ui::kit {

Checkbox::Checkbox(QWidget* parent)
    : QAbstractButton(parent)
{
    setSlot(this, "checkbox");
    setCheckable(true);
    setFixedSize(sizeHint());
    FocusRing::install();
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

QRect Checkbox::boxRect() const
{
    // In the 40 by 32 widget the box starts at 12, 8.
    return QRect((width() - 16) / 2, (height() - 16) / 2, 16, 16);
}

void Checkbox::paintEvent(QPaintEvent*)
{
    const auto& t = currentColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.5);
    // Half a pixel in on each side puts the 1 px outline on whole pixels: it runs from 12.5 to
    // 27.5 across.
    const QRectF box = QRectF(boxRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isChecked()) {
        p.setPen(QPen(t.primary, 1));
        p.setBrush(t.primary);
    } else {
        p.setPen(QPen(FocusRing::shows(this) ? t.ring : t.input, 1));
        p.setBrush(Theme::instance().isDark() ? withOpacity(t.input, 30) : QColor(Qt::transparent));
    }
    p.drawRoundedRect(box, 4, 4);
    if (isChecked()) {
        const QPixmap check = icons::pixmap("check", 14, { t.primaryForeground }, devicePixelRatioF());
        // The offset of 1 centres the 14 px mark in the 16 px box.
        p.drawPixmap(boxRect().x() + 1, boxRect().y() + 1, check);
    }
}

} // namespace brivo::ui::kit
