/*
 * Maps private anonymous memory with slack, then trims both ends so that exactly the aligned block
 * remains and one munmap of `bytes` releases it.
 */
#include "engine/model/HugePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace brivo {

char* mapHugePageRegion(size_t bytes, int flags)
{
    // One huge page more than asked for, so that an aligned start lies inside.
    void* mapped = mmap(
        nullptr, bytes + hugePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    auto* start = static_cast<char*>(mapped);
    // Rounds up to a 2 MiB multiple: a start at 5 MiB moves to 6 MiB, leaving 1 MiB to unmap on
    // each side.
    auto* aligned = reinterpret_cast<char*>(
        (reinterpret_cast<uintptr_t>(start) + hugePageSize - 1) & ~(hugePageSize - 1));
    if (aligned > start)
        munmap(start, size_t(aligned - start));
    if (char* tail = aligned + bytes; tail < start + bytes + hugePageSize)
        munmap(tail, size_t(start + bytes + hugePageSize - tail));
#ifdef MADV_HUGEPAGE
    madvise(aligned, bytes, MADV_HUGEPAGE);
#endif
    return aligned;
}

} // namespace brivo
