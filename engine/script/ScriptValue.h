#pragma once

#include "engine/script/Ref.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace brivo::script {

// The numbers appear in error messages, so they are fixed.
enum class ScriptValueKind : int {
    List = 1,
    Number = 2,
    String = 3,
    Nil = 4,
    Boolean = 5,
    Symbol = 6,
    Keyword = 7,
    Vector = 8,
    HashMap = 9,
    Function = 10,
    Atom = 11,
    HostObject = 12,
};

class ScriptValue;
class ScriptEnv;
class HostObject;
class ObjectRegistry;
using ValueRef = Ref<ScriptValue>;
using Values = std::vector<ValueRef>;
using Args = std::span<const ValueRef>;

class ScriptValue : public RefCounted {
public:
    const ScriptValueKind type;
    ValueRef meta; // absent unless set by withMeta

    int kind() const noexcept { return int(type); }
    bool is(ScriptValueKind k) const noexcept { return type == k; }
    // A copy carrying m; nil, symbols and keywords fail with "not supported".
    virtual ValueRef withMeta(ValueRef m) const;

protected:
    explicit ScriptValue(ScriptValueKind kind)
        : type(kind)
    { }
};

// Lists and vectors share one representation.
class ScriptSequence : public ScriptValue {
public:
    Values list;

protected:
    ScriptSequence(ScriptValueKind kind, Values items)
        : ScriptValue(kind)
        , list(std::move(items))
    { }
};

class ScriptList final : public ScriptSequence {
public:
    explicit ScriptList(Values items = {})
        : ScriptSequence(ScriptValueKind::List, std::move(items))
    { }
    ValueRef withMeta(ValueRef m) const override;
};

class ScriptVector final : public ScriptSequence {
public:
    explicit ScriptVector(Values items = {})
        : ScriptSequence(ScriptValueKind::Vector, std::move(items))
    { }
    ValueRef withMeta(ValueRef m) const override;
};

class ScriptNumber final : public ScriptValue {
public:
    explicit ScriptNumber(double value)
        : ScriptValue(ScriptValueKind::Number)
        , v(value)
    { }
    ValueRef withMeta(ValueRef m) const override;
    const double v;
};

class ScriptString final : public ScriptValue {
public:
    explicit ScriptString(std::u16string value)
        : ScriptValue(ScriptValueKind::String)
        , v(std::move(value))
    { }
    ValueRef withMeta(ValueRef m) const override;
    const std::u16string v;
};

class ScriptNil final : public ScriptValue {
public:
    static ScriptNil* instance();

private:
    ScriptNil()
        : ScriptValue(ScriptValueKind::Nil)
    { }
};

class ScriptBoolean final : public ScriptValue {
public:
    explicit ScriptBoolean(bool value)
        : ScriptValue(ScriptValueKind::Boolean)
        , v(value)
    { }
    // Shared immutable instances; withMeta makes a fresh one.
    static ScriptBoolean* of(bool value);
    ValueRef withMeta(ValueRef m) const override;
    const bool v;
};

enum class SpecialForm : std::uint8_t {
    None,
    Def,
    Let,
    Quote,
    QuasiquoteExpand,
    Quasiquote,
    DefMacro,
    MacroExpand,
    Try,
    Do,
    If,
    Fn,
};

class ScriptSymbol final : public ScriptValue {
public:
    // The one instance for this name while anything holds it; a name got
    // here and never held stays until it is held and released once.
    static ScriptSymbol* get(std::string_view name);
    // As get, and never released.
    static ScriptSymbol* permanent(std::string_view name);
    static std::size_t liveCount();
    ~ScriptSymbol() override;
    const std::string v;
    const std::u16string text;
    const SpecialForm special;

private:
    ScriptSymbol(std::string name, SpecialForm form);
    static ScriptSymbol* make(std::string name);
    template <class Name> friend class NameTable;
};

class ScriptKeyword final : public ScriptValue {
public:
    static ScriptKeyword* get(std::string_view name);
    static ScriptKeyword* permanent(std::string_view name);
    static std::size_t liveCount();
    ~ScriptKeyword() override;
    const std::string v; // without the colon
    const std::u16string text;

private:
    explicit ScriptKeyword(std::string name);
    static ScriptKeyword* make(std::string name);
    template <class Name> friend class NameTable;
};

// Keys are keywords (in insertion order) or strings (canonical array
// indices first in numeric order, then insertion order).
class ScriptHashMap final : public ScriptValue {
public:
    ScriptHashMap();
    // Flat key, value, key, value ...
    explicit ScriptHashMap(Args flat);

    struct Entry {
        ValueRef key; // a keyword, or a fresh string
        ValueRef value;
    };
    std::vector<Entry> entries() const;
    Values keys() const;
    Values vals() const;
    bool has(const ScriptValue& key) const;
    ValueRef get(const ScriptValue& key) const; // nil when absent
    Ref<ScriptHashMap> assoc(Args pairs) const;
    Ref<ScriptHashMap> dissoc(Args keys) const;
    std::size_t keywordCount() const { return keywordMap.size(); }
    std::size_t stringCount() const { return stringMap.size(); }
    std::size_t size() const { return keywordMap.size() + stringMap.size(); }
    ValueRef withMeta(ValueRef m) const override;

    // Looks a key up without building values; null when absent.
    const ValueRef* find(const ScriptValue& key) const;

    std::vector<std::pair<Ref<ScriptKeyword>, ValueRef>> keywordMap;
    std::vector<std::pair<std::u16string, ValueRef>> stringMap;

    // Rebuilds the lookup index after keywordMap or stringMap were filled directly.
    void reindex();

private:
    void put(const ScriptValue& key, ValueRef value);
    std::unordered_map<const ScriptKeyword*, std::size_t> keywordIndex_;
    std::unordered_map<std::u16string, std::size_t> stringIndex_;
};

using NativeFunction = std::function<ValueRef(Args)>;

class ScriptFunction final : public ScriptValue {
public:
    ~ScriptFunction() override;
    // A function made by fn*: calling it evaluates ast in a new environment.
    static Ref<ScriptFunction> fromLisp(
        Ref<ScriptEnv> env, std::vector<ScriptSymbol*> params, ValueRef paramsForm, ValueRef body);
    static Ref<ScriptFunction> fromBootstrap(NativeFunction func);

    // The function's func: a script-made body runs as a nested evaluation.
    ValueRef call(Args args) const;
    Ref<ScriptFunction> toMacro() const;
    Ref<ScriptEnv> newEnv(Args args) const;
    bool isScriptMade() const { return bool(ast); }
    ValueRef withMeta(ValueRef m) const override;

    NativeFunction func;
    ValueRef ast;
    Ref<ScriptEnv> env;
    std::vector<ScriptSymbol*> params;
    ValueRef paramsForm; // holds the names in params
    bool isMacro = false;

private:
    ScriptFunction();
};

class ScriptAtom final : public ScriptValue {
public:
    explicit ScriptAtom(ValueRef value);
    ~ScriptAtom() override;
    ValueRef withMeta(ValueRef m) const override;
    ValueRef v;

    // Evaluation bookkeeping: atoms can close cycles, so an evaluation
    // empties the atoms it made when it ends.
    ScriptAtom* trackPrev = nullptr;
    ScriptAtom* trackNext = nullptr;
    ObjectRegistry* trackOwner = nullptr;
};

class ScriptHostObject final : public ScriptValue {
public:
    explicit ScriptHostObject(std::shared_ptr<HostObject> object)
        : ScriptValue(ScriptValueKind::HostObject)
        , obj(std::move(object))
    { }
    ValueRef withMeta(ValueRef m) const override;
    const std::shared_ptr<HostObject> obj;
};

// Helpers used throughout.
inline ValueRef nil()
{
    return ScriptNil::instance();
}
inline bool isTruthy(const ScriptValue& v)
{
    return !(v.type == ScriptValueKind::Nil
        || (v.type == ScriptValueKind::Boolean && !static_cast<const ScriptBoolean&>(v).v));
}
inline bool isSequential(const ScriptValue& v)
{
    return v.type == ScriptValueKind::List || v.type == ScriptValueKind::Vector;
}
inline const Values& items(const ScriptValue& sequence)
{
    return static_cast<const ScriptSequence&>(sequence).list;
}
ValueRef makeNumber(double v);
ValueRef makeString(std::u16string v);
ValueRef makeBoolean(bool v);
ValueRef makeList(Values items);
ValueRef makeVector(Values items);

bool scriptEquals(const ScriptValue& a, const ScriptValue& b);

} // namespace brivo::script
