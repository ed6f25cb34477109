#include "engine/model/ObjectPool.h"

#include "engine/model/AddressSanitizer.h"
#include "engine/model/HugePages.h"
#include "engine/model/ObjectPoolScope.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <thread>
#include <utility>
#include <vector>

#ifdef BRIVO_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace brivo {

namespace {

constexpr size_t granule = 16;
#ifdef BRIVO_ADDRESS_SANITIZER
// A poisoned granule behind every block catches writes past its end.
constexpr size_t redZone = granule;
void poison(void* at, size_t bytes)
{
    ASAN_POISON_MEMORY_REGION(at, bytes);
}
void unpoison(void* at, size_t bytes)
{
    ASAN_UNPOISON_MEMORY_REGION(at, bytes);
}
#else
constexpr size_t redZone = 0;
void poison(void*, size_t) { }
void unpoison(void*, size_t) { }
#endif

// Held for a few instructions only (an mmap at most): waiting threads yield
// instead of sleeping, and taking it free costs one atomic exchange.
class SpinLock {
public:
    void lock() noexcept
    {
        while (locked_.exchange(true, std::memory_order_acquire))
            while (locked_.load(std::memory_order_relaxed))
                std::this_thread::yield();
    }
    void unlock() noexcept { locked_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> locked_ { false };
};
// Reserved, not committed: pages are only backed once touched.
constexpr size_t regionSize = size_t(64) << 20;

struct FreeBlock {
    FreeBlock* next;
};

// Fresh pages are made ready a little ahead of the blocks handed out, on a
// thread of their own: zeroing them is the kernel's work, and on the reading
// thread it was about a third of building a big drawing. Only the page
// tables change: the blocks' bytes are never touched, so a block handed out
// before its pages are ready is as safe as any.
class Prefaulter {
public:
    // Requested per chunk, so that at most two chunks are resident unused.
    static constexpr size_t chunk = size_t(4) << 20;

    static Prefaulter& instance()
    {
        // Never destroyed: its thread waits for work until the process ends.
        static Prefaulter* prefaulter = new Prefaulter;
        return *prefaulter;
    }

    bool works() const { return works_.load(std::memory_order_relaxed); }

    void request(const void* owner, char* from, size_t bytes)
    {
        {
            std::lock_guard lock(mutex_);
            if (!started_) {
                started_ = true;
                std::thread([this] { run(); }).detach();
            }
            queue_.push_back({ owner, from, bytes });
        }
        wake_.notify_one();
    }

    // Returns once no range of owner is waiting or being made ready, so that
    // its regions can be unmapped.
    void forget(const void* owner)
    {
        std::unique_lock lock(mutex_);
        std::erase_if(queue_, [owner](const Request& r) { return r.owner == owner; });
        idle_.wait(lock, [&] { return busyWith_ != owner; });
    }

private:
    struct Request {
        const void* owner;
        char* from;
        size_t bytes;
    };

    void run()
    {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [&] { return !queue_.empty(); });
            const Request request = queue_.front();
            queue_.pop_front();
            busyWith_ = request.owner;
            lock.unlock();
            populate(request.from, request.bytes);
            lock.lock();
            busyWith_ = nullptr;
            idle_.notify_all();
        }
    }

    void populate(char* from, size_t bytes)
    {
#ifdef MADV_POPULATE_WRITE
        // A kernel without it says so once; blocks are then faulted in as they are used.
        if (madvise(from, bytes, MADV_POPULATE_WRITE) != 0 && errno == EINVAL)
            works_.store(false, std::memory_order_relaxed);
#else
        (void)from;
        (void)bytes;
        works_.store(false, std::memory_order_relaxed);
#endif
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Request> queue_;
    const void* busyWith_ = nullptr;
    bool started_ = false;
    std::atomic<bool> works_ { true };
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
        void* block = take(sizeClass);
        unpoison(block, size);
        return block;
    }

    void deallocate(void* block, size_t size)
    {
        const size_t sizeClass = std::max<size_t>(1, (size + granule - 1) / granule);
        poison(block, sizeClass * granule);
        std::lock_guard lock(lock_);
        inUse_ -= sizeClass * granule;
        auto* freed = static_cast<FreeBlock*>(block);
        setNext(freed, nullptr);
        FreeList& list = free_[sizeClass];
        if (list.tail)
            setNext(list.tail, freed);
        else
            list.head = freed;
        list.tail = freed;
    }

    size_t inUse()
    {
        std::lock_guard lock(lock_);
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
        Prefaulter::instance().forget(this);
        for (char* region : regions_) {
#ifdef BRIVO_ADDRESS_SANITIZER
            __lsan_unregister_root_region(region, regionSize);
            unpoison(region, regionSize);
#endif
            munmap(region, regionSize);
        }
        regions_.clear();
        free_ = {};
        cursor_ = end_ = ready_ = nullptr;
    }

private:
    void* take(size_t sizeClass)
    {
        std::lock_guard lock(lock_);
        inUse_ += sizeClass * granule;
        FreeList& list = free_[sizeClass];
        if (FreeBlock* block = list.head) {
            list.head = next(block);
            if (!list.head)
                list.tail = nullptr;
            return block;
        }
        const size_t bytes = sizeClass * granule + redZone;
        if (size_t(end_ - cursor_) < bytes)
            newRegion();
        void* block = cursor_;
        cursor_ += bytes;
        prefaultAhead();
        return block;
    }

    // The link of a free block lives in its (poisoned) first bytes.
    static FreeBlock* next(FreeBlock* block)
    {
        unpoison(block, sizeof(FreeBlock));
        FreeBlock* after = block->next;
        poison(block, sizeof(FreeBlock));
        return after;
    }
    static void setNext(FreeBlock* block, FreeBlock* after)
    {
        unpoison(block, sizeof(FreeBlock));
        block->next = after;
        poison(block, sizeof(FreeBlock));
    }

    // Keeps between one and two chunks past the cursor asked for.
    void prefaultAhead()
    {
        Prefaulter& prefaulter = Prefaulter::instance();
        while (ready_ < end_ && ready_ - cursor_ < ptrdiff_t(Prefaulter::chunk) && prefaulter.works()) {
            const size_t bytes = std::min(Prefaulter::chunk, size_t(end_ - ready_));
            prefaulter.request(this, ready_, bytes);
            ready_ += bytes;
        }
    }

    // A region aligned to a huge page, so that all of it can be backed by them.
    void newRegion()
    {
        char* aligned = mapHugePageRegion(regionSize, MAP_NORESERVE);
        if (!aligned)
            throw std::bad_alloc();
#ifdef BRIVO_ADDRESS_SANITIZER
        // Blocks not yet handed out are poisoned; the leak checker looks for
        // pointers to heap blocks in the pooled objects too.
        poison(aligned, regionSize);
        __lsan_register_root_region(aligned, regionSize);
#endif
        regions_.push_back(aligned);
        cursor_ = ready_ = aligned;
        end_ = aligned + regionSize;
    }

    SpinLock lock_;
    std::array<FreeList, ObjectPool::largestBlock / granule + 1> free_ {};
    char* cursor_ = nullptr;
    char* end_ = nullptr;
    // Where the ranges asked of the prefaulter end.
    char* ready_ = nullptr;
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
    return size <= ObjectPool::largestBlock && alignment <= granule;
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

bool ObjectPool::threadScoped()
{
    return threadPool != nullptr;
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
