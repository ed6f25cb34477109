#pragma once

// The store's objects by id: an open-addressing table of the objects
// themselves, hashed by their own ids, so an entry costs a pointer and a tag
// byte instead of a node holding a second copy of the id.
//
// An indexed object's id must not change while it is indexed: the table
// finds an entry through the id it had when it entered. Removal checks for
// it and still removes the entry; consistent() tells whether every entry is
// where its id says.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace brivo {

class Obj;
using ObjPtr = std::shared_ptr<Obj>;

class IdIndex {
public:
    IdIndex() = default;
    IdIndex(const IdIndex&) = delete;
    IdIndex& operator=(const IdIndex&) = delete;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    bool contains(std::string_view id) const { return find(id) != nullptr; }
    Obj* find(std::string_view id) const;

    // An object with the same id is replaced.
    void insert(ObjPtr obj);
    // Only when obj is the object indexed under its id; false when not.
    bool erase(const Obj& obj);
    void clear();
    // Room for n objects without growing.
    void reserve(size_t n);
    // Asks the cache for where an object of that id is looked for: in a big
    // table nearly every entry misses it.
    void prefetch(std::string_view id) const;
    // Every entry is found through its object's current id.
    bool consistent() const;

private:
    static constexpr uint8_t EMPTY = 0;
    static constexpr uint8_t REMOVED = 1;

    size_t home(uint64_t hash) const { return size_t((hash * 0x9E3779B97F4A7C15ull) >> shift_); }
    static uint8_t tagOf(uint64_t hash) { return uint8_t(0x80 | (hash & 0x7f)); }
    void rehash(size_t capacity);
    void removeAt(size_t slot);

    std::vector<ObjPtr> slots_;
    std::vector<uint8_t> tags_;
    size_t size_ = 0;
    size_t used_ = 0; // entries and removed marks
    size_t mask_ = 0;
    int shift_ = 64;
};

} // namespace brivo
