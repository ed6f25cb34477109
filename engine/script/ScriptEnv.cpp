/*
 * Stores the variables of one scope and finds names by walking outward through the enclosing
 * scopes. A scope starts as a small vector scanned in order and moves to a hash map when it
 * outgrows that; set and slot take a non-empty large_ as the sign that the move has happened.
 * Symbols are compared by address, so lookups rely on interned symbols.
 */
#include "engine/script/ScriptEnv.h"

#include "engine/script/ScriptContext.h"
#include "engine/script/ScriptError.h"

namespace brivo::script {

namespace {
constexpr std::size_t kSmallEnv = 10;
const ScriptSymbol* const ampersand = ScriptSymbol::permanent("&");
}

ScriptEnv::ScriptEnv(Ref<ScriptEnv> outerEnv, std::span<ScriptSymbol* const> binds, Args exprs)
    : outer(std::move(outerEnv))
{
    ObjectRegistry::track(this);
    small_.reserve(binds.size());
    for (std::size_t i = 0; i < binds.size(); ++i) {
        // With binds (a & r) and exprs 1 2 3, i is 1 here, so r gets (2 3). With 1 alone, r gets
        // an empty list, not a missing value. Names after r are not bound.
        if (binds[i] == ampersand) {
            if (i + 1 < binds.size()) {
                Values rest;
                if (i < exprs.size())
                    rest.assign(exprs.begin() + std::ptrdiff_t(i), exprs.end());
                set(binds[i + 1], makeList(std::move(rest)));
            }
            break;
        }
        set(binds[i], i < exprs.size() ? exprs[i] : ValueRef());
    }
}

ScriptEnv::~ScriptEnv()
{
    ObjectRegistry::untrack(this);
    clear();
}

Ref<ScriptEnv> ScriptEnv::makeRoot(const SharedBindings* shared)
{
    auto root = makeRef<ScriptEnv>(nullptr);
    // The pointer is not owned, so the shared map must outlive the root. set does not write to it:
    // a root binding of the same name hides the shared one.
    root->shared_ = shared;
    return root;
}

ValueRef ScriptEnv::set(const ScriptSymbol* symbol, ValueRef value)
{
    if (large_.empty()) {
        for (auto& entry : small_) {
            if (entry.first == symbol) {
                entry.second = value;
                return value;
            }
        }
        // Names already present were handled above, so it is the 11th distinct name that triggers
        // the move.
        if (small_.size() < kSmallEnv) {
            symbol->retain();
            small_.emplace_back(symbol, value);
            return value;
        }
        // Each key's retain moves along with its entry, so nothing is retained again here.
        for (auto& entry : small_)
            large_.emplace(entry.first, std::move(entry.second));
        small_.clear();
    }
    // try_emplace leaves an existing entry alone, and added tells whether a retain is due. One
    // retain per key matches the one release in clear.
    auto [it, added] = large_.try_emplace(symbol, value);
    if (added)
        symbol->retain();
    else
        it->second = value;
    return value;
}

void ScriptEnv::defineNative(std::string_view name, NativeFunction func)
{
    set(ScriptSymbol::get(name), ScriptFunction::fromBootstrap(std::move(func)));
}

// The returned pointer leads into the container, so use it before the environment changes again.
const ValueRef* ScriptEnv::slot(const ScriptSymbol* symbol, bool& present) const
{
    if (large_.empty()) {
        for (const auto& entry : small_) {
            if (entry.first == symbol) {
                present = true;
                return &entry.second;
            }
        }
    } else {
        auto it = large_.find(symbol);
        if (it != large_.end()) {
            present = true;
            return &it->second;
        }
    }
    if (shared_) {
        auto it = shared_->find(symbol);
        if (it != shared_->end()) {
            present = true;
            return &it->second;
        }
    }
    present = false;
    return nullptr;
}

const ScriptEnv* ScriptEnv::find(const ScriptSymbol* symbol) const
{
    for (const ScriptEnv* env = this; env; env = env->outer.get()) {
        bool present = false;
        env->slot(symbol, present);
        if (present)
            return env;
    }
    return nullptr;
}

const ValueRef* ScriptEnv::lookup(const ScriptSymbol* symbol) const
{
    for (const ScriptEnv* env = this; env; env = env->outer.get()) {
        bool present = false;
        const ValueRef* value = env->slot(symbol, present);
        // The search ends at the nearest binding even if it holds no value. A parameter without an
        // argument is thus not found, rather than taken from an outer variable of that name.
        if (present)
            return *value ? value : nullptr;
    }
    return nullptr;
}

ValueRef ScriptEnv::get(const ScriptSymbol* symbol) const
{
    if (const ValueRef* value = lookup(symbol))
        return *value;
    throw ScriptError("'" + symbol->v + "' not found");
}

void ScriptEnv::clear()
{
    // Keys are released after the values, which may be what holds them too.
    std::vector<const ScriptSymbol*> keys;
    keys.reserve(small_.size() + large_.size());
    for (const auto& entry : small_)
        keys.push_back(entry.first);
    for (const auto& entry : large_)
        keys.push_back(entry.first);
    // Dropping the values and outer breaks cycles through closures. A second run, such as the
    // destructor's, finds nothing left to release.
    small_.clear();
    large_.clear();
    outer = nullptr;
    for (const ScriptSymbol* key : keys)
        key->release();
}

} // namespace brivo::script
