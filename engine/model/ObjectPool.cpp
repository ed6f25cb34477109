#include "engine/model/ObjectPool.h"

#include "engine/model/ObjectPoolScope.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define BRIVO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRIVO_ADDRESS_SANITIZER 1
#endif
#endif

namespace brivo {

namespace {

constexpr size_t granule = 16;
constexpr size_t hugePage = size_t(2) << 20;
// Reserved, not committed: pages are only backed once touched.
constexpr size_t regionSize = size_t(64) << 20;

struct FreeBlock {
    FreeBlock* next;
};

// First freed, first reused: a document freed in reading order gives the
// next one its blocks in that order, so reading and writing it walk memory
// forwards. Reused last-freed first, a save ran a third slower.
struct FreeList {
    FreeBlock* head = nullptr;
    FreeBlock* tail = nullptr;
};

class Pool {
public:
    void* allocate(size_t size)
    {
        const size_t sizeClass = std::max<size_t>(1, (size + granule - 1) / granule);
        std::lock_guard lock(mutex_);
        inUse_ += sizeClass * granule;
        FreeList& list = free_[sizeClass];
        if (FreeBlock* block = list.head) {
            list.head = block->next;
            if (!list.head)
                list.tail = nullptr;
            return block;
        }
        const size_t bytes = sizeClass * granule;
        if (size_t(end_ - cursor_) < bytes)
            newRegion();
        void* block = cursor_;
        cursor_ += bytes;
        return block;
    }

    void deallocate(void* block, size_t size)
    {
        const size_t sizeClass = std::max<size_t>(1, (size + granule - 1) / granule);
        std::lock_guard lock(mutex_);
        inUse_ -= sizeClass * granule;
        auto* freed = static_cast<FreeBlock*>(block);
        freed->next = nullptr;
        FreeList& list = free_[sizeClass];
        (list.tail ? list.tail->next : list.head) = freed;
        list.tail = freed;
    }

    size_t inUse()
    {
        std::lock_guard lock(mutex_);
        return inUse_;
    }

    bool owns(const void* block) const
    {
        const auto* at = static_cast<const char*>(block);
        for (char* region : regions_)
            if (at >= region && at < region + regionSize)
                return true;
        return false;
    }

    // Unmaps every region; only for a pool none of whose blocks is in use.
    void release()
    {
        for (char* region : regions_)
            munmap(region, regionSize);
        regions_.clear();
        free_ = {};
        cursor_ = end_ = nullptr;
    }

private:
    // A region aligned to a huge page, so that all of it can be backed by them.
    void newRegion()
    {
        void* mapped = mmap(nullptr, regionSize + hugePage, PROT_READ | PROT_WRITE,
            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        auto* start = static_cast<char*>(mapped);
        auto* aligned
            = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + hugePage - 1) & ~(hugePage - 1));
        if (aligned > start)
            munmap(start, size_t(aligned - start));
        if (char* tail = aligned + regionSize; tail < start + regionSize + hugePage)
            munmap(tail, size_t(start + regionSize + hugePage - tail));
        madvise(aligned, regionSize, MADV_HUGEPAGE);
        regions_.push_back(aligned);
        cursor_ = aligned;
        end_ = aligned + regionSize;
    }

    std::mutex mutex_;
    std::array<FreeList, ObjectPool::largestBlock / granule + 1> free_ {};
    char* cursor_ = nullptr;
    char* end_ = nullptr;
    size_t inUse_ = 0;
    std::vector<char*> regions_;
};

// Never destroyed: objects may be freed by other static destructors at exit.
Pool& pool()
{
    static Pool* instance = new Pool;
    return *instance;
}

// The pool of the thread's ObjectPoolThreadScope, if any.
thread_local Pool* threadPool = nullptr;

bool pooled(size_t size, size_t alignment)
{
    return ObjectPool::active() && size <= ObjectPool::largestBlock && alignment <= granule;
}

} // namespace

void* ObjectPool::allocate(size_t size, size_t alignment)
{
    if (pooled(size, alignment))
        return (threadPool ? *threadPool : pool()).allocate(size);
    return ::operator new(size, std::align_val_t(alignment));
}

void ObjectPool::deallocate(void* block, size_t size, size_t alignment) noexcept
{
    if (pooled(size, alignment))
        (threadPool && threadPool->owns(block) ? *threadPool : pool()).deallocate(block, size);
    else
        ::operator delete(block, std::align_val_t(alignment));
}

bool ObjectPool::active()
{
#ifdef BRIVO_ADDRESS_SANITIZER
    return false;
#else
    return true;
#endif
}

size_t ObjectPool::bytesInUse()
{
    return pool().inUse();
}

ObjectPoolThreadScope::ObjectPoolThreadScope()
{
    if (!threadPool)
        m_pool = threadPool = new Pool;
}

ObjectPoolThreadScope::~ObjectPoolThreadScope()
{
    if (!m_pool)
        return;
    Pool* own = std::exchange(threadPool, nullptr);
    // A block still out (kept by a cache, say) keeps the whole pool mapped.
    if (own->inUse() == 0) {
        own->release();
        delete own;
    }
}

} // namespace brivo
