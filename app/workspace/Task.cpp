#include "app/workspace/Task.h"

#include <QCoreApplication>
#include <QTimer>

namespace brivo::workspace {

std::string errorText(const std::exception_ptr& error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

namespace detail {
void destroyLater(std::coroutine_handle<> handle)
{
    // Without an event loop the frame is left alone rather than freed too early.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [handle] { handle.destroy(); }, Qt::QueuedConnection);
}
} // namespace detail

void Delay::await_suspend(std::coroutine_handle<> waiter) const
{
    QTimer::singleShot(ms, [waiter] { waiter.resume(); });
}

} // namespace brivo::workspace
