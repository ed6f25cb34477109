#include "engine/model/Atom.h"

#include <mutex>
#include <unordered_set>

namespace brivo {

namespace {

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// Values are never removed, so the pointers to them stay valid for the
// program's life.
struct AtomTable {
    std::mutex mutex;
    std::unordered_set<std::string, TextHash, std::equal_to<>> texts;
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
