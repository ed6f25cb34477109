/*
 * Shows a framed popup beside an anchor and reports opening and closing through onOpenChange.
 * openBeside measures the popup, gets a point from the static placement function and reports true
 * once shown. The report of false comes from the hide event, so it covers close() as well as Qt
 * dismissing the popup on an outside press.
 */
#include "app/ui/kit/Popover.h"

#include "app/ui/kit/Slot.h"

#include <QAbstractButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace brivo::ui::kit {

Popover::Popover(QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_content(new QVBoxLayout(this))
{
    setSlot(this, "popover-content");
    setAttribute(Qt::WA_StyledBackground);
    m_content->setContentsMargins(16, 16, 16, 16);
    setFixedWidth(288);
}

QPoint Popover::placement(
    const QRect& anchor, const QSize& size, Side side, Align align, int sideOffset, const QRect& screen)
{
    // Gives the start coordinate along the anchor's edge. For an anchor at 400, 80 long, and a
    // popup 288 wide, Start gives 400, End 192 and Center 296.
    auto along = [&](int start, int length, int extent) {
        switch (align) {
        case Align::Start:
            return start;
        case Align::End:
            return start + length - extent;
        case Align::Center:
            break;
        }
        return start + (length - extent) / 2;
    };
    QPoint p;
    switch (side) {
    case Side::Bottom:
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge;
        // right() works the same way.
        p = { along(anchor.left(), anchor.width(), size.width()), anchor.bottom() + 1 + sideOffset };
        // It flips above only if it fits there completely.
        if (p.y() + size.height() > screen.bottom() + 1
            && anchor.top() - sideOffset - size.height() >= screen.top())
            p.setY(anchor.top() - sideOffset - size.height());
        break;
    case Side::Top:
        p = { along(anchor.left(), anchor.width(), size.width()), anchor.top() - sideOffset - size.height() };
        // This flips without checking the room below; the clamp at the end corrects any overflow.
        if (p.y() < screen.top())
            p.setY(anchor.bottom() + 1 + sideOffset);
        break;
    // Right and Left never change sides; they are only clamped to the screen.
    case Side::Right:
        p = { anchor.right() + 1 + sideOffset, along(anchor.top(), anchor.height(), size.height()) };
        break;
    case Side::Left:
        p = { anchor.left() - sideOffset - size.width(),
            along(anchor.top(), anchor.height(), size.height()) };
        break;
    }
    if (!screen.isEmpty()) {
        // For a popup larger than the screen the max keeps the clamp bounds in order, and its left
        // or top edge stays visible.
        p.setX(std::clamp(p.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())));
        p.setY(std::clamp(p.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height())));
    }
    return p;
}

void Popover::openBeside(QWidget* anchor, Side side, Align align, int sideOffset)
{
    // The size must be final before placement uses it.
    adjustSize();
    const QRect a(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QRect screen = anchor->screen() ? anchor->screen()->availableGeometry() : QRect();
    move(placement(a, size(), side, align, sideOffset, screen));
    // Calling this on a visible popup moves it without reporting a second opening.
    const bool wasOpen = isVisible();
    show();
    if (!wasOpen && onOpenChange)
        onOpenChange(true);
}

void Popover::attachTo(QAbstractButton* trigger, Side side, Align align)
{
    // A trigger styled as some other control keeps its look.
    if (!trigger->property("slot").isValid())
        trigger->setProperty("slot", QStringLiteral("popover-trigger"));
    connect(trigger, &QAbstractButton::clicked, this, [this, trigger, side, align] {
        if (!isVisible())
            openBeside(trigger, side, align);
    });
}

void Popover::close()
{
    hide();
}

void Popover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (onOpenChange)
        onOpenChange(false);
}

} // namespace brivo::ui::kit
