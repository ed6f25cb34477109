#pragma once

// A bounded stack of history entries; pushing past the capacity drops the oldest.

#include <cstddef>
#include <deque>

namespace brivo {

inline constexpr size_t HISTORY_SIZE = 1000;

template <typename T> class HistoryStack {
public:
    explicit HistoryStack(size_t maxSize)
        : maxSize(maxSize)
    { }

    const size_t maxSize;

    void clear() { stack_.clear(); }
    void push(T entry)
    {
        stack_.push_back(std::move(entry));
        while (stack_.size() > maxSize)
            stack_.pop_front();
    }
    // A default T (null) when empty.
    T pop()
    {
        if (stack_.empty())
            return T();
        T entry = std::move(stack_.back());
        stack_.pop_back();
        return entry;
    }
    // The i-th entry from the top, or a default T.
    T get(size_t i = 0) const { return i < stack_.size() ? stack_[stack_.size() - 1 - i] : T(); }
    size_t size() const { return stack_.size(); }
    bool isEmpty() const { return stack_.empty(); }

private:
    std::deque<T> stack_; // oldest first
};

} // namespace brivo
