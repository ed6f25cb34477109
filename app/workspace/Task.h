#pragma once

// Asynchronous steps of the workspace as coroutines: a Task starts at once,
// runs until its first host answer is awaited and resumes on the GUI thread
// when the answer arrives. Callers that are not coroutines poll isDone() or
// attach onDone(). Copies share one state; dropping every copy lets the work
// go on unobserved ("not awaited").

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace brivo::workspace {

// A failed host call or workspace step; what() is the text shown or logged.
class WorkspaceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text of the exception held in `error`.
std::string errorText(const std::exception_ptr& error);

template <class T> class Task;

namespace detail {

template <class T> using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T> struct TaskState {
    std::optional<Stored<T>> value;
    std::exception_ptr error;
    bool done = false;
    std::vector<std::function<void()>> continuations;
    // The coroutines among the continuations, so that they can be let go
    // when this task can never finish.
    std::vector<void*> waitingFrames;

    void finish()
    {
        done = true;
        waitingFrames.clear();
        auto pending = std::move(continuations);
        continuations.clear();
        for (auto& next : pending)
            next();
    }
};

// Frees a finished coroutine's frame from the event loop. Freeing it inside
// its own final step is not safe when the coroutine finished without ever
// suspending: GCC 12 still touches the frame after that step.
void destroyLater(std::coroutine_handle<> handle);

// Every coroutine frame not yet freed, with a way to take the frames that
// wait for it.
void registerFrame(void* frame, std::function<std::vector<void*>()> takeWaiting);
void unregisterFrame(void* frame);

} // namespace detail

// Frees a suspended coroutine that will never be resumed (its host call is
// never answered: the host was torn down), and every coroutine waiting for it,
// without running any more of them. From any thread; the freeing happens on
// the application's thread.
void abandon(std::coroutine_handle<> frame);

namespace detail {

// The body and its locals are gone; waiters resume, then the frame is freed.
struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P> void await_suspend(std::coroutine_handle<P> handle) noexcept
    {
        auto state = handle.promise().state;
        destroyLater(handle);
        state->finish();
    }
    void await_resume() noexcept { }
};

template <class T> struct PromiseBase {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
    void* frame = nullptr;

    PromiseBase() = default;
    PromiseBase(const PromiseBase&) = delete;
    PromiseBase& operator=(const PromiseBase&) = delete;
    ~PromiseBase()
    {
        if (frame)
            unregisterFrame(frame);
        // Freed unfinished (its host call was dropped): nothing waiting on it can run any
        // more, and a callback holding a copy of this task would keep the state for good.
        if (!state->done) {
            const auto dropped = std::exchange(state->continuations, {});
        }
    }
    void track(void* address)
    {
        frame = address;
        registerFrame(address, [this] { return std::exchange(state->waitingFrames, {}); });
    }

    std::suspend_never initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() { state->error = std::current_exception(); }
};

template <class T> struct Promise : PromiseBase<T> {
    Task<T> get_return_object();
    template <class U> void return_value(U&& value) { this->state->value.emplace(std::forward<U>(value)); }
};

template <> struct Promise<void> : PromiseBase<void> {
    Task<void> get_return_object();
    void return_void() { this->state->value.emplace(); }
};

} // namespace detail

template <class T = void> class Task {
public:
    using promise_type = detail::Promise<T>;

    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskState<T>> state)
        : m_state(std::move(state))
    { }

    // An already finished task.
    template <class U = T>
    requires(!std::is_void_v<U>) static Task resolved(U value)
    {
        auto state = std::make_shared<detail::TaskState<T>>();
        state->value.emplace(std::move(value));
        state->done = true;
        return Task(state);
    }

    // An already finished task without a value.
    template <class U = T>
    requires std::is_void_v<U>
    static Task finished()
    {
        auto state = std::make_shared<detail::TaskState<T>>();
        state->value.emplace();
        state->done = true;
        return Task(state);
    }

    bool isValid() const { return bool(m_state); }
    bool isDone() const { return m_state && m_state->done; }
    bool failed() const { return isDone() && m_state->error; }
    std::exception_ptr error() const { return m_state ? m_state->error : nullptr; }
    std::string errorText() const { return workspace::errorText(error()); }

    // The result of a finished task; rethrows its failure.
    const detail::Stored<T>& result() const
    {
        if (!isDone())
            throw std::logic_error("task has not finished");
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        return *m_state->value;
    }

    // Awaits the end without rethrowing a failure: check failed() after it.
    struct Settled {
        std::shared_ptr<detail::TaskState<T>> state;
        bool await_ready() const noexcept { return !state || state->done; }
        void await_suspend(std::coroutine_handle<> waiter) const
        {
            state->continuations.push_back([waiter] { waiter.resume(); });
            state->waitingFrames.push_back(waiter.address());
        }
        void await_resume() const noexcept { }
    };
    Settled settled() const { return { m_state }; }

    // Runs `next` once the task has finished (at once when it has).
    void onDone(std::function<void()> next) const
    {
        if (!m_state)
            return;
        if (m_state->done)
            next();
        else
            m_state->continuations.push_back(std::move(next));
    }

    bool await_ready() const noexcept { return !m_state || m_state->done; }
    void await_suspend(std::coroutine_handle<> waiter) const
    {
        m_state->continuations.push_back([waiter] { waiter.resume(); });
        m_state->waitingFrames.push_back(waiter.address());
    }
    T await_resume() const
    {
        if (!m_state)
            throw std::logic_error("awaiting an empty task");
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*m_state->value);
    }

private:
    std::shared_ptr<detail::TaskState<T>> m_state;
};

namespace detail {
template <class T> Task<T> Promise<T>::get_return_object()
{
    this->track(std::coroutine_handle<Promise<T>>::from_promise(*this).address());
    return Task<T>(this->state);
}
inline Task<void> Promise<void>::get_return_object()
{
    this->track(std::coroutine_handle<Promise<void>>::from_promise(*this).address());
    return Task<void>(this->state);
}
} // namespace detail

// Lets a step run on unobserved; if it fails, its error is logged after `context`.
void logFailure(Task<> step, std::string context);

// Resumes after `ms` milliseconds of the event loop (0: after the events already queued).
struct Delay {
    int ms = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) const;
    void await_resume() const noexcept { }
};

} // namespace brivo::workspace
