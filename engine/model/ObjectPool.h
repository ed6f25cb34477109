#pragma once

// Memory for the objects of a document. A big drawing is tens of megabytes of
// small objects; from a fresh heap every 4 KiB of them is a page fault, and on
// the first open those faults cost more than the reading. The pool takes its
// memory in regions the kernel may back with huge pages, has the pages just
// ahead of its blocks made ready on a thread of its own, and keeps freed
// blocks for the next objects of their size.

#include <cstddef>
#include <memory>

namespace brivo {

// Thread-safe: any thread may take blocks and free them, also blocks another
// thread took (documents are read on worker threads too). One short lock
// guards the lists; the engine's own thread never waits on it for long.
class ObjectPool {
public:
    // Blocks over largestBlock come from the ordinary heap. Under the address
    // sanitizer free blocks and the space behind each block are poisoned, so
    // a use after free or past the end is reported as it is for the heap.
    static void* allocate(size_t size, size_t alignment);
    static void deallocate(void* block, size_t size, size_t alignment) noexcept;

    // Whether blocks taken on this thread come from an ObjectPoolThreadScope's pool.
    static bool threadScoped();

    // Bytes of pooled blocks handed out and not yet returned.
    static size_t bytesInUse();

    static constexpr size_t largestBlock = 2048;
};

template <typename T> struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <typename U> PoolAllocator(const PoolAllocator<U>&) { }
    T* allocate(size_t n) { return static_cast<T*>(ObjectPool::allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, size_t n) noexcept { ObjectPool::deallocate(p, n * sizeof(T), alignof(T)); }
    template <typename U> bool operator==(const PoolAllocator<U>&) const { return true; }
};

// A new object of type T, with its count, in pooled memory.
template <typename T> std::shared_ptr<T> makePooled()
{
    return std::allocate_shared<T>(PoolAllocator<T>());
}

} // namespace brivo
