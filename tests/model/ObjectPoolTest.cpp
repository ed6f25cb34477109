// The pool that holds a document's objects: blocks must be distinct, aligned
// and reused, counted while in use, and safe to take and free from several
// threads at once.

#include "engine/model/ObjectPool.h"

#include "engine/model/AddressSanitizer.h"
#include "engine/model/Instantiator.h"
#include "engine/model/ObjectPoolScope.h"
#include "engine/model/shapes/Rectangle.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#ifdef BRIVO_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace brivo {
namespace {

// Keeps the size and alignment of each request, because deallocate has to be given the same values
// again.
struct Block {
    void* at;
    size_t size;
    size_t alignment;
};

TEST(ObjectPoolTest, BlocksAreAlignedDistinctAndCountedWhileInUse)
{
    // The count is compared with this reading and not with zero, as blocks may already be in use
    // when the test starts.
    const size_t before = ObjectPool::bytesInUse();
    std::vector<Block> blocks;
    // Pooled sizes, the largest pooled one, heap ones past it, and a wide alignment.
    for (size_t size : { size_t(1), size_t(8), size_t(16), size_t(17), size_t(552), size_t(1000),
             ObjectPool::largestBlock, ObjectPool::largestBlock + 1, size_t(1) << 20 })
        for (size_t alignment : { size_t(8), size_t(16), size_t(64) })
            for (int i = 0; i < 3; ++i)
                blocks.push_back({ ObjectPool::allocate(size, alignment), size, alignment });
    // Nine sizes, three alignments and three rounds make 81 blocks. That is below 256, so each
    // block gets a fill byte of its own and an overlap would show up in the second loop.
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        ASSERT_NE(b.at, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.at) % b.alignment, 0u) << b.size << " " << b.alignment;
        std::memset(b.at, int(i), b.size);
    }
    // Every block still holds what was written into it: none overlaps another.
    for (size_t i = 0; i < blocks.size(); ++i) {
        const auto* bytes = static_cast<const unsigned char*>(blocks[i].at);
        EXPECT_TRUE(
            std::all_of(bytes, bytes + blocks[i].size, [&](unsigned char c) { return c == (i & 0xff); }))
            << "block " << i;
    }
    EXPECT_GT(ObjectPool::bytesInUse(), before);
    for (const Block& b : blocks)
        ObjectPool::deallocate(b.at, b.size, b.alignment);
    EXPECT_EQ(ObjectPool::bytesInUse(), before);
}

// Takes the second field of statm, the resident page count, and converts it at 4 KB a page. The
// result is 0 when the file cannot be opened or parsed.
long residentKb()
{
    FILE* statm = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (statm) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * 4;
}

TEST(ObjectPoolTest, AThreadScopeGivesItsMemoryBackAndLeavesTheSharedPoolAlone)
{
#ifdef BRIVO_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's shadow of the freed regions stays resident";
#endif
    // A block of the shared pool, freed inside a scope, goes back to the shared pool.
    void* shared = ObjectPool::allocate(64, 16);
    // Taken after the shared block was allocated, so it includes that block's 64 bytes; the check
    // after the join therefore expects 64 less.
    const size_t before = ObjectPool::bytesInUse();
    long peakKb = 0;
    const long startKb = residentKb();
    std::thread worker([&] {
        // Declared first so that it is destroyed last, after every block has been freed. From here
        // on this thread's small allocations come from the scope's own regions.
        ObjectPoolThreadScope scope;
        std::vector<void*> blocks;
        // About 160 MB of small objects, touched.
        for (int i = 0; i < 2'000'000; ++i) {
            blocks.push_back(ObjectPool::allocate(80, 16));
            // Writing to the blocks makes their pages resident; untouched memory would not show in
            // the peak.
            std::memset(blocks.back(), 1, 80);
        }
        EXPECT_EQ(ObjectPool::bytesInUse(), before) << "the shared pool gave none of them";
        // Measured while all two million blocks are still held.
        peakKb = residentKb();
        for (void* block : blocks)
            ObjectPool::deallocate(block, 80, 16);
        ObjectPool::deallocate(shared, 64, 16);
    });
    // The join ensures that the scope has ended before memory is measured again.
    worker.join();
    EXPECT_EQ(ObjectPool::bytesInUse(), before - 64);
    // The limits leave wide margins: 80 bytes times two million is about 160 MB, of which at least
    // 100 MB must show at the peak and less than 20 MB may remain.
    EXPECT_GT(peakKb - startKb, 100 * 1024);
    EXPECT_LT(residentKb() - startKb, 20 * 1024) << "the scope's regions are unmapped";
}

TEST(ObjectPoolTest, FreedBlocksComeBackInTheOrderTheyWereFreed)
{
    // A size no other test takes, so that its list starts empty.
    const size_t size = 1900;
    std::vector<void*> blocks;
    for (int i = 0; i < 5; ++i)
        blocks.push_back(ObjectPool::allocate(size, 16));
    for (void* block : blocks)
        ObjectPool::deallocate(block, size, 16);
    // A slightly smaller request of the same class takes the same blocks.
    std::vector<void*> again;
    for (int i = 0; i < 5; ++i)
        again.push_back(ObjectPool::allocate(size - 10, 16));
    // Comparing the whole vectors checks the order too: the block freed first is handed out first.
    EXPECT_EQ(again, blocks);
    // Freed with the size of the second request, 1890, and not with the 1900 of the first.
    for (void* block : again)
        ObjectPool::deallocate(block, size - 10, 16);
}

TEST(ObjectPoolTest, TheSanitizerSeesFreeBlocksAndTheBytesPastEachEnd)
{
#ifndef BRIVO_ADDRESS_SANITIZER
    GTEST_SKIP() << "only the address sanitizer build poisons";
#else
    const size_t size = 40;
    auto* first = static_cast<char*>(ObjectPool::allocate(size, 16));
    auto* second = static_cast<char*>(ObjectPool::allocate(size, 16));
    for (char* block : { first, second }) {
        EXPECT_EQ(__asan_region_is_poisoned(block, size), nullptr);
        // The poison starts right after the 40 requested bytes, so even an overrun by one byte is
        // noticed.
        EXPECT_TRUE(__asan_address_is_poisoned(block + size));
    }
    ObjectPool::deallocate(first, size, 16);
    // The call returns the first poisoned address in the region, so getting the block's start back
    // means that poison begins at byte 0; null means that none was found.
    EXPECT_EQ(__asan_region_is_poisoned(first, size), first);
    EXPECT_TRUE(__asan_address_is_poisoned(first + size - 1));
    EXPECT_EQ(__asan_region_is_poisoned(second, size), nullptr) << "its neighbour is still in use";
    // The write runs in a child process, so the crash leaves this process and its pool untouched.
    EXPECT_DEATH(first[3] = 1, "use-after-poison");
    // A block taken again is usable as a whole.
    auto* again = static_cast<char*>(ObjectPool::allocate(size, 16));
    EXPECT_EQ(__asan_region_is_poisoned(again, size), nullptr);
    ObjectPool::deallocate(again, size, 16);
    ObjectPool::deallocate(second, size, 16);
#endif
}

TEST(ObjectPoolTest, ThreadsTakeAndFreeBlocksAtOnce)
{
    const size_t before = ObjectPool::bytesInUse();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            std::vector<std::pair<unsigned char*, size_t>> held;
            for (int i = 0; i < 20000; ++i) {
                // Sizes run from 16 to 715 and differ between threads at the same step: step 1
                // asks for 53 bytes in thread 0 and 64 in thread 1.
                const size_t size = 16 + size_t((i * 37 + t * 11) % 700);
                auto* block = static_cast<unsigned char*>(ObjectPool::allocate(size, 16));
                // The fill is the thread's number, so a block given to two threads at once would
                // show a foreign byte when it is checked before being freed.
                std::memset(block, t, size);
                held.emplace_back(block, size);
                // Every third step frees the block in the middle of the list, so frees mix with
                // allocations and do not follow their order. Of 20000 blocks 6666 go this way, and
                // 13334 are left for the final loop.
                if (i % 3 == 2) {
                    // The binding copies the pair, so it stays valid after the erase.
                    auto [old, oldSize] = held[held.size() / 2];
                    held.erase(held.begin() + long(held.size() / 2));
                    for (size_t k = 0; k < oldSize; ++k)
                        ASSERT_EQ(old[k], t);
                    ObjectPool::deallocate(old, oldSize, 16);
                }
            }
            for (auto [block, size] : held)
                ObjectPool::deallocate(block, size, 16);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(ObjectPool::bytesInUse(), before);
}

TEST(ObjectPoolTest, PooledObjectsLiveAndDieAsSharedOnes)
{
    const size_t before = ObjectPool::bytesInUse();
    // Declared outside the inner scope so that it outlives the strong pointers and can show that
    // the object has died.
    std::weak_ptr<Obj> watch;
    {
        auto rect = makePooled<Rectangle>();
        rect->width = 42;
        rect->name = "pooled";
        ObjPtr asObj = rect;
        EXPECT_EQ(asObj->self(), asObj);
        watch = asObj;
        EXPECT_EQ(std::static_pointer_cast<Rectangle>(watch.lock())->width, 42);
    }
    EXPECT_TRUE(watch.expired());
    // The block goes with the last weak reference too, as it holds the counts.
    watch.reset();
    EXPECT_EQ(ObjectPool::bytesInUse(), before);
}

} // namespace
} // namespace brivo
