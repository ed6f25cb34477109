#include "app/workspace/Task.h"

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

void Delay::await_suspend(std::coroutine_handle<> waiter) const
{
    QTimer::singleShot(ms, [waiter] { waiter.resume(); });
}

} // namespace brivo::workspace
