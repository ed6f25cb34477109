#include "engine/model/Instantiator.h"

#include "engine/model/Id.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/ReadRules.h"
#include "engine/model/ShapeUtils.h"
#include "engine/model/Store.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace brivo {

void Instantiator::registerType(const std::string& type, Constructor constructor)
{
    if (!fnMap.count(type))
        order_.push_back(type);
    fnMap[type] = std::move(constructor);
}

namespace {

// References within a subtree resolved to the subtree's own objects.
ObjPtr linkedWithin(ObjPtr obj)
{
    if (obj->children.empty()) {
        // The subtree is the object alone: only a reference to itself resolves, and a
        // table of one entry for each shape of a paste costs more than the rest of it.
        for (const Field& f : obj->fields().rows()) {
            if (f.isRef && f.getRef(*obj).isId() && f.getRef(*obj).id() == obj->id)
                f.setRef(*obj, Ref(obj));
        }
        return obj;
    }
    IdMap idMap;
    obj->traverse([&](Obj& o, Obj*) { idMap.emplace(o.id, o.self()); });
    obj->traverse([&](Obj& o, Obj*) { o.resolveRefs(idMap, false); });
    return obj;
}

} // namespace

ObjPtr Instantiator::createFromJson(const Json& json) const
{
    return build(json, 0);
}

ObjPtr Instantiator::build(const Json& json, int depth) const
{
    if (!json.is_object() || !json.contains("type"))
        return nullptr;
    const Json& typeJson = json["type"];
    std::string type = typeJson.is_string() ? typeJson.get<std::string>() : toJsonText(typeJson);
    auto it = fnMap.find(type);
    if (it == fnMap.end() || !typeJson.is_string())
        throw Error("No registered type \"" + type + "\" in factory");
    if (depth >= maxDepth)
        throw Error("Document nested too deeply");

    ObjPtr obj;
    {
        const StoredIds stored;
        obj = it->second();
    }
    auto id = json.find("id");
    if (id == json.end() || !id->is_string())
        obj->id = newId();
    obj->fromJSON(json);
    auto children = json.find("children");
    if (children != json.end() && children->is_array()) {
        obj->children.clear();
        for (const Json& childJson : *children) {
            ObjPtr child = build(childJson, depth + 1);
            if (!child)
                throw Error("Invalid child object in \"" + type + "\"");
            child->parent = obj.get();
            obj->children.push_back(std::move(child));
        }
    }

    return linkedWithin(std::move(obj));
}

void Instantiator::reassignIds(Obj& obj) const
{
    obj.traverse([](Obj& o, Obj*) { o.id = newId(); });
}

ObjPtr Instantiator::clone(const Obj& obj) const
{
    ObjPtr copy = createFromJson(obj.toJSON(true));
    if (!copy)
        return nullptr;
    copy->parent = nullptr;
    reassignIds(*copy);
    return copy;
}

Instantiator& shapeInstantiator()
{
    static Instantiator instance;
    return instance;
}

namespace {

// A member by its place in the object: every object of one class has it at the same place,
// and a field's own accessor is a call through a function object.
template <typename M> M& memberOf(Obj& obj, ptrdiff_t at)
{
    return *reinterpret_cast<M*>(reinterpret_cast<char*>(&obj) + at);
}

template <typename M> const M& memberOf(const Obj& obj, ptrdiff_t at)
{
    return *reinterpret_cast<const M*>(reinterpret_cast<const char*>(&obj) + at);
}

// to's member set to from's, for the kinds that have a member.
void copyMember(const Field& f, ptrdiff_t at, const Obj& from, Obj& to)
{
    switch (f.memberKind) {
    case MemberKind::Json:
        memberOf<Json>(to, at) = memberOf<Json>(from, at);
        return;
    case MemberKind::SharedJson:
        memberOf<SharedJson>(to, at) = memberOf<SharedJson>(from, at);
        return;
    case MemberKind::Number:
        memberOf<double>(to, at) = memberOf<double>(from, at);
        return;
    case MemberKind::Boolean:
        memberOf<bool>(to, at) = memberOf<bool>(from, at);
        return;
    case MemberKind::String:
        memberOf<std::string>(to, at) = memberOf<std::string>(from, at);
        return;
    case MemberKind::FreeText:
        memberOf<FreeText>(to, at) = memberOf<FreeText>(from, at);
        return;
    case MemberKind::Atom:
        memberOf<Atom>(to, at) = memberOf<Atom>(from, at);
        return;
    case MemberKind::Point:
        memberOf<Point>(to, at) = memberOf<Point>(from, at);
        return;
    case MemberKind::OptionalPoint:
        memberOf<std::optional<Point>>(to, at) = memberOf<std::optional<Point>>(from, at);
        return;
    case MemberKind::Numbers:
        memberOf<std::vector<double>>(to, at) = memberOf<std::vector<double>>(from, at);
        return;
    case MemberKind::Strings:
        memberOf<std::vector<std::string>>(to, at) = memberOf<std::vector<std::string>>(from, at);
        return;
    case MemberKind::Booleans:
        memberOf<std::vector<bool>>(to, at) = memberOf<std::vector<bool>>(from, at);
        return;
    case MemberKind::NumberList:
        memberOf<NumberList>(to, at) = memberOf<NumberList>(from, at);
        return;
    case MemberKind::BooleanList:
        memberOf<BooleanList>(to, at) = memberOf<BooleanList>(from, at);
        return;
    case MemberKind::StringList:
        memberOf<StringList>(to, at) = memberOf<StringList>(from, at);
        return;
    case MemberKind::Points:
        memberOf<Path>(to, at) = memberOf<Path>(from, at);
        return;
    case MemberKind::Other:
        return;
    }
}

// A fresh object of one type with every field as reading leaves it when the key is absent.
struct Prototype {
    ObjPtr obj;
    bool custom = false; // a reader of its own, which may look at the whole object
    std::vector<ptrdiff_t> offsets; // of each row's member, -1 for none
};

class Prototypes {
public:
    explicit Prototypes(const Instantiator& instantiator)
        : instantiator_(instantiator)
    { }

    const Instantiator::Constructor& constructor(const std::string& type) const
    {
        auto it = instantiator_.fnMap.find(type);
        if (it == instantiator_.fnMap.end())
            throw Error("No registered type \"" + type + "\" in factory");
        return it->second;
    }

    const Prototype& of(const std::string& type)
    {
        auto [it, made] = made_.try_emplace(type);
        if (!made)
            return it->second;
        Prototype& p = it->second;
        {
            const StoredIds stored;
            p.obj = constructor(type)();
        }
        for (const Field& f : p.obj->fields().rows()) {
            p.offsets.push_back(f.member
                    ? static_cast<const char*>(f.member(*p.obj)) - reinterpret_cast<const char*>(p.obj.get())
                    : -1);
            if (f.isRef)
                f.setRef(*p.obj, Ref());
            else if (f.read.rule() == ReadRule::Custom)
                p.custom = true;
            else
                f.set(*p.obj, f.defaultValue);
        }
        return p;
    }

private:
    const Instantiator& instantiator_;
    std::unordered_map<std::string, Prototype> made_;
};

// Whether the JSON text of what a copy reads reads back as that JSON itself, for a copy that
// stands in for its text read back: numbers that print as null or lose their sign or their
// kind, texts that print otherwise than they are, and nesting near the reader's limit do not.
struct TextCheck {
    bool stable = true;

    void number(double x)
    {
        if (!std::isfinite(x) || (x == 0 && std::signbit(x)))
            stable = false;
    }
    void text(const std::string& s)
    {
        if (!jsonTextKeepsBytes(s))
            stable = false;
    }
    // typed: read into a member of numbers, where an integer and a double are the same.
    void value(const Json& v, bool typed, int depth = 0)
    {
        switch (v.type()) {
        case Json::value_t::null:
        case Json::value_t::boolean:
            return;
        case Json::value_t::string:
            return text(v.get_ref<const std::string&>());
        case Json::value_t::number_float: {
            const double x = v.get<double>();
            number(x);
            if (!typed && std::trunc(x) == x)
                stable = false;
            return;
        }
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            if (!typed)
                stable = false;
            return;
        case Json::value_t::array:
        case Json::value_t::object:
            if (depth > 64) {
                stable = false;
                return;
            }
            for (auto it = v.begin(); it != v.end() && stable; ++it) {
                if (v.is_object())
                    text(it.key());
                value(it.value(), typed, depth + 1);
            }
            return;
        default:
            stable = false;
            return;
        }
    }
};

// The key left out of the written object: reading gives the default.
void readAbsent(const Field& f, ptrdiff_t at, Obj& to, const Obj& prototype)
{
    if (f.memberKind == MemberKind::Other)
        f.set(to, f.defaultValue);
    else
        copyMember(f, at, prototype, to);
}

// Written as toJSON writes it, then read as fromJSON reads it.
void viaJson(const Field& f, ptrdiff_t at, const Obj& from, Obj& to, const Obj& prototype, TextCheck* check)
{
    const Json written = f.written(from);
    if (written.is_discarded() || jsonTextEquals(written, f.defaultValue)) {
        // Left out of the tree, but a text written straight from the objects holds it.
        if (check && written.is_discarded())
            check->stable = false;
        readAbsent(f, at, to, prototype);
        return;
    }
    if (check) {
        const MemberKind kind = f.memberKind;
        check->value(
            written, kind != MemberKind::Json && kind != MemberKind::SharedJson && kind != MemberKind::Other);
    }
    readField(to, f, JsonSource(written));
}

bool textRule(ReadRule rule)
{
    return rule == ReadRule::Any || rule == ReadRule::String || rule == ReadRule::Enum
        || rule == ReadRule::Color;
}

// A text that is written (not the default): whether its reader takes it.
bool takesText(const Field& f, const std::string& text)
{
    switch (f.read.rule()) {
    case ReadRule::Enum: {
        const auto& table = f.read.table();
        return std::find(table.begin(), table.end(), text) != table.end();
    }
    case ReadRule::Color:
        return !text.empty() && (text[0] == '#' || text[0] == '$');
    default:
        return true;
    }
}

// Rules that read a list of the member's own items.
bool listRule(ReadRule rule, ReadRule own)
{
    return rule == own || rule == ReadRule::Any || rule == ReadRule::ArrayAny;
}

// A list that is written: whether its reader takes it.
bool takesList(const Field& f, size_t size)
{
    const ReadRule rule = f.read.rule();
    if (rule == ReadRule::Any || rule == ReadRule::ArrayAny || rule == ReadRule::ArrayString)
        return true;
    const auto& length = f.read.length();
    return !length || *length == size;
}

// Whether cutting leaves the number as it is, to the bit.
bool cutKeeps(double x, int digits)
{
    const double c = shapeUtils::cut(x, digits);
    return c == x && std::signbit(c) == std::signbit(x);
}

// The items of a written list against the default's, as their texts compare.
template <typename List, typename Equal> bool listTextEquals(const List& list, const Json& value, Equal equal)
{
    if (!value.is_array() || value.size() != list.size())
        return false;
    size_t i = 0;
    for (const auto& item : list) {
        if (!equal(item, value[i++]))
            return false;
    }
    return true;
}

// One value field, as writing and reading it would leave it; the common member kinds
// without a JSON value in between.
void copyValue(const Field& f, ptrdiff_t at, const Obj& from, Obj& to, const Obj& prototype, TextCheck* check)
{
    const ReadRule rule = f.read.rule();
    const Json& byDefault = f.defaultValue;
    switch (f.memberKind) {
    case MemberKind::Number: {
        if (rule != ReadRule::Number && rule != ReadRule::Any)
            break;
        double value = memberOf<double>(from, at);
        if (f.cutDigits >= 0)
            value = shapeUtils::cut(value, f.cutDigits);
        if (jsonTextEquals(Json(value), byDefault)) {
            readAbsent(f, at, to, prototype);
            return;
        }
        if (check)
            check->number(value);
        memberOf<double>(to, at) = value;
        return;
    }
    case MemberKind::Boolean: {
        if (rule != ReadRule::Boolean && rule != ReadRule::Any)
            break;
        const bool value = memberOf<bool>(from, at);
        if (jsonTextEquals(Json(value), byDefault))
            readAbsent(f, at, to, prototype);
        else
            memberOf<bool>(to, at) = value;
        return;
    }
    case MemberKind::String:
    case MemberKind::FreeText:
    case MemberKind::Atom: {
        if (!textRule(rule))
            break;
        const std::string& text = f.memberKind == MemberKind::String ? memberOf<std::string>(from, at)
            : f.memberKind == MemberKind::FreeText                   ? memberOf<FreeText>(from, at).str()
                                                                     : memberOf<Atom>(from, at).str();
        if (byDefault.is_string() && jsonStringTextEquals(text, byDefault.get_ref<const std::string&>())) {
            readAbsent(f, at, to, prototype);
            return;
        }
        if (check)
            check->text(text);
        if (takesText(f, text))
            copyMember(f, at, from, to);
        else
            readAbsent(f, at, to, prototype);
        return;
    }
    case MemberKind::Json:
    case MemberKind::SharedJson: {
        if ((rule != ReadRule::Any && rule != ReadRule::ArrayAny) || f.cutDigits >= 0)
            break;
        const Json& value = f.memberKind == MemberKind::Json ? memberOf<Json>(from, at)
                                                             : memberOf<SharedJson>(from, at).get();
        if (value.is_discarded() || jsonTextEquals(value, byDefault)) {
            if (check && value.is_discarded())
                check->stable = false;
            readAbsent(f, at, to, prototype);
            return;
        }
        if (check)
            check->value(value, false);
        if (rule == ReadRule::ArrayAny && !value.is_array())
            readAbsent(f, at, to, prototype);
        else
            copyMember(f, at, from, to);
        return;
    }
    case MemberKind::NumberList: {
        if (!listRule(rule, ReadRule::ArrayNumber))
            break;
        const NumberList& list = memberOf<NumberList>(from, at);
        // A cut that moves an item makes a list of its own: the long way.
        if (f.cutDigits >= 0
            && !std::all_of(list.begin(), list.end(), [&](double x) { return cutKeeps(x, f.cutDigits); }))
            break;
        if (listTextEquals(
                list, byDefault, [](double x, const Json& d) { return jsonTextEquals(Json(x), d); })) {
            readAbsent(f, at, to, prototype);
            return;
        }
        if (check) {
            for (double x : list)
                check->number(x);
        }
        if (takesList(f, list.size()))
            copyMember(f, at, from, to);
        else
            readAbsent(f, at, to, prototype);
        return;
    }
    case MemberKind::BooleanList: {
        if (!listRule(rule, ReadRule::ArrayBoolean))
            break;
        const BooleanList& list = memberOf<BooleanList>(from, at);
        if (listTextEquals(list, byDefault, [](bool x, const Json& d) { return jsonTextEquals(Json(x), d); })
            || !takesList(f, list.size()))
            readAbsent(f, at, to, prototype);
        else
            copyMember(f, at, from, to);
        return;
    }
    case MemberKind::StringList: {
        if (!listRule(rule, ReadRule::ArrayString))
            break;
        const StringList& list = memberOf<StringList>(from, at);
        if (listTextEquals(list, byDefault, [](const std::string& x, const Json& d) {
                return d.is_string() && jsonStringTextEquals(x, d.get_ref<const std::string&>());
            })) {
            readAbsent(f, at, to, prototype);
            return;
        }
        if (check) {
            for (const std::string& x : list)
                check->text(x);
        }
        if (takesList(f, list.size()))
            copyMember(f, at, from, to);
        else
            readAbsent(f, at, to, prototype);
        return;
    }
    case MemberKind::Points: {
        if (rule != ReadRule::ArrayPoint || !byDefault.is_array() || !byDefault.empty())
            break;
        const Path& path = memberOf<Path>(from, at);
        if (path.empty()) {
            readAbsent(f, at, to, prototype);
            return;
        }
        Path& out = memberOf<Path>(to, at);
        if (f.cutDigits < 0) {
            out = path;
        } else {
            out.resize(path.size());
            for (size_t i = 0; i < path.size(); ++i)
                out[i] = shapeUtils::cutPoint(path[i], f.cutDigits);
        }
        if (check) {
            for (const Point& p : out) {
                check->number(p[0]);
                check->number(p[1]);
            }
        }
        return;
    }
    default:
        break;
    }
    viaJson(f, at, from, to, prototype, check);
}

// A copy of one object's own fields, its references as the ids written for them.
void copyFields(const Obj& from, Obj& to, const Prototype& prototype, TextCheck* check)
{
    if (check)
        check->text(from.id);
    if (prototype.custom || typeid(from) != typeid(to)) {
        if (check)
            check->stable = false;
        // Rare enough to take the long way: a reader of its own sees the whole object.
        to.fromJSON(from.toJSON(true));
        return;
    }
    const Obj& proto = *prototype.obj;
    const std::vector<Field>& rows = to.fields().rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const Field& f = rows[i];
        if (f.isRef) {
            // Written as the live target's id or as null, which reads as no reference.
            const Ref ref = f.getRef(from);
            if (auto target = ref.object()) {
                if (check)
                    check->text(target->id);
                f.setRef(to, Ref(std::string(target->id)));
            } else {
                f.setRef(to, Ref());
            }
            continue;
        }
        copyValue(f, prototype.offsets[i], from, to, proto, check);
    }
}

ObjPtr buildCopy(const Obj& from, int depth, Prototypes& prototypes, TextCheck* check = nullptr)
{
    const std::string& type = from.type.str();
    const Instantiator::Constructor& constructor = prototypes.constructor(type);
    if (depth >= Instantiator::maxDepth)
        throw Error("Document nested too deeply");
    const Prototype& prototype = prototypes.of(type);
    ObjPtr obj;
    {
        const StoredIds stored;
        obj = constructor();
    }
    obj->id = from.id;
    // Objects nest two levels deep in their text, which is read to a limit of its own.
    if (check && depth > 100)
        check->stable = false;
    copyFields(from, *obj, prototype, check);
    if (!from.children.empty()) {
        obj->children.clear();
        obj->children.reserve(from.children.size());
        for (const ObjPtr& child : from.children) {
            ObjPtr copy = buildCopy(*child, depth + 1, prototypes, check);
            copy->parent = obj.get();
            obj->children.push_back(std::move(copy));
        }
    }
    // References within each subtree to the copies, as reading a tree links them.
    return linkedWithin(std::move(obj));
}

// The links that may keep pointing into the document: a shape's reference
// and a mirror's subject. Connector ends always follow the copies, or drop.
bool keepsDocumentLink(const Field& field)
{
    return field.name == "reference" || field.name == "subject";
}

} // namespace

void linkCopyRefs(Obj& obj, const IdMap& copies, const IdMap& kept)
{
    for (const Field& f : obj.fields().rows()) {
        if (!f.isRef)
            continue;
        const Ref ref = f.getRef(obj);
        if (!ref.isId())
            continue;
        ObjPtr target;
        if (keepsDocumentLink(f)) {
            if (auto it = kept.find(ref.id()); it != kept.end())
                target = it->second;
        }
        if (!target) {
            if (auto it = copies.find(ref.id()); it != copies.end())
                target = it->second;
        }
        f.setRef(obj, target ? Ref(target) : Ref());
    }
}

ObjPtr copyTree(const Instantiator& instantiator, const Obj& obj)
{
    Prototypes prototypes(instantiator);
    return buildCopy(obj, 0, prototypes);
}

namespace {

// The steps of deserializeShapes after building: links between the copies, links kept to the
// document, new ids.
std::vector<ObjPtr> finishCopies(Store& store, std::vector<ObjPtr> top,
    const std::function<IdMap(Store&, const std::vector<ObjPtr>&)>& extraRefs)
{
    IdMap copies;
    for (const ObjPtr& obj : top)
        obj->traverse([&](Obj& o, Obj*) { copies.emplace(o.id, o.self()); });
    const IdMap kept = extraRefs ? extraRefs(store, top) : IdMap();
    for (const ObjPtr& obj : top)
        obj->traverse([&](Obj& o, Obj*) { linkCopyRefs(o, copies, kept); });
    for (const ObjPtr& obj : top) {
        obj->traverse([](Obj& o, Obj*) { o.id = newId(); });
        obj->parent = nullptr;
    }
    return top;
}

// The same objects again, field by field: a copy that nothing reads or writes in between.
ObjPtr cloneExactly(const Obj& from, Prototypes& prototypes, std::vector<std::pair<const Obj*, Obj*>>& pairs)
{
    ObjPtr obj;
    {
        const StoredIds stored;
        obj = prototypes.constructor(from.type.str())();
    }
    obj->id = from.id;
    const std::vector<Field>& rows = obj->fields().rows();
    const Prototype& prototype = prototypes.of(from.type.str());
    const Obj& made = *obj;
    if (typeid(from) != typeid(made)) {
        obj->fromJSON(from.toJSON(false, true, true));
    } else {
        for (size_t i = 0; i < rows.size(); ++i) {
            const Field& f = rows[i];
            if (f.isRef)
                continue;
            if (f.memberKind == MemberKind::Other)
                f.set(*obj, f.get(from));
            else
                copyMember(f, prototype.offsets[i], from, *obj);
        }
    }
    pairs.emplace_back(&from, obj.get());
    if (!from.children.empty()) {
        obj->children.clear();
        obj->children.reserve(from.children.size());
        for (const ObjPtr& child : from.children) {
            ObjPtr copy = cloneExactly(*child, prototypes, pairs);
            copy->parent = obj.get();
            obj->children.push_back(std::move(copy));
        }
    }
    return obj;
}

} // namespace

std::vector<ObjPtr> copyShapes(Store& store, const std::vector<ObjPtr>& shapes,
    const std::function<IdMap(Store&, const std::vector<ObjPtr>&)>& extraRefs)
{
    Prototypes prototypes(store.instantiator);
    std::vector<ObjPtr> top;
    for (const ObjPtr& shape : filterTopLevel(shapes))
        top.push_back(buildCopy(*shape, 0, prototypes));
    return finishCopies(store, std::move(top), extraRefs);
}

std::optional<std::vector<ObjPtr>> readableShapes(
    const Instantiator& instantiator, const std::vector<ObjPtr>& shapes)
{
    Prototypes prototypes(instantiator);
    TextCheck check;
    std::vector<ObjPtr> out;
    try {
        for (const ObjPtr& shape : filterTopLevel(shapes)) {
            out.push_back(buildCopy(*shape, 0, prototypes, &check));
            if (!check.stable)
                return std::nullopt;
        }
    } catch (const Error&) {
        // Reading the text fails the same way, and says so when it is read.
        return std::nullopt;
    }
    return out;
}

std::vector<ObjPtr> copyReadShapes(Store& store, const std::vector<ObjPtr>& read,
    const std::function<IdMap(Store&, const std::vector<ObjPtr>&)>& extraRefs)
{
    Prototypes prototypes(store.instantiator);
    std::vector<std::pair<const Obj*, Obj*>> pairs;
    std::vector<ObjPtr> top;
    top.reserve(read.size());
    for (const ObjPtr& obj : read)
        top.push_back(cloneExactly(*obj, prototypes, pairs));
    std::unordered_map<const Obj*, Obj*> cloneOf;
    cloneOf.reserve(pairs.size());
    for (const auto& [from, to] : pairs)
        cloneOf.emplace(from, to);
    for (const auto& [from, to] : pairs) {
        for (const Field& f : to->fields().rows()) {
            if (!f.isRef)
                continue;
            const Ref ref = f.getRef(*from);
            const auto target = ref.object();
            const auto it = target ? cloneOf.find(target.get()) : cloneOf.end();
            f.setRef(*to, it != cloneOf.end() ? Ref(it->second->self()) : ref);
        }
    }
    return finishCopies(store, std::move(top), extraRefs);
}

} // namespace brivo
