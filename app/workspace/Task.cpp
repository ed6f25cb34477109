/*
 * Holds the parts of the coroutine support that need Qt or a shared table: logging of unobserved
 * steps, delays and the freeing of frames. A frame is registered when its promise hands out the
 * Task and unregistered by the promise's destructor, so the table tells which frames still exist.
 * A finished frame is destroyed later from the event loop; one that will never resume goes through
 * abandon, along with the frames waiting for it.
 */
#include "app/workspace/Task.h"

#include "engine/model/log.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <mutex>
#include <unordered_map>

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

namespace {
// The parameters are taken by value so that the coroutine's frame owns them after logFailure has
// returned.
Task<> logWhenFailed(Task<> step, std::string context)
{
    co_await step.settled();
    if (step.failed())
        log::error(context + " " + step.errorText());
}
} // namespace

void logFailure(Task<> step, std::string context)
{
    // The watcher ends with the step; nothing is left to observe it.
    Task<> watcher = logWhenFailed(std::move(step), std::move(context));
}

namespace detail {

namespace {
struct Frames {
    std::mutex mutex;
    std::unordered_map<void*, std::function<std::vector<void*>()>> waiting;
};
Frames& frames()
{
    // Never deleted, so a frame freed during static destruction at exit still finds the mutex and
    // the map.
    static Frames* all = new Frames;
    return *all;
}
} // namespace

void registerFrame(void* frame, std::function<std::vector<void*>()> takeWaiting)
{
    Frames& all = frames();
    std::lock_guard lock(all.mutex);
    all.waiting[frame] = std::move(takeWaiting);
}

void unregisterFrame(void* frame)
{
    Frames& all = frames();
    std::lock_guard lock(all.mutex);
    all.waiting.erase(frame);
}

void destroyLater(std::coroutine_handle<> handle)
{
    // Without an event loop the frame is left alone rather than freed too early.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [handle] { handle.destroy(); }, Qt::QueuedConnection);
}
} // namespace detail

namespace {
void abandonNow(void* first)
{
    // If A awaits B and B is abandoned, A is taken from B's waiting list and freed in a later
    // round.
    std::vector<void*> pending { first };
    while (!pending.empty()) {
        void* frame = pending.back();
        pending.pop_back();
        std::function<std::vector<void*>()> takeWaiting;
        {
            detail::Frames& all = detail::frames();
            std::lock_guard lock(all.mutex);
            auto it = all.waiting.find(frame);
            // Freed already, or not one of ours.
            if (it == all.waiting.end())
                continue;
            // Moved out under the lock but called after it: destroying a frame runs
            // unregisterFrame, which locks the same mutex and would deadlock.
            takeWaiting = std::move(it->second);
            all.waiting.erase(it);
        }
        // This must come before destroy(), since the callback reads the promise, which lives
        // inside the frame.
        std::vector<void*> waiting = takeWaiting();
        std::coroutine_handle<>::from_address(frame).destroy();
        pending.insert(pending.end(), waiting.begin(), waiting.end());
    }
}
} // namespace

void abandon(std::coroutine_handle<> frame)
{
    if (!frame)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    // With no application there is no other thread to hand over to, so the frame is freed right
    // here.
    if (!app || QThread::currentThread() == app->thread()) {
        abandonNow(frame.address());
        return;
    }
    // Only the address travels; if the frame has been freed before the event runs, abandonNow
    // finds no entry and skips it.
    QMetaObject::invokeMethod(
        app, [address = frame.address()] { abandonNow(address); }, Qt::QueuedConnection);
}

void Delay::await_suspend(std::coroutine_handle<> waiter) const
{
    QTimer::singleShot(ms, [waiter] { waiter.resume(); });
}

} // namespace brivo::workspace
