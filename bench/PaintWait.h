#pragma once

// Waiting for a shown widget's next frame in a benchmark: what a person waits for ends
// when the window has painted.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace brivo::bench {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Runs the event loop until the widget has painted once more. With `orIdle` it also ends
// when nothing is left to do, for a step that may change no pixel and so paint nothing.
inline void waitForPaint(const PaintCounter& counter, bool orIdle = false)
{
    const int before = counter.paints;
    if (!orIdle) {
        while (counter.paints == before)
            QCoreApplication::processEvents();
        return;
    }
    QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance();
    while (counter.paints == before && events->processEvents(QEventLoop::AllEvents)) { }
}

} // namespace brivo::bench
