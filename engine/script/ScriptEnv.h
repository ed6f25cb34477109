#pragma once

#include "engine/script/ScriptValue.h"

#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace brivo::script {

class ObjectRegistry;

// Bindings shared by every root environment (the core library); a root
// looks there after its own data.
using SharedBindings = std::unordered_map<const ScriptSymbol*, ValueRef>;

class ScriptEnv : public RefCounted {
public:
    // binds[i] takes exprs[i]; "&" collects the rest into a list. A bind
    // without an expr is present with no value.
    explicit ScriptEnv(Ref<ScriptEnv> outer, std::span<ScriptSymbol* const> binds = {}, Args exprs = {});
    ~ScriptEnv() override;

    // A root environment that falls back to shared bindings.
    static Ref<ScriptEnv> makeRoot(const SharedBindings* shared);

    ValueRef set(const ScriptSymbol* symbol, ValueRef value);
    // A native function under name, taking and giving script values.
    void defineNative(std::string_view name, NativeFunction func);
    // The nearest environment in which symbol is present, or none.
    const ScriptEnv* find(const ScriptSymbol* symbol) const;
    // Fails with "'<name>' not found" when absent or present with no value.
    ValueRef get(const ScriptSymbol* symbol) const;
    // The value, or null when absent or present with no value.
    const ValueRef* lookup(const ScriptSymbol* symbol) const;
    void clear();

    Ref<ScriptEnv> outer;

    // Evaluation bookkeeping (ObjectRegistry).
    ScriptEnv* trackPrev = nullptr;
    ScriptEnv* trackNext = nullptr;
    ObjectRegistry* trackOwner = nullptr;

private:
    // Present in this environment: the slot (possibly holding no value).
    const ValueRef* slot(const ScriptSymbol* symbol, bool& present) const;

    // Keys are held (retained) by the environment.
    std::vector<std::pair<const ScriptSymbol*, ValueRef>> small_;
    std::unordered_map<const ScriptSymbol*, ValueRef> large_;
    const SharedBindings* shared_ = nullptr;
};

} // namespace brivo::script
