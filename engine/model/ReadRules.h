#pragma once

// How a field takes its value from a document: the rule of each reader and
// how a value that passes it is stored in the member. Written once over a
// value source, so that a JSON value and an element of parsed document text
// are read by the same rules.

#include "engine/model/Fields.h"
#include "engine/model/Obj.h"

#include <algorithm>
#include <concepts>
#include <optional>
#include <string_view>

namespace brivo {

// A read-only JSON value. Integers of any sign are numbers, read as doubles;
// the items of a list are sources of the same type; find gives the last of
// repeated keys.
template <typename V>
concept ValueSource = requires(const V& v, std::string_view key, bool (*visit)(const V&))
{
    {
        v.isNull()
        } -> std::same_as<bool>;
    {
        v.isBoolean()
        } -> std::same_as<bool>;
    {
        v.isNumber()
        } -> std::same_as<bool>;
    {
        v.isString()
        } -> std::same_as<bool>;
    {
        v.isArray()
        } -> std::same_as<bool>;
    {
        v.isObject()
        } -> std::same_as<bool>;
    {
        v.boolean()
        } -> std::same_as<bool>;
    {
        v.number()
        } -> std::same_as<double>;
    {
        v.string()
        } -> std::convertible_to<std::string_view>;
    // Every item visited while the visitor says true; false when one said false.
    {
        v.everyItem(visit)
        } -> std::same_as<bool>;
    {
        v.find(key)
        } -> std::same_as<std::optional<V>>;
    {
        v.toJson()
        } -> std::same_as<Json>;
    {
        v.toShared()
        } -> std::same_as<SharedJson>;
};

// What a reader makes of a value that is there (a missing key is Refused).
enum class Verdict {
    Refused, // the default is taken
    Null, // null passes as null
    Taken, // the value as it is
};

namespace readRules {

template <ValueSource V> bool isPoint(const V& v)
{
    if (!v.isArray())
        return false;
    int n = 0;
    return v.everyItem([&n](const V& item) { return ++n <= 2 && item.isNumber(); }) && n == 2;
}

// Every item passes, and there are length of them when a length is given.
template <ValueSource V, typename Predicate>
bool isListOf(const V& v, Predicate predicate, const std::optional<size_t>& length = std::nullopt)
{
    if (!v.isArray())
        return false;
    size_t n = 0;
    return v.everyItem([&](const V& item) { return ++n, predicate(item); }) && (!length || n == *length);
}

template <ValueSource V> bool isColor(const V& v)
{
    if (!v.isString())
        return false;
    const std::string_view s = v.string();
    return !s.empty() && (s[0] == '#' || s[0] == '$');
}

} // namespace readRules

// A rule other than ReadRule::Custom, with the reader's length and table.
template <ValueSource V>
Verdict judge(
    ReadRule rule, const V& v, const std::optional<size_t>& length, const std::vector<std::string>& table)
{
    using namespace readRules;
    const auto taken = [](bool fits) { return fits ? Verdict::Taken : Verdict::Refused; };
    switch (rule) {
    case ReadRule::Custom:
        break;
    case ReadRule::Any:
        return Verdict::Taken;
    case ReadRule::ArrayAny:
        return taken(v.isArray());
    case ReadRule::Number:
        return taken(v.isNumber());
    case ReadRule::ArrayNumber:
        if (v.isNull())
            return Verdict::Null;
        return taken(isListOf(
            v, [](const V& x) { return x.isNumber(); }, length));
    case ReadRule::String:
        return taken(v.isString());
    case ReadRule::ArrayString:
        return taken(isListOf(v, [](const V& x) { return x.isString(); }));
    case ReadRule::Boolean:
        return taken(v.isBoolean());
    case ReadRule::ArrayBoolean:
        return taken(isListOf(
            v, [](const V& x) { return x.isBoolean(); }, length));
    case ReadRule::Color:
        return taken(isColor(v));
    case ReadRule::Enum:
        return taken(v.isString()
            && std::find(table.begin(), table.end(), std::string_view(v.string())) != table.end());
    case ReadRule::Point:
        return taken(isPoint(v));
    case ReadRule::PointOrNull:
        if (v.isNull())
            return Verdict::Null;
        return taken(isPoint(v));
    case ReadRule::ArrayPoint:
        return taken(isListOf(v, [](const V& x) { return isPoint(x); }));
    }
    return Verdict::Refused;
}

template <ValueSource V> Verdict judge(const Reader& reader, const V& v)
{
    return judge(reader.rule(), v, reader.length(), reader.table());
}

// A reference names its target by an id text or by an object with an id
// text; anything else is no reference.
template <ValueSource V> std::optional<std::string_view> refIdOf(const V& v)
{
    if (v.isString())
        return std::string_view(v.string());
    if (v.isObject()) {
        if (auto id = v.find("id"); id && id->isString())
            return std::string_view(id->string());
    }
    return std::nullopt;
}

namespace readRules {

template <typename M> M& memberOf(Obj& obj, const Field& f)
{
    return *static_cast<M*>(f.member(obj));
}

template <ValueSource V> Point pointOf(const V& v)
{
    Point p { 0, 0 };
    size_t i = 0;
    v.everyItem([&](const V& item) { return p[i++] = item.number(), true; });
    return p;
}

// Each item converted into out while it fits.
template <ValueSource V, typename List, typename Convert>
bool fillList(List& out, const V& v, Convert convert)
{
    out.clear();
    return v.isArray() && v.everyItem([&](const V& item) { return convert(out, item); });
}

struct AddNumber {
    template <typename Out, ValueSource V> bool operator()(Out& out, const V& item) const
    {
        if (!item.isNumber())
            return false;
        out.push_back(item.number());
        return true;
    }
};

struct AddBoolean {
    template <typename Out, ValueSource V> bool operator()(Out& out, const V& item) const
    {
        if (!item.isBoolean())
            return false;
        out.push_back(item.boolean());
        return true;
    }
};

struct AddString {
    template <typename Out, ValueSource V> bool operator()(Out& out, const V& item) const
    {
        if (!item.isString())
            return false;
        out.emplace_back(item.string());
        return true;
    }
};

struct AddPoint {
    template <typename Out, ValueSource V> bool operator()(Out& out, const V& item) const
    {
        if (!isPoint(item))
            return false;
        out.push_back(pointOf(item));
        return true;
    }
};

// A shared list is filled through one buffer per thread, then shared.
template <typename T, ValueSource V, typename Convert>
bool fillShared(SharedList<T>& list, const V& v, Convert convert)
{
    thread_local std::vector<T> items;
    if (!fillList(items, v, convert))
        return false;
    list.assign(items.begin(), items.end());
    return true;
}

// The value into the member as the member's own conversion from JSON takes
// it; false, the member left in any state, when it does not fit.
template <ValueSource V> bool store(Obj& obj, const Field& f, const V& v)
{
    switch (f.memberKind) {
    case MemberKind::Number:
        if (!v.isNumber())
            return false;
        memberOf<double>(obj, f) = v.number();
        return true;
    case MemberKind::Boolean:
        if (!v.isBoolean())
            return false;
        memberOf<bool>(obj, f) = v.boolean();
        return true;
    case MemberKind::String:
        if (!v.isString())
            return false;
        memberOf<std::string>(obj, f).assign(v.string());
        return true;
    case MemberKind::FreeText:
        if (!v.isString())
            return false;
        memberOf<FreeText>(obj, f).assign(v.string());
        return true;
    case MemberKind::Atom:
        if (!v.isString())
            return false;
        memberOf<Atom>(obj, f) = Atom(v.string());
        return true;
    case MemberKind::Point:
        if (!isPoint(v))
            return false;
        memberOf<Point>(obj, f) = pointOf(v);
        return true;
    case MemberKind::OptionalPoint:
        if (v.isNull())
            memberOf<std::optional<Point>>(obj, f).reset();
        else if (isPoint(v))
            memberOf<std::optional<Point>>(obj, f) = pointOf(v);
        else
            return false;
        return true;
    case MemberKind::Points:
        return fillList(memberOf<Path>(obj, f), v, AddPoint {});
    case MemberKind::Numbers:
        return fillList(memberOf<std::vector<double>>(obj, f), v, AddNumber {});
    case MemberKind::Strings:
        return fillList(memberOf<std::vector<std::string>>(obj, f), v, AddString {});
    case MemberKind::Booleans:
        return fillList(memberOf<std::vector<bool>>(obj, f), v, AddBoolean {});
    case MemberKind::NumberList:
        return fillShared(memberOf<NumberList>(obj, f), v, AddNumber {});
    case MemberKind::BooleanList:
        return fillShared(memberOf<BooleanList>(obj, f), v, AddBoolean {});
    case MemberKind::StringList:
        return fillShared(memberOf<StringList>(obj, f), v, AddString {});
    case MemberKind::Json:
        memberOf<Json>(obj, f) = v.toJson();
        return true;
    case MemberKind::SharedJson:
        memberOf<SharedJson>(obj, f) = v.toShared();
        return true;
    case MemberKind::Other:
        break;
    }
    return f.set(obj, v.toJson());
}

} // namespace readRules

// A reference field set to the id; an object already resolved to that id stays.
inline void setRefTo(Obj& obj, const Field& f, std::optional<std::string_view> id)
{
    if (!id) {
        f.setRef(obj, Ref());
        return;
    }
    Ref current = f.getRef(obj);
    auto target = current.object();
    if (!target || target->id != *id)
        f.setRef(obj, Ref(std::string(*id)));
}

// One key of an object read into its field. A refused value, or one the
// member cannot hold, gives the default. Custom readers see the key alone.
template <ValueSource V> void readField(Obj& obj, const Field& f, const V& v)
{
    if (f.isRef) {
        setRefTo(obj, f, refIdOf(v));
        return;
    }
    if (f.read.rule() == ReadRule::Custom) {
        Json holder = Json::object();
        holder[f.name] = v.toJson();
        if (!f.set(obj, f.read(holder, f.name, f.defaultValue)))
            f.set(obj, f.defaultValue);
        return;
    }
    bool stored = false;
    switch (judge(f.read, v)) {
    case Verdict::Refused:
        break;
    case Verdict::Null:
        stored = f.set(obj, nullptr);
        break;
    case Verdict::Taken:
        stored = readRules::store(obj, f, v);
        break;
    }
    if (!stored)
        f.set(obj, f.defaultValue);
}

// A JSON value as a value source.
class JsonSource {
public:
    explicit JsonSource(const Json& value)
        : value_(&value)
    { }

    bool isNull() const { return value_->is_null(); }
    bool isBoolean() const { return value_->is_boolean(); }
    bool isNumber() const { return value_->is_number(); }
    bool isString() const { return value_->is_string(); }
    bool isArray() const { return value_->is_array(); }
    bool isObject() const { return value_->is_object(); }
    bool boolean() const { return value_->get<bool>(); }
    double number() const { return value_->get<double>(); }
    const std::string& string() const { return value_->get_ref<const std::string&>(); }
    template <typename Visit> bool everyItem(Visit visit) const
    {
        for (const Json& item : *value_) {
            if (!visit(JsonSource(item)))
                return false;
        }
        return true;
    }
    std::optional<JsonSource> find(std::string_view key) const
    {
        if (!value_->is_object())
            return std::nullopt;
        auto it = value_->find(key);
        return it == value_->end() ? std::nullopt : std::optional<JsonSource>(JsonSource(*it));
    }
    Json toJson() const { return *value_; }
    SharedJson toShared() const { return SharedJson(*value_); }
    const Json& json() const { return *value_; }

private:
    const Json* value_;
};

} // namespace brivo
