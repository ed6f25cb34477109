#pragma once

// A list that holds up to N elements inside the object and only a longer
// one on the heap. Fields such as a box's four paddings or corners are
// almost always N long, so they cost no heap block; a stored list of another
// length is still kept as it was read.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

namespace brivo {

template <typename T, size_t N> class InlineList {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    InlineList() = default;
    InlineList(std::initializer_list<T> items) { assign(items.begin(), items.end()); }
    InlineList(const std::vector<T>& items) { assign(items.begin(), items.end()); }
    InlineList(const InlineList& other) { assign(other.begin(), other.end()); }
    InlineList& operator=(const InlineList& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    InlineList& operator=(std::initializer_list<T> items)
    {
        assign(items.begin(), items.end());
        return *this;
    }
    InlineList& operator=(const std::vector<T>& items)
    {
        assign(items.begin(), items.end());
        return *this;
    }

    template <typename It> void assign(It first, It last)
    {
        const size_t n = size_t(std::distance(first, last));
        if (n > N) {
            auto more = std::make_unique<T[]>(n);
            std::copy(first, last, more.get());
            more_ = std::move(more);
        } else {
            std::copy(first, last, items_);
            more_.reset();
        }
        size_ = n;
    }
    void clear()
    {
        more_.reset();
        size_ = 0;
    }
    void push_back(const T& item)
    {
        if (size_ < N) {
            items_[size_++] = item;
            return;
        }
        auto more = std::make_unique<T[]>(size_ + 1);
        std::copy(begin(), end(), more.get());
        more[size_] = item;
        more_ = std::move(more);
        ++size_;
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* begin() { return more_ ? more_.get() : items_; }
    T* end() { return begin() + size_; }
    const T* begin() const { return more_ ? more_.get() : items_; }
    const T* end() const { return begin() + size_; }
    T& operator[](size_t i) { return begin()[i]; }
    const T& operator[](size_t i) const { return begin()[i]; }

    operator std::vector<T>() const { return std::vector<T>(begin(), end()); }

    friend bool operator==(const InlineList& a, const InlineList& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const InlineList& a, const std::vector<T>& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    T items_[N] {};
    size_t size_ = 0;
    std::unique_ptr<T[]> more_;
};

} // namespace brivo
