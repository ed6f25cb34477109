#pragma once

// A list member that objects share until one of them sets another: one
// pointer (null when empty) to elements that never change. Defaults such as
// a box's four zero paddings are program-long constants that every object
// shares without counting, and a list set to the items of one of them shares
// it too, so most objects hold no list of their own.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace brivo {

template <typename T> class SharedList {
    static_assert(alignof(T) <= alignof(std::max_align_t));

public:
    using value_type = T;
    using iterator = const T*;
    using const_iterator = const T*;

    SharedList() = default;
    SharedList(std::initializer_list<T> items) { assign(items.begin(), items.end()); }
    SharedList(const std::vector<T>& items) { assign(items.begin(), items.end()); }
    SharedList(const SharedList& other)
        : block_(other.block_)
    {
        retain(block_);
    }
    SharedList(SharedList&& other) noexcept
        : block_(std::exchange(other.block_, nullptr))
    { }
    SharedList& operator=(const SharedList& other)
    {
        SharedList copy(other);
        std::swap(block_, copy.block_);
        return *this;
    }
    SharedList& operator=(SharedList&& other) noexcept
    {
        std::swap(block_, other.block_);
        return *this;
    }
    SharedList& operator=(std::initializer_list<T> items)
    {
        assign(items.begin(), items.end());
        return *this;
    }
    SharedList& operator=(const std::vector<T>& items)
    {
        assign(items.begin(), items.end());
        return *this;
    }
    ~SharedList() { release(block_); }

    // A list that lives as long as the program (keep it in a function-local
    // static and copy it). At most a few are made per element type.
    static SharedList constant(std::initializer_list<T> items)
    {
        SharedList list;
        list.block_ = makeBlock(items.begin(), items.end());
        list.block_->isConstant = true;
        for (std::atomic<Block*>& slot : constants()) {
            Block* none = nullptr;
            if (slot.compare_exchange_strong(none, list.block_))
                break;
        }
        return list;
    }

    template <typename It> void assign(It first, It last)
    {
        Block* block = nullptr;
        if (first != last) {
            block = findConstant(first, last);
            if (!block)
                block = makeBlock(first, last);
        }
        release(block_);
        block_ = block;
    }
    void clear()
    {
        release(block_);
        block_ = nullptr;
    }
    void push_back(const T& item)
    {
        std::vector<T> items(begin(), end());
        items.push_back(item);
        assign(items.begin(), items.end());
    }

    size_t size() const { return block_ ? block_->size : 0; }
    bool empty() const { return !block_; }
    const T* begin() const { return block_ ? block_->items() : nullptr; }
    const T* end() const { return block_ ? block_->items() + block_->size : nullptr; }
    const T& operator[](size_t i) const { return block_->items()[i]; }
    const T& front() const { return *begin(); }
    const T& back() const { return end()[-1]; }

    operator std::vector<T>() const { return std::vector<T>(begin(), end()); }

    // Whether both hold the very same elements (so, equal ones).
    bool sameAs(const SharedList& other) const { return block_ == other.block_; }
    // The constant this list shares, or null: a constant's elements never
    // change and it is never freed, so it names its value for good.
    const void* constantShared() const { return block_ && block_->isConstant ? block_ : nullptr; }

    friend bool operator==(const SharedList& a, const SharedList& b)
    {
        return a.block_ == b.block_ || std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const SharedList& a, const std::vector<T>& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    struct Block {
        std::atomic<uint32_t> count { 1 };
        bool isConstant = false;
        size_t size = 0;
        T* items() { return reinterpret_cast<T*>(reinterpret_cast<char*>(this) + itemsOffset()); }
    };
    static constexpr size_t itemsOffset()
    {
        return (sizeof(Block) + alignof(T) - 1) / alignof(T) * alignof(T);
    }

    template <typename It> static Block* makeBlock(It first, It last)
    {
        const size_t n = size_t(std::distance(first, last));
        Block* block = new (::operator new(itemsOffset() + n * sizeof(T))) Block;
        T* items = block->items();
        size_t made = 0;
        try {
            for (; first != last; ++first, ++made)
                new (items + made) T(*first);
        } catch (...) {
            destroy(block, made);
            throw;
        }
        block->size = n;
        return block;
    }
    static void destroy(Block* block, size_t made)
    {
        T* items = block->items();
        for (size_t i = 0; i < made; ++i)
            items[i].~T();
        block->~Block();
        ::operator delete(block);
    }
    static void retain(Block* block)
    {
        if (block && !block->isConstant)
            block->count.fetch_add(1, std::memory_order_relaxed);
    }
    static void release(Block* block)
    {
        if (block && !block->isConstant && block->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
            destroy(block, block->size);
    }

    static std::array<std::atomic<Block*>, 8>& constants()
    {
        static std::array<std::atomic<Block*>, 8> known {};
        return known;
    }
    // Items equal to a constant's, bit for bit (so -0 is not 0), share it.
    template <typename It> static Block* findConstant(It first, It last)
    {
        const size_t n = size_t(std::distance(first, last));
        for (std::atomic<Block*>& slot : constants()) {
            Block* block = slot.load(std::memory_order_acquire);
            if (!block)
                break;
            if (block->size != n)
                continue;
            const T* items = block->items();
            bool same = true;
            for (It it = first; same && it != last; ++it, ++items) {
                const T item = *it;
                if constexpr (std::is_trivially_copyable_v<T>)
                    same = std::memcmp(items, &item, sizeof(T)) == 0;
                else
                    same = *items == item;
            }
            if (same)
                return block;
        }
        return nullptr;
    }

    Block* block_ = nullptr;
};

} // namespace brivo
