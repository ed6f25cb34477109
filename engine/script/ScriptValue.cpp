/*
 * Implements the script value types: construction, metadata copies, interned names, the hash map,
 * function calls and equality. Operations that seem to change a value, such as withMeta, assoc,
 * dissoc and toMacro, build a copy and leave the original alone, because values are shared by
 * reference. Symbols and keywords pass through a mutex-guarded table per type that yields one
 * object per live name, which lets lookup and equality compare them by address. A map keeps its
 * entries in ordered arrays and adds hash indexes beside them once it grows, so code that fills
 * the arrays directly must call reindex afterwards.
 */
#include "engine/script/ScriptValue.h"

#include "engine/script/ScriptContext.h"
#include "engine/script/ScriptEnv.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptEvaluator.h"
#include "engine/script/Utf.h"

#include <algorithm>
#include <mutex>

namespace brivo::script {

namespace {

// Below this size a linear search beats hashing.
constexpr std::size_t kIndexThreshold = 12;

// Live names at once; a script that mints more fails itself.
constexpr std::size_t kMaxInternedNames = 200000;

// Runs before a new name is created, so a full table refuses the name without allocating it. Names
// already in the table can still be fetched at the limit.
void checkRoomForName(std::size_t tableSize)
{
    if (tableSize >= kMaxInternedNames)
        throw ScriptError("too many distinct names");
}

// Runs once when a symbol is made, and the result is stored in the symbol, so the linear search is
// not repeated on later uses of the name. Ordinary names give None.
SpecialForm specialFormOf(std::string_view name)
{
    static const std::pair<std::string_view, SpecialForm> table[] = {
        { "def!", SpecialForm::Def },
        { "let*", SpecialForm::Let },
        { "quote", SpecialForm::Quote },
        { "quasiquoteexpand", SpecialForm::QuasiquoteExpand },
        { "quasiquote", SpecialForm::Quasiquote },
        { "defmacro!", SpecialForm::DefMacro },
        { "macroexpand", SpecialForm::MacroExpand },
        { "try*", SpecialForm::Try },
        { "do", SpecialForm::Do },
        { "if", SpecialForm::If },
        { "fn*", SpecialForm::Fn },
    };
    for (const auto& [text, form] : table) {
        if (text == name)
            return form;
    }
    return SpecialForm::None;
}

// Canonical array index: 0 to 4294967294, no sign, point or leading zero.
bool arrayIndexOf(const std::u16string& key, std::uint64_t& index)
{
    // Ten digits is the length of 4294967294, so value stays below 10^10 and cannot overflow 64
    // bits. "0" and "10" pass; "01" fails here, and "4294967295" fails the range check below.
    if (key.empty() || key.size() > 10 || (key.size() > 1 && key[0] == u'0'))
        return false;
    std::uint64_t value = 0;
    for (char16_t c : key) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + std::uint64_t(c - u'0');
    }
    if (value > 4294967294ull)
        return false;
    index = value;
    return true;
}

} // namespace

// Kinds of value that do not override this refuse metadata with a script error.
ValueRef ScriptValue::withMeta(ValueRef) const
{
    throw ScriptError("not supported");
}

ValueRef ScriptList::withMeta(ValueRef m) const
{
    // The new list refers to the same elements; they are not cloned. The original may be held
    // elsewhere, so its meta must not be touched.
    auto copy = makeRef<ScriptList>(list);
    copy->meta = std::move(m);
    return copy;
}

ValueRef ScriptVector::withMeta(ValueRef m) const
{
    auto copy = makeRef<ScriptVector>(list);
    copy->meta = std::move(m);
    return copy;
}

ValueRef ScriptNumber::withMeta(ValueRef m) const
{
    auto copy = makeRef<ScriptNumber>(v);
    copy->meta = std::move(m);
    return copy;
}

ValueRef ScriptString::withMeta(ValueRef m) const
{
    auto copy = makeRef<ScriptString>(v);
    copy->meta = std::move(m);
    return copy;
}

// Creates the single nil on the first call. The initialization of a function-local static is
// thread-safe, and the object is deliberately never deleted here, so the pointer can be handed out
// freely.
ScriptNil* ScriptNil::instance()
{
    static ScriptNil* const nilValue = [] {
        auto* value = new ScriptNil();
        value->makeImmortal();
        return value;
    }();
    return nilValue;
}

ScriptBoolean* ScriptBoolean::of(bool value)
{
    static ScriptBoolean* const values[2] = { [] {
                                                 auto* b = new ScriptBoolean(false);
                                                 b->makeImmortal();
                                                 return b;
                                             }(),
        [] {
            auto* b = new ScriptBoolean(true);
            b->makeImmortal();
            return b;
        }() };
    return values[value ? 1 : 0];
}

// Makes a new object beside the two shared ones, so a boolean must be tested through v and not by
// its address.
ValueRef ScriptBoolean::withMeta(ValueRef m) const
{
    auto copy = makeRef<ScriptBoolean>(v);
    copy->meta = std::move(m);
    return copy;
}

// Interning. A name lives while a value, environment or function holds it;
// the last release takes it out of its table, so names minted by one script
// never crowd out another's. The core library's and the evaluator's own
// names are permanent.
template <class Name> class NameTable {
public:
    // Looks up and creates under one lock, so two threads asking for the same new name get the
    // same object. The mutex is not recursive and a name's destructor locks it too, so no name may
    // be released while it is held.
    static Name* get(std::string_view name, bool permanent)
    {
        std::lock_guard lock(mutex());
        auto& names = table();
        auto it = names.find(name);
        Name* found = nullptr;
        if (it != names.end()) {
            found = it->second;
        } else {
            checkRoomForName(names.size());
            found = Name::make(std::string(name));
            // The key is a view into the name's own v, not into the caller's text, which may be
            // gone after the call. So v must not change while the entry exists.
            names.emplace(std::string_view(found->v), found);
        }
        // Also applies to a name first interned as an ordinary one. Nothing here turns a permanent
        // name back.
        if (permanent)
            found->makeImmortal();
        return found;
    }
    static void erase(const Name* name)
    {
        std::lock_guard lock(mutex());
        auto& names = table();
        auto it = names.find(std::string_view(name->v));
        // The address is compared as well as the text, so that an entry belonging to another
        // object of the same name is left in place.
        if (it != names.end() && it->second == name)
            names.erase(it);
    }
    static std::size_t size()
    {
        std::lock_guard lock(mutex());
        return table().size();
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::unordered_map<std::string_view, Name*>& table()
    {
        // Never destroyed: names may be released during static destruction.
        static auto* names = new std::unordered_map<std::string_view, Name*>();
        return *names;
    }
};

// text is converted from v because name has already been moved from. This needs v to be declared
// before text in the class, since members are initialized in declaration order.
ScriptSymbol::ScriptSymbol(std::string name, SpecialForm form)
    : ScriptValue(ScriptValueKind::Symbol)
    , v(std::move(name))
    , text(toUtf16(v))
    , special(form)
{ }

ScriptSymbol::~ScriptSymbol()
{
    // The destructor body runs before the members are destroyed, so v, which backs the table's
    // key, is still readable here.
    NameTable<ScriptSymbol>::erase(this);
}

ScriptSymbol* ScriptSymbol::make(std::string name)
{
    // The form must be looked up before name is moved into the constructor.
    SpecialForm form = specialFormOf(name);
    return new ScriptSymbol(std::move(name), form);
}

ScriptSymbol* ScriptSymbol::get(std::string_view name)
{
    return NameTable<ScriptSymbol>::get(name, false);
}

ScriptSymbol* ScriptSymbol::permanent(std::string_view name)
{
    return NameTable<ScriptSymbol>::get(name, true);
}

// Counts permanent names as well as those held by scripts.
std::size_t ScriptSymbol::liveCount()
{
    return NameTable<ScriptSymbol>::size();
}

ScriptKeyword::ScriptKeyword(std::string name)
    : ScriptValue(ScriptValueKind::Keyword)
    , v(std::move(name))
    , text(toUtf16(v))
{ }

ScriptKeyword::~ScriptKeyword()
{
    NameTable<ScriptKeyword>::erase(this);
}

ScriptKeyword* ScriptKeyword::make(std::string name)
{
    return new ScriptKeyword(std::move(name));
}

// Keywords have a table apart from symbols, so :a and a are different objects and the limit on
// names applies to each table by itself. The name is passed without its colon.
ScriptKeyword* ScriptKeyword::get(std::string_view name)
{
    return NameTable<ScriptKeyword>::get(name, false);
}

ScriptKeyword* ScriptKeyword::permanent(std::string_view name)
{
    return NameTable<ScriptKeyword>::get(name, true);
}

std::size_t ScriptKeyword::liveCount()
{
    return NameTable<ScriptKeyword>::size();
}

// ---- hash-map

ScriptHashMap::ScriptHashMap()
    : ScriptValue(ScriptValueKind::HashMap)
{ }

// Takes key, value, key, value and so on. Entries go in through put, so a repeated key keeps its
// first position and takes its last value.
ScriptHashMap::ScriptHashMap(Args flat)
    : ScriptHashMap()
{
    if (flat.size() % 2 != 0)
        throw ScriptError("unexpected hash length");
    for (std::size_t i = 0; i < flat.size(); i += 2)
        put(*flat[i], flat[i + 1]);
}

// Builds an index once its array holds more than 12 entries. An index whose size equals the
// array's is taken as current, so whoever shifts positions without changing that match must clear
// the index first. With 12 entries there is none; the 13th causes all 13 to be indexed.
void ScriptHashMap::reindex()
{
    if (keywordMap.size() > kIndexThreshold && keywordIndex_.size() != keywordMap.size()) {
        keywordIndex_.clear();
        for (std::size_t i = 0; i < keywordMap.size(); ++i)
            keywordIndex_.emplace(keywordMap[i].first.get(), i);
    }
    if (stringMap.size() > kIndexThreshold && stringIndex_.size() != stringMap.size()) {
        stringIndex_.clear();
        for (std::size_t i = 0; i < stringMap.size(); ++i)
            stringIndex_.emplace(stringMap[i].first, i);
    }
}

void ScriptHashMap::put(const ScriptValue& key, ValueRef value)
{
    if (key.type == ScriptValueKind::Keyword) {
        auto* keyword = const_cast<ScriptKeyword*>(static_cast<const ScriptKeyword*>(&key));
        // An existing key is overwritten in its slot, so neither the order nor the indexes change.
        // The const_cast is sound because the slot belongs to this map, which is not const here.
        if (auto* slot = const_cast<ValueRef*>(find(key))) {
            *slot = std::move(value);
            return;
        }
        keywordMap.emplace_back(keyword, std::move(value));
        // On the 13th keyword the index is still empty, so this adds one entry and reindex, seeing
        // 1 against 13, rebuilds it in full. From then on the single insertion keeps the sizes
        // equal and reindex does nothing.
        if (!keywordIndex_.empty() || keywordMap.size() > kIndexThreshold) {
            keywordIndex_.emplace(keyword, keywordMap.size() - 1);
            reindex();
        }
        return;
    }
    if (key.type != ScriptValueKind::String) {
        throw ScriptError(
            "unexpected key symbol: " + std::to_string(key.kind()) + ", expected: keyword or string");
    }
    const auto& text = static_cast<const ScriptString&>(key).v;
    if (auto* slot = const_cast<ValueRef*>(find(key))) {
        *slot = std::move(value);
        return;
    }
    std::uint64_t index = 0;
    // String keys that are array indexes come first in ascending order, and the rest follow in
    // insertion order. Putting "b", "2", "10" and "1" gives "1", "2", "10", "b": "10" passes "2"
    // and stops before "b", and "1" stops before "2".
    auto position = stringMap.end();
    if (arrayIndexOf(text, index)) {
        // After every smaller index, before the first larger index or name.
        position = std::find_if(stringMap.begin(), stringMap.end(), [&](const auto& entry) {
            std::uint64_t other = 0;
            return !arrayIndexOf(entry.first, other) || other > index;
        });
    }
    const bool appended = position == stringMap.end();
    stringMap.emplace(position, text, std::move(value));
    // An insertion before the end shifts the positions of the entries behind it, so the stored
    // ones are void. Clearing makes reindex rebuild them if the map is still large enough to need
    // an index.
    if (!appended)
        stringIndex_.clear();
    else if (!stringIndex_.empty())
        stringIndex_.emplace(text, stringMap.size() - 1);
    reindex();
}

// Uses the index if there is one and otherwise scans the array. The returned pointer refers into
// that array, so it must not be kept across a put, which may move the entries. Null means the key
// is absent or of a kind that cannot match.
const ValueRef* ScriptHashMap::find(const ScriptValue& key) const
{
    if (key.type == ScriptValueKind::Keyword) {
        const auto* keyword = static_cast<const ScriptKeyword*>(&key);
        if (!keywordIndex_.empty()) {
            auto it = keywordIndex_.find(keyword);
            return it == keywordIndex_.end() ? nullptr : &keywordMap[it->second].second;
        }
        for (const auto& entry : keywordMap) {
            // Interning gives one object per name, so comparing addresses is enough.
            if (entry.first.get() == keyword)
                return &entry.second;
        }
        return nullptr;
    }
    std::u16string_view text;
    if (key.type == ScriptValueKind::String)
        text = static_cast<const ScriptString&>(key).v;
    else if (key.type == ScriptValueKind::Symbol)
        text = static_cast<const ScriptSymbol&>(key).text;
    else
        return nullptr;
    if (!stringIndex_.empty()) {
        auto it = stringIndex_.find(std::u16string(text));
        return it == stringIndex_.end() ? nullptr : &stringMap[it->second].second;
    }
    for (const auto& entry : stringMap) {
        if (entry.first == text)
            return &entry.second;
    }
    return nullptr;
}

// Keywords come before strings, each in array order. keys and vals walk the arrays the same way,
// so their results match position by position. String keys are wrapped in new string values on
// each call.
std::vector<ScriptHashMap::Entry> ScriptHashMap::entries() const
{
    std::vector<Entry> out;
    out.reserve(size());
    for (const auto& [keyword, value] : keywordMap)
        out.push_back({ ValueRef(keyword), value });
    for (const auto& [text, value] : stringMap)
        out.push_back({ makeString(text), value });
    return out;
}

Values ScriptHashMap::keys() const
{
    Values out;
    out.reserve(size());
    for (const auto& entry : keywordMap)
        out.emplace_back(entry.first);
    for (const auto& entry : stringMap)
        out.push_back(makeString(entry.first));
    return out;
}

Values ScriptHashMap::vals() const
{
    Values out;
    out.reserve(size());
    for (const auto& entry : keywordMap)
        out.push_back(entry.second);
    for (const auto& entry : stringMap)
        out.push_back(entry.second);
    return out;
}

bool ScriptHashMap::has(const ScriptValue& key) const
{
    return find(key) != nullptr;
}

// An absent key and a key holding nil give the same result; has tells them apart.
ValueRef ScriptHashMap::get(const ScriptValue& key) const
{
    const ValueRef* slot = find(key);
    return slot ? *slot : nil();
}

Ref<ScriptHashMap> ScriptHashMap::assoc(Args pairs) const
{
    if (pairs.size() % 2 != 0)
        throw ScriptError("unexpected hash length");
    auto copy = makeRef<ScriptHashMap>();
    copy->keywordMap = keywordMap;
    copy->stringMap = stringMap;
    // The arrays were copied without their indexes, so these are built before put starts looking
    // up keys.
    copy->reindex();
    for (std::size_t i = 0; i < pairs.size(); i += 2)
        copy->put(*pairs[i], pairs[i + 1]);
    return copy;
}

Ref<ScriptHashMap> ScriptHashMap::dissoc(Args keys) const
{
    // Checks every key before building anything, so a bad key fails the call even if the map is
    // empty. A valid key that is not in the map is simply ignored.
    for (const auto& key : keys) {
        if (!key->is(ScriptValueKind::String) && !key->is(ScriptValueKind::Keyword))
            throwTypeError(*key, "keyword or string");
    }
    auto copy = makeRef<ScriptHashMap>();
    for (const auto& entry : keywordMap) {
        // Each entry is tested against all the keys, so the cost is entries times keys. The
        // entries that remain keep their order, which leaves array indexes sorted without going
        // through put.
        const bool removed = std::any_of(
            keys.begin(), keys.end(), [&](const ValueRef& k) { return k.get() == entry.first.get(); });
        if (!removed)
            copy->keywordMap.push_back(entry);
    }
    for (const auto& entry : stringMap) {
        const bool removed = std::any_of(keys.begin(), keys.end(), [&](const ValueRef& k) {
            return k->is(ScriptValueKind::String) && static_cast<const ScriptString&>(*k).v == entry.first;
        });
        if (!removed)
            copy->stringMap.push_back(entry);
    }
    copy->reindex();
    return copy;
}

ValueRef ScriptHashMap::withMeta(ValueRef m) const
{
    auto copy = makeRef<ScriptHashMap>();
    copy->keywordMap = keywordMap;
    copy->stringMap = stringMap;
    copy->reindex();
    copy->meta = std::move(m);
    return copy;
}

// ---- functions

ScriptFunction::ScriptFunction()
    : ScriptValue(ScriptValueKind::Function)
{ }

// Defined here, where ScriptEnv.h is included, so that releasing env sees the complete type.
ScriptFunction::~ScriptFunction() = default;

// Sets ast and the captured environment and leaves func empty. call uses the presence of ast to
// tell the two sorts of function apart, so body must not be null.
Ref<ScriptFunction> ScriptFunction::fromLisp(
    Ref<ScriptEnv> env, std::vector<ScriptSymbol*> params, ValueRef paramsForm, ValueRef body)
{
    Ref<ScriptFunction> fn(new ScriptFunction());
    fn->env = std::move(env);
    fn->params = std::move(params);
    fn->paramsForm = std::move(paramsForm);
    fn->ast = std::move(body);
    return fn;
}

// Sets func alone; with ast left empty, call goes straight to the native function.
Ref<ScriptFunction> ScriptFunction::fromBootstrap(NativeFunction func)
{
    Ref<ScriptFunction> fn(new ScriptFunction());
    fn->func = std::move(func);
    return fn;
}

ValueRef ScriptFunction::call(Args args) const
{
    // A scripted body runs in a fresh environment for each call, built on the captured env and not
    // on the caller's, which makes the function a closure.
    if (ast)
        return evalForm(ast, newEnv(args));
    return func(args);
}

Ref<ScriptEnv> ScriptFunction::newEnv(Args args) const
{
    return makeRef<ScriptEnv>(env, std::span<ScriptSymbol* const>(params), args);
}

// The function passed in stays an ordinary function, since other holders may still call it as one.
// A field added to ScriptFunction must also be copied here and in withMeta.
Ref<ScriptFunction> ScriptFunction::toMacro() const
{
    Ref<ScriptFunction> copy(new ScriptFunction());
    copy->func = func;
    copy->ast = ast;
    copy->env = env;
    copy->params = params;
    copy->paramsForm = paramsForm;
    copy->meta = meta;
    copy->isMacro = true;
    return copy;
}

ValueRef ScriptFunction::withMeta(ValueRef m) const
{
    Ref<ScriptFunction> copy(new ScriptFunction());
    copy->func = func;
    copy->ast = ast;
    copy->env = env;
    copy->params = params;
    copy->paramsForm = paramsForm;
    // Kept so that attaching metadata to a macro does not turn it into a plain function.
    copy->isMacro = isMacro;
    copy->meta = std::move(m);
    return copy;
}

ScriptAtom::ScriptAtom(ValueRef value)
    : ScriptValue(ScriptValueKind::Atom)
    , v(std::move(value))
{
    // Copies made by withMeta come through this constructor too, so each is tracked in its own
    // right and untracked by its own destructor.
    ObjectRegistry::track(this);
}

ScriptAtom::~ScriptAtom()
{
    ObjectRegistry::untrack(this);
}

ValueRef ScriptAtom::withMeta(ValueRef m) const
{
    // The copy starts with the same value but has its own slot, so storing a new value in one atom
    // later does not show in the other.
    auto copy = makeRef<ScriptAtom>(v);
    copy->meta = std::move(m);
    return copy;
}

ValueRef ScriptHostObject::withMeta(ValueRef m) const
{
    auto copy = makeRef<ScriptHostObject>(obj);
    copy->meta = std::move(m);
    return copy;
}

ValueRef makeNumber(double v)
{
    return makeRef<ScriptNumber>(v);
}

ValueRef makeString(std::u16string v)
{
    return makeRef<ScriptString>(std::move(v));
}

ValueRef makeBoolean(bool v)
{
    return ScriptBoolean::of(v);
}

ValueRef makeList(Values items)
{
    return makeRef<ScriptList>(std::move(items));
}

ValueRef makeVector(Values items)
{
    return makeRef<ScriptVector>(std::move(items));
}

// Compares by content and recurses into containers, stopping at the first difference.
bool scriptEquals(const ScriptValue& a, const ScriptValue& b)
{
    using K = ScriptValueKind;
    if (a.type == K::Nil && b.type == K::Nil)
        return true;
    // Tested before the types are compared, so a list and a vector with equal elements are equal:
    // (1 2) matches [1 2].
    if (isSequential(a) && isSequential(b)) {
        const auto& x = items(a);
        const auto& y = items(b);
        if (x.size() != y.size())
            return false;
        NestingGuard guard;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!scriptEquals(*x[i], *y[i]))
                return false;
        }
        return true;
    }
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case K::HashMap: {
        const auto& x = static_cast<const ScriptHashMap&>(a);
        const auto& y = static_cast<const ScriptHashMap&>(b);
        if (x.keywordCount() != y.keywordCount() || x.stringCount() != y.stringCount())
            return false;
        NestingGuard guard;
        for (const auto& [keyword, value] : x.keywordMap) {
            const ValueRef* other = y.find(*keyword);
            if (!scriptEquals(*value, other ? **other : *nil()))
                return false;
        }
        for (const auto& [text, value] : x.stringMap) {
            const ScriptString key(text);
            const ValueRef* other = y.find(key);
            if (!scriptEquals(*value, other ? **other : *nil()))
                return false;
        }
        return true;
    }
    case K::Number:
        // Follows floating-point comparison: 0 equals -0, and NaN does not equal itself.
        return static_cast<const ScriptNumber&>(a).v == static_cast<const ScriptNumber&>(b).v;
    case K::String:
        return static_cast<const ScriptString&>(a).v == static_cast<const ScriptString&>(b).v;
    case K::Boolean:
        return static_cast<const ScriptBoolean&>(a).v == static_cast<const ScriptBoolean&>(b).v;
    case K::Symbol:
    case K::Keyword:
        // Names are interned, so two live symbols or keywords with the same name are the same
        // object.
        return &a == &b;
    default:
        return false;
    }
}

} // namespace brivo::script
