#include "engine/model/Atom.h"

#include <memory_resource>
#include <mutex>
#include <unordered_set>

namespace brivo {

namespace {

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// Values are never removed, so the pointers to them stay valid for the
// program's life. Their entries are packed into large blocks of their own:
// taken one by one from the heap while a worker thread reads a big document,
// they would sit scattered among the document's blocks and keep most of that
// thread's heap resident after the document is gone.
struct AtomTable {
    std::mutex mutex;
    std::pmr::monotonic_buffer_resource entries { std::size_t(64) << 10 };
    std::unordered_set<std::string, TextHash, std::equal_to<>, std::pmr::polymorphic_allocator<std::string>>
        texts { &entries };
};

AtomTable& table()
{
    static AtomTable* atoms = new AtomTable;
    return *atoms;
}

const std::string* intern(std::string_view text)
{
    AtomTable& atoms = table();
    std::lock_guard lock(atoms.mutex);
    auto it = atoms.texts.find(text);
    if (it == atoms.texts.end())
        it = atoms.texts.emplace(text).first;
    return &*it;
}

} // namespace

Atom::Atom()
{
    static const std::string* const empty = intern({});
    text_ = empty;
}

Atom::Atom(std::string_view text)
    : text_(intern(text))
{ }

} // namespace brivo
