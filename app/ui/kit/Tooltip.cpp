/*
 * Shows a frameless tip window beside a trigger widget, driven by the trigger's events. attach()
 * makes the tip a child of the trigger or updates the one already there, and the event filter
 * calls showNow() or hide(). The side decides which edge gives kArrow pixels to the arrow, and
 * sizeHint(), showNow() and paintEvent() must agree on that.
 */
#include "app/ui/kit/Tooltip.h"

#include "app/ui/kit/Slot.h"
#include "app/ui/theme/Theme.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace brivo::ui::kit {

namespace {
constexpr int kArrow = 5; // half the 10 px square's diagonal reach past the panel
constexpr int kOffset = 8;
QFont tipFont()
{
    QFont f = interfaceFont();
    f.setPixelSize(12);
    return f;
}
} // namespace

Tooltip::Tooltip(QWidget* trigger, const QString& text, Side side)
    : QWidget(trigger, Qt::ToolTip | Qt::FramelessWindowHint)
    , m_trigger(trigger)
    , m_text(text)
    , m_side(side)
{
    setSlot(this, "tooltip-content");
    setAttribute(Qt::WA_TranslucentBackground);
    // Showing the tip must not take the activation from the window the user works in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A trigger that is already marked as another kit part keeps its slot, since the style sheet
    // depends on it.
    trigger->setProperty(
        "slot", trigger->property("slot").isValid() ? trigger->property("slot") : "tooltip-trigger");
    trigger->installEventFilter(this);
    // Makes Qt send the hover events that the filter handles beside Enter and Leave.
    trigger->setAttribute(Qt::WA_Hover);
}

Tooltip* Tooltip::attach(QWidget* trigger, const QString& text, Side side)
{
    if (Tooltip* existing = of(trigger)) {
        existing->setText(text);
        existing->setSide(side);
        return existing;
    }
    return new Tooltip(trigger, text, side);
}

Tooltip* Tooltip::of(QWidget* trigger)
{
    // Only direct children count; a deeper search could return the tip of a widget nested in the
    // trigger.
    return trigger->findChild<Tooltip*>(QString(), Qt::FindDirectChildrenOnly);
}

void Tooltip::setText(const QString& text)
{
    m_text = text;
    // New text changes the size, so a visible tip is measured and placed again.
    if (isVisible())
        showNow();
}

void Tooltip::setEnabledTip(bool enabled)
{
    m_enabled = enabled;
    if (!enabled)
        hide();
}

// The padding is 12 px at each side and 6 px above and below, plus the arrow on one axis: a 60 by
// 15 text gives 84 by 32 at the top and 89 by 27 at the right.
QSize Tooltip::sizeHint() const
{
    const QFontMetrics fm(tipFont());
    const QSize text = fm.size(0, m_text);
    const bool vertical = m_side == Side::Top || m_side == Side::Bottom;
    return { text.width() + 24 + (vertical ? 0 : kArrow), text.height() + 12 + (vertical ? kArrow : 0) };
}

void Tooltip::showNow()
{
    if (!m_trigger || !m_enabled || m_text.isEmpty())
        return;
    // Must come before the placement, which reads width() and height().
    resize(sizeHint());
    const QRect t(m_trigger->mapToGlobal(QPoint(0, 0)), m_trigger->size());
    QPoint p;
    switch (m_side) {
    case Side::Top:
        // The panel keeps kOffset from the trigger and the arrow strip reaches into that gap. For
        // a trigger at y = 100 and a tip 32 high, the window starts at 65, the panel ends at 92
        // and the window at 97.
        p = { t.center().x() - width() / 2, t.top() - kOffset - height() + kArrow };
        break;
    case Side::Bottom:
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the edge;
        // right() below works the same way.
        p = { t.center().x() - width() / 2, t.bottom() + 1 + kOffset - kArrow };
        break;
    case Side::Right:
        p = { t.right() + 1 + kOffset - kArrow, t.center().y() - height() / 2 };
        break;
    case Side::Left:
        p = { t.left() - kOffset - width() + kArrow, t.center().y() - height() / 2 };
        break;
    }
    move(p);
    show();
    raise();
    update();
}

bool Tooltip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_trigger) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::HoverEnter:
            showNow();
            break;
        case QEvent::Leave:
        case QEvent::HoverLeave:
        // The tip is a window of its own, so it does not vanish with the trigger by itself.
        case QEvent::Hide:
        case QEvent::MouseButtonPress:
            hide();
            break;
        case QEvent::ToolTip:
            return true; // the native tooltip would show the same text again
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Tooltip::paintEvent(QPaintEvent*)
{
    const auto& c = currentColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The body is the window less the arrow strip, and tip is the middle of the edge facing the
    // trigger.
    QRectF body = rect();
    QPointF tip;
    switch (m_side) {
    case Side::Top:
        body.setBottom(body.bottom() - kArrow);
        tip = { body.center().x(), body.bottom() };
        break;
    case Side::Bottom:
        body.setTop(body.top() + kArrow);
        tip = { body.center().x(), body.top() };
        break;
    case Side::Right:
        body.setLeft(body.left() + kArrow);
        tip = { body.left(), body.center().y() };
        break;
    case Side::Left:
        body.setRight(body.right() - kArrow);
        tip = { body.right(), body.center().y() };
        break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(c.primary);
    p.drawRoundedRect(body, 8, 8);
    // The arrow: a 10 px square turned by 45 degrees, half outside the panel.
    p.save();
    p.translate(tip);
    p.rotate(45);
    p.drawRoundedRect(QRectF(-5, -5, 10, 10), 2, 2);
    p.restore();
    p.setPen(c.primaryForeground);
    p.setFont(tipFont());
    // Centred in the body, not the window, so the arrow strip does not push the text off centre.
    p.drawText(body, Qt::AlignCenter, m_text);
}

} // namespace brivo::ui::kit
