#pragma once

// One event channel carrying one value per emission.
//
// Listeners have identity: addListener returns a handle whose dispose()
// removes the first occurrence of that listener. Adding the same Listener
// (same shared pointer) twice and disposing both handles removes both
// occurrences, one per dispose. Handles stay safe after the emitter is gone.
//
// A listener removed during an emission is still called by that emission
// (the emission walks a snapshot of the list).

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace brivo {

template <typename T> class EventEmitter {
    // Declared ahead: Handle names it, and clang looks it up before the class is complete.
    struct State;

public:
    using Function = std::function<void(const T&)>;
    using Listener = std::shared_ptr<const Function>;

    class Handle {
    public:
        Handle() = default;
        void dispose()
        {
            if (auto state = state_.lock())
                state->remove(listener_);
        }

    private:
        friend class EventEmitter;
        Handle(std::weak_ptr<State> state, Listener listener)
            : state_(std::move(state))
            , listener_(std::move(listener))
        { }
        std::weak_ptr<State> state_;
        Listener listener_;
    };

    EventEmitter() = default;
    EventEmitter(const EventEmitter&) = delete;
    EventEmitter& operator=(const EventEmitter&) = delete;

    static Listener makeListener(Function fn) { return std::make_shared<const Function>(std::move(fn)); }

    Handle addListener(Listener listener)
    {
        state_->listeners.push_back(listener);
        return Handle(state_, std::move(listener));
    }
    Handle addListener(Function fn) { return addListener(makeListener(std::move(fn))); }

    void addOnceListener(Function fn) { state_->listenersOncer.push_back(makeListener(std::move(fn))); }

    void removeListener(const Listener& listener) { state_->remove(listener); }

    bool hasListeners() const { return !state_->listeners.empty() || !state_->listenersOncer.empty(); }

    void emit(const T& value) { State::emit(state_, value); }

    // Re-emits every value on `target`; nothing once the target is gone.
    Handle pipe(EventEmitter& target)
    {
        std::weak_ptr<State> weakTarget = target.state_;
        return addListener([weakTarget](const T& value) {
            if (auto state = weakTarget.lock())
                State::emit(state, value);
        });
    }

private:
    struct State {
        std::vector<Listener> listeners;
        std::vector<Listener> listenersOncer;

        void remove(const Listener& listener)
        {
            auto it = std::find(listeners.begin(), listeners.end(), listener);
            if (it != listeners.end())
                listeners.erase(it);
        }

        // Holds the state alive while listeners run, since one may destroy the emitter.
        static void emit(std::shared_ptr<State> state, const T& value)
        {
            const std::vector<Listener> current = state->listeners;
            for (const Listener& listener : current)
                (*listener)(value);
            if (!state->listenersOncer.empty()) {
                std::vector<Listener> once;
                once.swap(state->listenersOncer);
                for (const Listener& listener : once)
                    (*listener)(value);
            }
        }
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace brivo
