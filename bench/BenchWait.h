#pragma once

// Waiting for asynchronous work in a benchmark: the event loop runs until it is done.

#include "app/workspace/Task.h"

#include <QCoreApplication>
#include <QTimer>
#include <functional>
#include <stdexcept>

namespace brivo::bench {

inline void waitUntil(const std::function<bool()>& done)
{
    // Wakes the loop now and then, so a condition without an event of its own is seen.
    QTimer wake;
    wake.start(20);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
}

template <class T> void wait(const workspace::Task<T>& task)
{
    waitUntil([&] { return task.isDone(); });
    if (task.failed())
        throw std::runtime_error(task.errorText());
}

} // namespace brivo::bench
