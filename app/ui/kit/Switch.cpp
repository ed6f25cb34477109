/*
 * Paints an on/off pill whose look follows the inherited checked state, the theme and the focus
 * ring. The checkable button base does the toggling, and paintEvent() asks thumbRect() where the
 * thumb goes.
 */
#include "app/ui/kit/Switch.h"

#include "app/ui/kit/FocusRing.h"
#include "app/ui/kit/Slot.h"
#include "app/ui/theme/Theme.h"

#include <QPainter>

namespace brivo::ui::kit {

Switch::Switch(QWidget* parent)
    : QAbstractButton(parent)
{
    setSlot(this, "switch");
    setCheckable(true);
    // The 18.4 px pill is centred in 19 whole pixels, which leaves 0.3 px above and below.
    setFixedSize(32, 19);
    setCursor(Qt::PointingHandCursor);
    FocusRing::install();
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

QRectF Switch::thumbRect() const
{
    const double top = (height() - 16) / 2.0;
    // The left edge is 1 when off and 15 when on; 15 + 16 = 31 leaves the same 1 px gap on the
    // right of the 32 px pill.
    return QRectF(isChecked() ? 1 + 16 - 2 : 1, top, 16, 16);
}

void Switch::paintEvent(QPaintEvent*)
{
    const auto& t = currentColors();
    const bool dark = Theme::instance().isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.5);
    const QRectF pill(0, (height() - 18.4) / 2, 32, 18.4);
    p.setPen(FocusRing::shows(this) ? QPen(t.ring, 1) : Qt::NoPen);
    p.setBrush(isChecked() ? t.primary : (dark ? withOpacity(t.input, 80) : t.input));
    p.drawRoundedRect(pill, 9.2, 9.2);
    p.setPen(Qt::NoPen);
    p.setBrush(dark ? (isChecked() ? t.primaryForeground : t.foreground) : t.background);
    p.drawEllipse(thumbRect());
}

} // namespace brivo::ui::kit
