#include "engine/model/IdIndex.h"

#include "engine/model/Obj.h"

#include <algorithm>
#include <functional>

namespace brivo {

namespace {

constexpr size_t MIN_CAPACITY = 16;

uint64_t hashOf(std::string_view id)
{
    return std::hash<std::string_view> {}(id);
}

// Entries and removed marks fill at most 7/8 of the slots, so a probe always
// meets an empty one.
bool fits(size_t used, size_t capacity)
{
    return used * 8 <= capacity * 7;
}

size_t capacityFor(size_t n)
{
    size_t capacity = MIN_CAPACITY;
    while (!fits(n, capacity))
        capacity *= 2;
    return capacity;
}

} // namespace

Obj* IdIndex::find(std::string_view id) const
{
    if (size_ == 0)
        return nullptr;
    const uint64_t hash = hashOf(id);
    const uint8_t tag = tagOf(hash);
    for (size_t i = home(hash);; i = (i + 1) & mask_) {
        const uint8_t t = tags_[i];
        if (t == EMPTY)
            return nullptr;
        if (t == tag && slots_[i]->id == id)
            return slots_[i].get();
    }
}

// obj comes counted: a count taken here would wait for the slot written
// before it, which in a big table is rarely in the cache.
void IdIndex::insert(ObjPtr obj)
{
    if (tags_.empty() || !fits(used_ + 1, tags_.size())) {
        const size_t capacity = tags_.empty() ? MIN_CAPACITY : tags_.size();
        // Mostly removed marks: cleared at the same size.
        rehash(fits(2 * (size_ + 1), capacity) ? capacity : capacity * 2);
    }
    const uint64_t hash = hashOf(obj->id);
    const uint8_t tag = tagOf(hash);
    size_t removed = SIZE_MAX;
    size_t i = home(hash);
    for (;; i = (i + 1) & mask_) {
        const uint8_t t = tags_[i];
        if (t == EMPTY)
            break;
        if (t == REMOVED) {
            if (removed == SIZE_MAX)
                removed = i;
        } else if (t == tag && slots_[i]->id == obj->id) {
            slots_[i] = std::move(obj);
            return;
        }
    }
    if (removed != SIZE_MAX)
        i = removed;
    else
        ++used_;
    tags_[i] = tag;
    // An empty or removed slot holds a null pointer, which needs no ending.
    // Made anew rather than assigned, the slot is not read first: in a big
    // table that read misses the cache for nearly every entry.
    std::construct_at(&slots_[i], std::move(obj));
    ++size_;
}

bool IdIndex::erase(const Obj& obj)
{
    if (size_ == 0)
        return false;
    const uint64_t hash = hashOf(obj.id);
    const uint8_t tag = tagOf(hash);
    bool idTaken = false;
    for (size_t i = home(hash);; i = (i + 1) & mask_) {
        const uint8_t t = tags_[i];
        if (t == EMPTY)
            break;
        if (t != tag)
            continue;
        if (slots_[i].get() == &obj) {
            removeAt(i);
            return true;
        }
        idTaken = idTaken || slots_[i]->id == obj.id;
    }
    // Another object holds the id: obj was replaced, or never indexed.
    if (idTaken)
        return false;
    // Indexed under an id it no longer has: the entry must not stay behind,
    // holding the object and answering for an id that is not its own.
    for (size_t i = 0; i < tags_.size(); ++i) {
        if (tags_[i] > REMOVED && slots_[i].get() == &obj) {
            removeAt(i);
            return true;
        }
    }
    return false;
}

void IdIndex::removeAt(size_t slot)
{
    slots_[slot].reset();
    // A slot before an empty one ends no probe sequence.
    if (tags_[(slot + 1) & mask_] == EMPTY) {
        tags_[slot] = EMPTY;
        --used_;
    } else {
        tags_[slot] = REMOVED;
    }
    --size_;
}

void IdIndex::clear()
{
    if (used_ == 0)
        return;
    // Each count let go is in an object the cache has long lost; the counts
    // a few entries ahead are asked for meanwhile.
    constexpr size_t AHEAD = 16;
    const size_t n = tags_.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + AHEAD < n && tags_[i + AHEAD] > REMOVED)
            __builtin_prefetch(reinterpret_cast<const char*>(slots_[i + AHEAD].get()) - 16, 1);
        if (tags_[i] > REMOVED)
            slots_[i].reset();
    }
    std::fill(tags_.begin(), tags_.end(), EMPTY);
    size_ = 0;
    used_ = 0;
}

void IdIndex::prefetch(std::string_view id) const
{
    if (tags_.empty())
        return;
    const size_t i = home(hashOf(id));
    __builtin_prefetch(&tags_[i], 1);
    __builtin_prefetch(&slots_[i], 1);
}

void IdIndex::reserve(size_t n)
{
    const size_t capacity = capacityFor(std::max(n, size_));
    // A table much larger than needed is given back.
    if (capacity > tags_.size() || capacity * 4 < tags_.size())
        rehash(capacity);
}

void IdIndex::rehash(size_t capacity)
{
    std::vector<ObjPtr> slots(capacity);
    std::vector<uint8_t> tags(capacity, EMPTY);
    int shift = 64;
    for (size_t c = capacity; c > 1; c /= 2)
        --shift;
    std::swap(slots, slots_);
    std::swap(tags, tags_);
    mask_ = capacity - 1;
    shift_ = shift;
    used_ = size_;
    for (size_t i = 0; i < tags.size(); ++i) {
        if (tags[i] <= REMOVED)
            continue;
        const uint64_t hash = hashOf(slots[i]->id);
        size_t j = home(hash);
        while (tags_[j] != EMPTY)
            j = (j + 1) & mask_;
        tags_[j] = tagOf(hash);
        slots_[j] = std::move(slots[i]);
    }
}

bool IdIndex::consistent() const
{
    size_t n = 0;
    for (size_t i = 0; i < tags_.size(); ++i) {
        if (tags_[i] <= REMOVED)
            continue;
        ++n;
        if (tags_[i] != tagOf(hashOf(slots_[i]->id)) || find(slots_[i]->id) != slots_[i].get())
            return false;
    }
    return n == size_;
}

} // namespace brivo
