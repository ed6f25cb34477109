#include "engine/model/Instantiator.h"

#include "engine/model/Id.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/ReadRules.h"
#include "engine/model/ShapeUtils.h"
#include "engine/model/Store.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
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

// What a copy does with one value: leave the key out (the reader's default) or keep the value,
// and whether its text reads back as written. The same for every object that shares the value.
struct Verdict {
    bool absent = false;
    bool stable = true;
    bool longWay = false; // neither: written and read as JSON
};

// A value shared by objects (an atom, a list, a JSON member) with the verdict on it: most
// objects of a copy share their defaults, and a value shared is the same value.
template <typename V> struct Memo {
    std::optional<V> value;
    Verdict verdict;
};

// A row's default as each member kind compares with it, and the verdicts seen last.
struct RowPlan {
    ptrdiff_t offset = -1; // of the member, -1 for none
    // As a number's text compares with it.
    bool defaultPrintsNull = false;
    bool defaultIsNumber = false;
    double defaultNumber = 0;
    // As a boolean's text compares with it.
    std::optional<bool> defaultBoolean;
    // As a text's compares with it.
    const std::string* defaultString = nullptr;
    bool defaultStringKeepsBytes = true;
    // As a point's text compares with it, when it is two numbers.
    std::optional<Point> defaultPoint;
    // As the document text of a JSON member compares with it.
    std::string defaultText;

    Memo<Atom> atom;
    Memo<SharedJson> json;
    Memo<NumberList> numbers;
    Memo<BooleanList> booleans;
    Memo<StringList> strings;
};

// A fresh object of one type with every field as reading leaves it when the key is absent.
struct Prototype {
    ObjPtr obj;
    const Instantiator::Constructor* constructor = nullptr;
    bool custom = false; // a reader of its own, which may look at the whole object
    std::vector<ptrdiff_t> offsets; // of each row's member, -1 for none
    std::vector<RowPlan> rows;
    std::vector<const Field*> refs; // the reference rows
};

RowPlan planRow(const Field& f, ptrdiff_t offset)
{
    RowPlan row;
    row.offset = offset;
    const Json& d = f.defaultValue;
    row.defaultPrintsNull = jsonPrintsNull(d);
    row.defaultIsNumber = d.is_number();
    if (row.defaultIsNumber && !row.defaultPrintsNull)
        row.defaultNumber = d.get<double>();
    if (d.is_boolean())
        row.defaultBoolean = d.get<bool>();
    if (d.is_string()) {
        row.defaultString = &d.get_ref<const std::string&>();
        row.defaultStringKeepsBytes = jsonTextKeepsBytes(*row.defaultString);
    }
    if (d.is_array() && d.size() == 2 && d[0].is_number() && d[1].is_number() && !jsonPrintsNull(d[0])
        && !jsonPrintsNull(d[1]))
        row.defaultPoint = Point { d[0].get<double>(), d[1].get<double>() };
    if (f.memberKind == MemberKind::SharedJson)
        row.defaultText = toJsonText(d);
    return row;
}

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

    // Types are atoms: the same type is the same text, and a copy is mostly of one type.
    Prototype& of(const std::string& type)
    {
        if (&type == lastType_)
            return *last_;
        auto it = made_.find(type);
        if (it == made_.end()) {
            Prototype p;
            plan(type, p);
            it = made_.emplace(type, std::move(p)).first;
        }
        Prototype& p = it->second;
        lastType_ = &type;
        last_ = &p;
        return p;
    }

private:
    void plan(const std::string& type, Prototype& p)
    {
        p.constructor = &constructor(type);
        {
            const StoredIds stored;
            p.obj = (*p.constructor)();
        }
        for (const Field& f : p.obj->fields().rows()) {
            const ptrdiff_t offset = f.member
                ? static_cast<const char*>(f.member(*p.obj)) - reinterpret_cast<const char*>(p.obj.get())
                : -1;
            p.offsets.push_back(offset);
            p.rows.push_back(planRow(f, offset));
            if (f.isRef) {
                f.setRef(*p.obj, Ref());
                p.refs.push_back(&f);
            } else if (f.read.rule() == ReadRule::Custom) {
                p.custom = true;
            } else {
                f.set(*p.obj, f.defaultValue);
            }
        }
    }

    const Instantiator& instantiator_;
    std::unordered_map<std::string, Prototype> made_;
    const std::string* lastType_ = nullptr;
    Prototype* last_ = nullptr;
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

// Whether a number written for the row prints as its default does.
bool numberIsDefault(const RowPlan& row, double x)
{
    if (!std::isfinite(x))
        return row.defaultPrintsNull;
    return !row.defaultPrintsNull && row.defaultIsNumber && x == row.defaultNumber;
}

// A text written for the row (as a string, a free text or an atom).
Verdict textVerdict(const Field& f, const RowPlan& row, const std::string& text)
{
    Verdict v;
    if (row.defaultString && text == *row.defaultString) {
        v.absent = true;
        return v;
    }
    const bool keeps = jsonTextKeepsBytes(text);
    // Well-formed texts print alike only when they are alike.
    if (row.defaultString && (!keeps || !row.defaultStringKeepsBytes)
        && jsonStringTextEquals(text, *row.defaultString)) {
        v.absent = true;
        return v;
    }
    v.stable = keeps;
    v.absent = !takesText(f, text);
    return v;
}

// A JSON member written for the row.
Verdict jsonVerdict(const Field& f, const Json& value)
{
    Verdict v;
    if (value.is_discarded()) {
        // Left out of the tree, but a text written straight from the objects holds it.
        v.absent = true;
        v.stable = false;
        return v;
    }
    if (jsonTextEquals(value, f.defaultValue)) {
        v.absent = true;
        return v;
    }
    TextCheck check;
    check.value(value, false);
    v.stable = check.stable;
    v.absent = f.read.rule() == ReadRule::ArrayAny && !value.is_array();
    return v;
}

// What the check makes of a JSON value held as the text the document writer gave it, told
// from the text without parsing it: every number there reads back as an integer or as a
// double, and only a double with a fraction keeps its kind. None when the text might not be
// the one its value prints (a key twice in one object, bytes that are not UTF-8): the value
// must be looked at then.
std::optional<bool> writtenTextStable(std::string_view text)
{
    if (!jsonTextKeepsBytes(text))
        return std::nullopt;
    bool stable = true;
    // The keys of each open object (none for a list).
    std::vector<std::vector<std::string_view>> open;
    std::vector<bool> isObject;
    bool key = false;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        switch (c) {
        case '{':
        case '[':
            if (open.size() > 64)
                stable = false;
            open.emplace_back();
            isObject.push_back(c == '{');
            key = c == '{';
            ++i;
            break;
        case '}':
        case ']':
            if (open.empty())
                return std::nullopt;
            open.pop_back();
            isObject.pop_back();
            key = false;
            ++i;
            break;
        case ',':
            key = !isObject.empty() && isObject.back();
            ++i;
            break;
        case ':':
            key = false;
            ++i;
            break;
        case '"': {
            size_t j = i + 1;
            while (j < n && text[j] != '"')
                j += text[j] == '\\' ? 2 : 1;
            if (j >= n)
                return std::nullopt;
            const std::string_view s = text.substr(i, j + 1 - i);
            if (key) {
                std::vector<std::string_view>& keys = open.back();
                if (std::find(keys.begin(), keys.end(), s) != keys.end())
                    return std::nullopt;
                keys.push_back(s);
            }
            i = j + 1;
            break;
        }
        case 't':
        case 'f':
        case 'n':
            while (i < n && text[i] >= 'a' && text[i] <= 'z')
                ++i;
            break;
        default: {
            size_t j = i;
            bool fraction = false;
            while (j < n
                && ((text[j] >= '0' && text[j] <= '9') || text[j] == '-' || text[j] == '+' || text[j] == '.'
                    || text[j] == 'e' || text[j] == 'E')) {
                fraction |= text[j] == '.' || text[j] == 'e' || text[j] == 'E';
                ++j;
            }
            if (j == i)
                return std::nullopt;
            if (!fraction) {
                stable = false; // an integer, or a double that is one
            } else {
                const std::string token(text.substr(i, j - i));
                const double x = std::strtod(token.c_str(), nullptr);
                if (!std::isfinite(x) || std::trunc(x) == x)
                    stable = false;
            }
            i = j;
            break;
        }
        }
    }
    if (!open.empty())
        return std::nullopt;
    return stable;
}

// A shared JSON member written for the row: one held as the document writer's text is
// judged from that text, as the writer leaves it out when it is its default's.
Verdict sharedJsonVerdict(const Field& f, const RowPlan& row, const SharedJson& value)
{
    if (const auto text = value.text(); text && !text->empty()) {
        if (*text == row.defaultText) {
            Verdict v;
            v.absent = true;
            return v;
        }
        if (const auto stable = writtenTextStable(*text)) {
            Verdict v;
            v.stable = *stable;
            v.absent = f.read.rule() == ReadRule::ArrayAny && text->front() != '[';
            return v;
        }
    }
    return jsonVerdict(f, value.get());
}

Verdict numberListVerdict(const Field& f, const NumberList& list)
{
    Verdict v;
    // A cut that moves an item makes a list of its own: the long way.
    if (f.cutDigits >= 0
        && !std::all_of(list.begin(), list.end(), [&](double x) { return cutKeeps(x, f.cutDigits); })) {
        v.longWay = true;
        return v;
    }
    if (listTextEquals(
            list, f.defaultValue, [](double x, const Json& d) { return jsonTextEquals(Json(x), d); })) {
        v.absent = true;
        return v;
    }
    TextCheck check;
    for (double x : list)
        check.number(x);
    v.stable = check.stable;
    v.absent = !takesList(f, list.size());
    return v;
}

Verdict booleanListVerdict(const Field& f, const BooleanList& list)
{
    Verdict v;
    v.absent = listTextEquals(list, f.defaultValue, [](bool x, const Json& d) {
        return jsonTextEquals(Json(x), d);
    }) || !takesList(f, list.size());
    return v;
}

Verdict stringListVerdict(const Field& f, const StringList& list)
{
    Verdict v;
    if (listTextEquals(list, f.defaultValue, [](const std::string& x, const Json& d) {
            return d.is_string() && jsonStringTextEquals(x, d.get_ref<const std::string&>());
        })) {
        v.absent = true;
        return v;
    }
    v.stable
        = std::all_of(list.begin(), list.end(), [](const std::string& x) { return jsonTextKeepsBytes(x); });
    v.absent = !takesList(f, list.size());
    return v;
}

// The verdict on a shared value, worked out again only for another value than the last.
template <typename V, typename Same, typename Judge>
const Verdict& memoVerdict(Memo<V>& memo, const V& value, Same same, Judge judge)
{
    if (!memo.value || !same(*memo.value, value)) {
        memo.verdict = judge();
        memo.value = value;
    }
    return memo.verdict;
}

// The member copied or left to the reader's default, as the verdict says.
void apply(const Verdict& v, const Field& f, ptrdiff_t at, const Obj& from, Obj& to, const Obj& prototype,
    TextCheck* check)
{
    if (check && !v.stable)
        check->stable = false;
    if (v.absent)
        readAbsent(f, at, to, prototype);
    else
        copyMember(f, at, from, to);
}

// One value field, as writing and reading it would leave it; the common member kinds
// without a JSON value in between.
void copyValue(const Field& f, RowPlan& row, const Obj& from, Obj& to, const Obj& prototype, TextCheck* check)
{
    const ptrdiff_t at = row.offset;
    const ReadRule rule = f.read.rule();
    switch (f.memberKind) {
    case MemberKind::Number: {
        if (rule != ReadRule::Number && rule != ReadRule::Any)
            break;
        double value = memberOf<double>(from, at);
        if (f.cutDigits >= 0)
            value = shapeUtils::cut(value, f.cutDigits);
        if (numberIsDefault(row, value)) {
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
        if (row.defaultBoolean && *row.defaultBoolean == value)
            readAbsent(f, at, to, prototype);
        else
            memberOf<bool>(to, at) = value;
        return;
    }
    case MemberKind::Point: {
        if (rule != ReadRule::Point || !row.defaultPoint)
            break;
        Point p = memberOf<Point>(from, at);
        if (f.cutDigits >= 0)
            p = { shapeUtils::cut(p[0], f.cutDigits), shapeUtils::cut(p[1], f.cutDigits) };
        const Point& d = *row.defaultPoint;
        if (std::isfinite(p[0]) && std::isfinite(p[1]) && p[0] == d[0] && p[1] == d[1]) {
            readAbsent(f, at, to, prototype);
            return;
        }
        if (check) {
            check->number(p[0]);
            check->number(p[1]);
        }
        memberOf<Point>(to, at) = p;
        return;
    }
    case MemberKind::String:
    case MemberKind::FreeText: {
        if (!textRule(rule))
            break;
        const std::string& text = f.memberKind == MemberKind::String ? memberOf<std::string>(from, at)
                                                                     : memberOf<FreeText>(from, at).str();
        return apply(textVerdict(f, row, text), f, at, from, to, prototype, check);
    }
    case MemberKind::Atom: {
        if (!textRule(rule))
            break;
        const Atom& value = memberOf<Atom>(from, at);
        const Verdict& v = memoVerdict(
            row.atom, value, [](const Atom& a, const Atom& b) { return a == b; },
            [&] { return textVerdict(f, row, value.str()); });
        return apply(v, f, at, from, to, prototype, check);
    }
    case MemberKind::Json: {
        if ((rule != ReadRule::Any && rule != ReadRule::ArrayAny) || f.cutDigits >= 0)
            break;
        return apply(jsonVerdict(f, memberOf<Json>(from, at)), f, at, from, to, prototype, check);
    }
    case MemberKind::SharedJson: {
        if ((rule != ReadRule::Any && rule != ReadRule::ArrayAny) || f.cutDigits >= 0)
            break;
        const SharedJson& value = memberOf<SharedJson>(from, at);
        const Verdict& v = memoVerdict(
            row.json, value, [](const SharedJson& a, const SharedJson& b) { return a.sameAs(b); },
            [&] { return sharedJsonVerdict(f, row, value); });
        return apply(v, f, at, from, to, prototype, check);
    }
    case MemberKind::NumberList: {
        if (!listRule(rule, ReadRule::ArrayNumber))
            break;
        const NumberList& list = memberOf<NumberList>(from, at);
        const Verdict& v = memoVerdict(
            row.numbers, list, [](const NumberList& a, const NumberList& b) { return a.sameAs(b); },
            [&] { return numberListVerdict(f, list); });
        if (v.longWay)
            break;
        return apply(v, f, at, from, to, prototype, check);
    }
    case MemberKind::BooleanList: {
        if (!listRule(rule, ReadRule::ArrayBoolean))
            break;
        const BooleanList& list = memberOf<BooleanList>(from, at);
        const Verdict& v = memoVerdict(
            row.booleans, list, [](const BooleanList& a, const BooleanList& b) { return a.sameAs(b); },
            [&] { return booleanListVerdict(f, list); });
        return apply(v, f, at, from, to, prototype, check);
    }
    case MemberKind::StringList: {
        if (!listRule(rule, ReadRule::ArrayString))
            break;
        const StringList& list = memberOf<StringList>(from, at);
        const Verdict& v = memoVerdict(
            row.strings, list, [](const StringList& a, const StringList& b) { return a.sameAs(b); },
            [&] { return stringListVerdict(f, list); });
        return apply(v, f, at, from, to, prototype, check);
    }
    case MemberKind::Points: {
        const Json& byDefault = f.defaultValue;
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
void copyFields(const Obj& from, Obj& to, Prototype& prototype, TextCheck* check)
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
        copyValue(f, prototype.rows[i], from, to, proto, check);
    }
}

ObjPtr buildCopy(const Obj& from, int depth, Prototypes& prototypes, TextCheck* check = nullptr)
{
    Prototype& prototype = prototypes.of(from.type.str());
    if (depth >= Instantiator::maxDepth)
        throw Error("Document nested too deeply");
    ObjPtr obj;
    {
        const StoredIds stored;
        obj = (*prototype.constructor)();
    }
    obj->id = from.id;
    // Objects nest two levels deep in their text, which is read to a limit of its own.
    if (check && depth > 100)
        check->stable = false;
    copyFields(from, *obj, prototype, check);
    if (from.children.empty() && obj->children.empty()) {
        // Alone in its subtree: only a reference to itself resolves.
        for (const Field* f : prototype.refs) {
            const Ref ref = f->getRef(*obj);
            if (ref.isId() && ref.id() == obj->id)
                f->setRef(*obj, Ref(obj));
        }
        return obj;
    }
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

namespace {

// One reference still written as an id, linked as linkCopyRefs links it.
void linkCopyRef(Obj& obj, const Field& f, const IdMap& copies, const IdMap& kept)
{
    const Ref ref = f.getRef(obj);
    if (!ref.isId())
        return;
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

} // namespace

void linkCopyRefs(Obj& obj, const IdMap& copies, const IdMap& kept)
{
    for (const Field& f : obj.fields().rows()) {
        if (f.isRef)
            linkCopyRef(obj, f, copies, kept);
    }
}

ObjPtr copyTree(const Instantiator& instantiator, const Obj& obj)
{
    Prototypes prototypes(instantiator);
    return buildCopy(obj, 0, prototypes);
}

namespace {

// The objects of the trees in the order traverse visits them.
void collect(Obj& obj, std::vector<Obj*>& out)
{
    out.push_back(&obj);
    for (auto it = obj.children.rbegin(); it != obj.children.rend(); ++it)
        collect(**it, out);
}

// The reference rows of each table met, the last one first: a copy is mostly of one type.
class RefRows {
public:
    const std::vector<const Field*>& of(const Obj& obj)
    {
        const FieldTable* table = &obj.fields();
        if (table == lastTable_)
            return *last_;
        auto [it, made] = rows_.try_emplace(table);
        if (made) {
            for (const Field& f : table->rows()) {
                if (f.isRef)
                    it->second.push_back(&f);
            }
        }
        lastTable_ = table;
        last_ = &it->second;
        return *last_;
    }

private:
    std::unordered_map<const FieldTable*, std::vector<const Field*>> rows_;
    const FieldTable* lastTable_ = nullptr;
    const std::vector<const Field*>* last_ = nullptr;
};

// The steps of deserializeShapes after building: links between the copies, links kept to the
// document, new ids.
std::vector<ObjPtr> finishCopies(Store& store, std::vector<ObjPtr> top,
    const std::function<IdMap(Store&, const std::vector<ObjPtr>&)>& extraRefs)
{
    std::vector<Obj*> all;
    for (const ObjPtr& obj : top)
        collect(*obj, all);
    // Only references still written as ids link anew; most copies hold none, and then no
    // table of the copies is wanted.
    RefRows refRows;
    std::vector<std::pair<Obj*, const Field*>> byId;
    for (Obj* o : all) {
        for (const Field* f : refRows.of(*o)) {
            if (f->getRef(*o).isId())
                byId.emplace_back(o, f);
        }
    }
    IdMap copies;
    if (!byId.empty()) {
        copies.reserve(all.size());
        for (Obj* o : all)
            copies.emplace(o->id, o->self());
    }
    const IdMap kept = extraRefs ? extraRefs(store, top) : IdMap();
    for (const auto& [o, f] : byId)
        linkCopyRef(*o, *f, copies, kept);
    for (Obj* o : all)
        o->id = newId();
    for (const ObjPtr& obj : top)
        obj->parent = nullptr;
    return top;
}

// The same objects again, field by field: a copy that nothing reads or writes in between.
ObjPtr cloneExactly(const Obj& from, Prototypes& prototypes, std::vector<std::pair<const Obj*, Obj*>>& pairs)
{
    const Prototype& prototype = prototypes.of(from.type.str());
    ObjPtr obj;
    {
        const StoredIds stored;
        obj = (*prototype.constructor)();
    }
    obj->id = from.id;
    const std::vector<Field>& rows = obj->fields().rows();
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
    return readableTopShapes(instantiator, filterTopLevel(shapes));
}

std::optional<std::vector<ObjPtr>> readableTopShapes(
    const Instantiator& instantiator, const std::vector<ObjPtr>& top)
{
    Prototypes prototypes(instantiator);
    TextCheck check;
    std::vector<ObjPtr> out;
    out.reserve(top.size());
    try {
        for (const ObjPtr& shape : top) {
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
    // Links to objects follow them to their clones; most records hold none, and then no table
    // of the clones is wanted.
    RefRows refRows;
    std::vector<std::tuple<Obj*, const Field*, Ref>> linked;
    for (const auto& [from, to] : pairs) {
        for (const Field* f : refRows.of(*to)) {
            Ref ref = f->getRef(*from);
            if (ref.object())
                linked.emplace_back(to, f, std::move(ref));
            else
                f->setRef(*to, ref);
        }
    }
    if (!linked.empty()) {
        std::unordered_map<const Obj*, Obj*> cloneOf;
        cloneOf.reserve(pairs.size());
        for (const auto& [from, to] : pairs)
            cloneOf.emplace(from, to);
        for (const auto& [to, f, ref] : linked) {
            const auto it = cloneOf.find(ref.object().get());
            f->setRef(*to, it != cloneOf.end() ? Ref(it->second->self()) : ref);
        }
    }
    return finishCopies(store, std::move(top), extraRefs);
}

} // namespace brivo
