/*
 * Shows the vertical bar on pointer entry or scrolling and hides it through a single-shot timer.
 * Entering, leaving and scrolling all lead to showBar(), which records the state and hands it to
 * the bar as a style property. After construction, the timer is the only route to hiding.
 */
#include "app/ui/kit/ScrollArea.h"

#include "app/ui/kit/Slot.h"

#include <QScrollBar>
#include <QTimer>

namespace brivo::ui::kit {

ScrollArea::ScrollArea(QWidget* parent)
    : QScrollArea(parent)
    , m_hideTimer(new QTimer(this))
{
    setSlot(this, "scroll-area");
    viewport()->setObjectName(QStringLiteral("scroll-area-viewport"));
    viewport()->setProperty("slot", QStringLiteral("scroll-area-viewport"));
    verticalScrollBar()->setObjectName(QStringLiteral("scroll-area-scrollbar"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(300);
    connect(m_hideTimer, &QTimer::timeout, this, [this] { showBar(false); });
    showBar(false);
}

void ScrollArea::showBar(bool shown)
{
    m_barShown = shown;
    // The bar keeps its width so the content does not jump; only its thumb fades.
    verticalScrollBar()->setProperty("shown", shown);
    setStyleProperty(verticalScrollBar(), "shown", shown ? "true" : "false");
}

void ScrollArea::enterEvent(QEnterEvent* event)
{
    QScrollArea::enterEvent(event);
    // A hide left pending by an earlier leave would otherwise fire while the pointer is inside.
    m_hideTimer->stop();
    showBar(true);
}

void ScrollArea::leaveEvent(QEvent* event)
{
    QScrollArea::leaveEvent(event);
    m_hideTimer->start();
}

void ScrollArea::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    showBar(true);
    // With the pointer inside, leaveEvent() starts the countdown instead. Each start() resets it,
    // so scrolls at 0 and 200 ms hide the bar at 500 ms.
    if (!underMouse())
        m_hideTimer->start();
}

} // namespace brivo::ui::kit
