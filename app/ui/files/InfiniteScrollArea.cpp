/*
 * Decides when a scrolled list should load its first or next page, and leaves the loading to the
 * fetchFirst and fetchMore callbacks. Changes of counts, loading state, content height, scroll
 * position or size all lead to scheduleCheck(), which queues one check() for the next pass of the
 * event loop. The owner reports its progress through setCounts(), setLoading() and
 * setContentHeight(), and this keeps the cycle going.
 */
#include "app/ui/files/InfiniteScrollArea.h"

#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

namespace brivo::ui {

InfiniteScrollArea::InfiniteScrollArea(QWidget* parent)
    : kit::ScrollArea(parent)
{
    setObjectName(QStringLiteral("InfiniteScrollArea"));
    // The inner widget is sized by setContentHeight() instead of being stretched to the viewport.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_inner = new QWidget;
    m_inner->setObjectName(QStringLiteral("infinite-scroll-inner"));
    m_marker = new QWidget(m_inner);
    m_marker->setObjectName(QStringLiteral("infinite-scroll-end"));
    m_marker->setFixedHeight(1);
    setWidget(m_inner);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        Q_EMIT viewportMoved();
        scheduleCheck();
    });
}

void InfiniteScrollArea::setCounts(int count, int totalCount)
{
    if (count == m_count && totalCount == m_total)
        return;
    m_count = count;
    m_total = totalCount;
    scheduleCheck();
}

void InfiniteScrollArea::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    scheduleCheck();
}

// m_hasFirstKey tells "no key yet" from an empty key, so a first call with an empty key still
// fetches. Setting A and then B before the timer fires gives one fetchFirst call.
void InfiniteScrollArea::setFetchFirstKey(const QString& key)
{
    if (m_hasFirstKey && key == m_firstKey)
        return;
    m_hasFirstKey = true;
    m_firstKey = key;
    if (m_firstQueued)
        return;
    m_firstQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_firstQueued = false;
        if (fetchFirst)
            fetchFirst();
    });
}

void InfiniteScrollArea::setContentHeight(int height)
{
    const int width = viewport()->width();
    m_inner->resize(width, height + m_marker->height());
    m_marker->setGeometry(0, height, width, m_marker->height());
    scheduleCheck();
}

// With a 400 pixel viewport and content height 500, the marker's top is 500 at scroll 0, past the
// last row 399. At scroll 101 it is 399 and counts as in view.
bool InfiniteScrollArea::isEndInView() const
{
    if (!isVisible())
        return false;
    const QRect marker(m_marker->mapTo(viewport(), QPoint(0, 0)), m_marker->size());
    const QRect view = viewport()->rect();
    return marker.top() >= view.top() && marker.bottom() <= view.bottom();
}

void InfiniteScrollArea::resizeEvent(QResizeEvent* event)
{
    kit::ScrollArea::resizeEvent(event);
    Q_EMIT viewportMoved();
    scheduleCheck();
}

void InfiniteScrollArea::scheduleCheck()
{
    if (m_checkQueued)
        return;
    m_checkQueued = true;
    QTimer::singleShot(0, this, &InfiniteScrollArea::check);
}

void InfiniteScrollArea::check()
{
    // Cleared first, so that a change made inside fetchMore can queue another check.
    m_checkQueued = false;
    // The first page is on its way; asking now would load two.
    if (m_loading || m_firstQueued || m_count >= m_total || !fetchMore)
        return;
    if (isEndInView())
        fetchMore();
}

} // namespace brivo::ui
