#pragma once

// A list that holds up to N elements inside the object and only a longer
// one on the heap. Fields such as a box's four paddings or corners are
// almost always N long, so they cost no heap block; a stored list of another
// length is still kept as it was read.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <vector>

namespace brivo {

template <typename T, size_t N> class InlineList {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= alignof(size_t));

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
    ~InlineList() { freeMore(); }

    template <typename It> void assign(It first, It last)
    {
        const size_t n = size_t(std::distance(first, last));
        if (n > N) {
            More* more = makeMore(n);
            std::copy(first, last, more->items());
            freeMore();
            word_ = reinterpret_cast<uintptr_t>(more);
        } else {
            std::copy(first, last, items_);
            freeMore();
            word_ = n;
        }
    }
    void clear()
    {
        freeMore();
        word_ = 0;
    }
    void push_back(const T& item)
    {
        const size_t n = size();
        if (n < N) {
            items_[n] = item;
            word_ = n + 1;
            return;
        }
        More* more = makeMore(n + 1);
        std::copy(begin(), end(), more->items());
        more->items()[n] = item;
        freeMore();
        word_ = reinterpret_cast<uintptr_t>(more);
    }

    size_t size() const { return isInline() ? size_t(word_) : more()->size; }
    bool empty() const { return size() == 0; }
    T* begin() { return isInline() ? items_ : more()->items(); }
    T* end() { return begin() + size(); }
    const T* begin() const { return isInline() ? items_ : more()->items(); }
    const T* end() const { return begin() + size(); }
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
    // A list of another length: its size, then its elements.
    struct More {
        size_t size;
        T* items() { return reinterpret_cast<T*>(this + 1); }
    };
    static More* makeMore(size_t n)
    {
        More* more = static_cast<More*>(::operator new(sizeof(More) + n * sizeof(T)));
        more->size = n;
        return more;
    }
    void freeMore()
    {
        if (!isInline())
            ::operator delete(more());
    }
    // A word of at most N is the size of the elements inside; any other
    // is the list on the heap.
    bool isInline() const { return word_ <= N; }
    More* more() const { return reinterpret_cast<More*>(word_); }

    T items_[N] {};
    uintptr_t word_ = 0;
};

} // namespace brivo
