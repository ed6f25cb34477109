// Reading document text straight into objects. The text is parsed once into
// simdjson's flat tape, and every object is built from it through its field
// table: a typed field takes its value from the tape without a JSON value in
// between, and only values kept as they are ("text", "link", scripts ...)
// become JSON values. Whatever this reader does not take exactly as the
// tree reader does (text it refuses, older documents that migration
// rewrites) goes the tree reader's way, so both give the same objects and
// the same errors.

#include "engine/model/Id.h"
#include "engine/model/Instantiator.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/Store.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Doc.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <simdjson.h>
#include <unordered_map>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace brivo {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// The text goes the tree reader's way.
struct TakeTreePath { };

std::string_view stringOf(const element& e)
{
    return e.get_string().value_unsafe();
}

// e is known to be an array or an object.
simdjson::dom::array arrayOf(const element& e)
{
    return simdjson::dom::array(e);
}

simdjson::dom::object objectOf(const element& e)
{
    return simdjson::dom::object(e);
}

bool isNumber(const element& e)
{
    const element_type t = e.type();
    return t == element_type::INT64 || t == element_type::UINT64 || t == element_type::DOUBLE;
}

// As the tree reader converts a number to double: integers are cast.
double numberOf(const element& e)
{
    switch (e.type()) {
    case element_type::INT64:
        return double(e.get_int64().value_unsafe());
    case element_type::UINT64:
        return double(e.get_uint64().value_unsafe());
    default:
        return e.get_double().value_unsafe();
    }
}

// The JSON value the tree reader would hold for e: non-negative integers
// unsigned, negative ones signed, later duplicate keys replacing earlier ones
// in place.
Json toJson(const element& e)
{
    switch (e.type()) {
    case element_type::ARRAY: {
        Json out = Json::array();
        simdjson::dom::array list = arrayOf(e);
        out.get_ref<Json::array_t&>().reserve(list.size());
        for (element item : list)
            out.push_back(toJson(item));
        return out;
    }
    case element_type::OBJECT: {
        Json out = Json::object();
        for (simdjson::dom::key_value_pair entry : objectOf(e))
            out[std::string(entry.key)] = toJson(entry.value);
        return out;
    }
    case element_type::INT64: {
        const int64_t v = e.get_int64().value_unsafe();
        return v < 0 ? Json(v) : Json(uint64_t(v));
    }
    case element_type::UINT64:
        return Json(e.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return Json(e.get_double().value_unsafe());
    case element_type::STRING:
        return Json(std::string(stringOf(e)));
    case element_type::BOOL:
        return Json(e.get_bool().value_unsafe());
    case element_type::NULL_VALUE:
        return Json(nullptr);
    }
    return Json(nullptr);
}

// The text toJsonText(toJson(e)) gives, written straight from the tape;
// false (out unfinished) for an object with a repeated key, which toJson
// folds into one, and for a large object.
bool appendText(std::string& out, const element& e)
{
    switch (e.type()) {
    case element_type::ARRAY: {
        out += '[';
        bool first = true;
        for (element item : arrayOf(e)) {
            if (!first)
                out += ',';
            first = false;
            if (!appendText(out, item))
                return false;
        }
        out += ']';
        return true;
    }
    case element_type::OBJECT: {
        const simdjson::dom::object object = objectOf(e);
        // Large objects are left to toJson rather than checked pair by pair.
        if (object.size() > 64)
            return false;
        out += '{';
        bool first = true;
        for (auto entry = object.begin(); entry != object.end(); ++entry) {
            for (auto before = object.begin(); before != entry; ++before) {
                if (before.key() == entry.key())
                    return false;
            }
            if (!first)
                out += ',';
            first = false;
            appendJsonString(out, entry.key());
            out += ':';
            if (!appendText(out, entry.value()))
                return false;
        }
        out += '}';
        return true;
    }
    case element_type::INT64:
    case element_type::UINT64:
    case element_type::DOUBLE:
        appendJsonNumber(out, numberOf(e));
        return true;
    case element_type::STRING:
        appendJsonString(out, stringOf(e));
        return true;
    case element_type::BOOL:
        out += e.get_bool().value_unsafe() ? "true" : "false";
        return true;
    case element_type::NULL_VALUE:
        out += "null";
        return true;
    }
    return false;
}

// The value kept as it is: a list or an object as its text alone (parsed
// when first used), anything else as a JSON value.
SharedJson sharedValueOf(const element& e)
{
    const element_type t = e.type();
    if (t == element_type::ARRAY || t == element_type::OBJECT) {
        std::string text;
        if (appendText(text, e))
            return SharedJson::fromText(std::move(text));
    }
    return toJson(e);
}

bool isPoint(const element& e)
{
    if (e.type() != element_type::ARRAY)
        return false;
    size_t n = 0;
    for (element item : arrayOf(e)) {
        if (++n > 2 || !isNumber(item))
            return false;
    }
    return n == 2;
}

Point pointOf(const element& e)
{
    Point p { 0, 0 };
    size_t i = 0;
    for (element item : arrayOf(e))
        p[i++] = numberOf(item);
    return p;
}

// Every element of the list is of the kind; the count, or -1 when not.
template <typename Predicate> long countIfAll(const element& e, Predicate predicate)
{
    if (e.type() != element_type::ARRAY)
        return -1;
    long n = 0;
    for (element item : arrayOf(e)) {
        if (!predicate(item))
            return -1;
        ++n;
    }
    return n;
}

bool lengthFits(const Reader& reader, long n)
{
    return n >= 0 && (!reader.length() || size_t(n) == *reader.length());
}

// What one class needs for reading, found once per read.
struct ClassInfo {
    // A field named like an object key needs the tree reader.
    bool plain = true;
    // Fields whose constructor value is not the base default: a missing key
    // sets them to it.
    std::vector<const Field*> resetWhenMissing;
    std::vector<const Field*> refs;
    const Field* size = nullptr;
};

constexpr size_t MAX_FIELDS = 256;

bool isObjKey(std::string_view key)
{
    return key == "id" || key == "type" || key == "parent" || key == "children";
}

class TextReader {
public:
    explicit TextReader(const Instantiator& instantiator)
        : instantiator_(instantiator)
    { }

    // The tree of the document's root, or none when it is no object with a type.
    ObjPtr readRoot(const element& root)
    {
        if (root.type() != element_type::OBJECT)
            throw TakeTreePath {};
        // Migration changes only what these checks let through.
        std::optional<element> type, pageSize, children;
        for (simdjson::dom::key_value_pair entry : objectOf(root)) {
            if (entry.key == "type")
                type = entry.value;
            else if (entry.key == "pageSize")
                pageSize = entry.value;
            else if (entry.key == "children")
                children = entry.value;
        }
        if (!type || type->type() != element_type::STRING || stringOf(*type) != "Doc")
            throw TakeTreePath {};
        if (pageSize && pageSize->type() != element_type::NULL_VALUE)
            throw TakeTreePath {};
        if (children && children->type() == element_type::ARRAY) {
            simdjson::dom::array list = arrayOf(*children);
            if (list.begin() != list.end()) {
                const element first = *list.begin();
                if (first.type() != element_type::OBJECT)
                    throw TakeTreePath {};
                std::optional<element> firstType;
                for (simdjson::dom::key_value_pair entry : objectOf(first)) {
                    if (entry.key == "type")
                        firstType = entry.value;
                }
                if (!firstType || firstType->type() != element_type::STRING || stringOf(*firstType) != "Page")
                    throw TakeTreePath {};
            }
        }
        size_t pending = 0;
        return build(root, 0, pending);
    }

private:
    // Classes may share a table but not their constructors' values.
    const ClassInfo& classInfo(const Instantiator::Constructor* constructor, Obj& fresh)
    {
        auto it = classes_.find(constructor);
        if (it != classes_.end())
            return it->second;
        const FieldTable& table = fresh.fields();
        ClassInfo info;
        info.plain = table.rows().size() <= MAX_FIELDS;
        for (const Field& f : table.rows()) {
            if (isObjKey(f.name))
                info.plain = false;
            if (f.name == "size")
                info.size = &f;
            if (f.isRef) {
                info.refs.push_back(&f);
                if (!f.getRef(fresh).isEmpty())
                    info.resetWhenMissing.push_back(&f);
            } else if (f.get(fresh) != f.defaultValue) {
                info.resetWhenMissing.push_back(&f);
            }
        }
        return classes_.emplace(constructor, std::move(info)).first->second;
    }

    // pending counts the references of the subtree still held as ids.
    ObjPtr build(const element& e, int depth, size_t& pending)
    {
        if (e.type() != element_type::OBJECT)
            return nullptr;
        const simdjson::dom::object json = objectOf(e);
        std::optional<element> typeValue, idValue, children;
        std::optional<std::string_view> horzAlign;
        bool hasSize = false;
        for (simdjson::dom::key_value_pair entry : json) {
            const std::string_view key = entry.key;
            if (key == "type") {
                typeValue = entry.value;
            } else if (key == "id") {
                idValue = entry.value;
            } else if (key == "children") {
                children = entry.value;
            } else if (key == "horzAlign") {
                horzAlign = entry.value.type() == element_type::STRING
                    ? std::optional<std::string_view>(stringOf(entry.value))
                    : std::nullopt;
            } else if (key == "size") {
                hasSize = true;
            }
        }
        if (!typeValue)
            return nullptr;
        const bool typeIsText = typeValue->type() == element_type::STRING;
        const std::string type
            = typeIsText ? std::string(stringOf(*typeValue)) : toJsonText(toJson(*typeValue));
        auto constructor = instantiator_.fnMap.find(type);
        if (constructor == instantiator_.fnMap.end() || !typeIsText)
            throw Error("No registered type \"" + type + "\" in factory");
        if (depth >= Instantiator::maxDepth)
            throw Error("Document nested too deeply");

        ObjPtr obj;
        {
            const StoredIds stored;
            obj = constructor->second();
        }
        const ClassInfo& info = classInfo(&constructor->second, *obj);
        if (!info.plain)
            throw TakeTreePath {};
        obj->id
            = idValue && idValue->type() == element_type::STRING ? std::string(stringOf(*idValue)) : newId();

        const Field* rows = obj->fields().rows().data();
        uint64_t seen[MAX_FIELDS / 64] = {};
        for (simdjson::dom::key_value_pair entry : json) {
            const std::string_view key = entry.key;
            if (isObjKey(key))
                continue;
            const Field* f = obj->fields().find(key);
            if (!f)
                continue;
            const size_t index = size_t(f - rows);
            seen[index / 64] |= uint64_t(1) << (index % 64);
            if (key == "text" && entry.value.type() == element_type::STRING) {
                // Older documents keep plain text; migration makes it rich text.
                readJson(*obj, *f,
                    convertStringToTextNode(std::string(stringOf(entry.value)),
                        horzAlign ? std::string(*horzAlign) : std::string("left")));
                continue;
            }
            readField(*obj, *f, entry.value);
        }
        for (const Field* f : info.resetWhenMissing) {
            const size_t index = size_t(f - rows);
            if (seen[index / 64] & (uint64_t(1) << (index % 64)))
                continue;
            if (f->isRef)
                f->setRef(*obj, Ref());
            else
                f->set(*obj, f->defaultValue);
        }
        // Migration gives the root's children without a size a null one.
        if (depth == 1 && !hasSize && info.size)
            readJson(*obj, *info.size, Json(nullptr));

        size_t subtreePending = 0;
        for (const Field* f : info.refs) {
            if (f->getRef(*obj).isId())
                ++subtreePending;
        }
        if (children && children->type() == element_type::ARRAY) {
            obj->children.clear();
            simdjson::dom::array list = arrayOf(*children);
            obj->children.reserve(list.size());
            for (element item : list) {
                ObjPtr child = build(item, depth + 1, subtreePending);
                if (!child)
                    throw Error("Invalid child object in \"" + type + "\"");
                child->parent = obj.get();
                obj->children.push_back(std::move(child));
            }
        }
        if (subtreePending > 0)
            subtreePending = resolve(*obj);
        pending += subtreePending;
        return obj;
    }

    // References resolve inside every subtree as soon as it is complete, as
    // the tree reader resolves them; the ids still unresolved are counted.
    size_t resolve(Obj& top)
    {
        if (top.children.empty()) {
            // The subtree is the object alone: only a reference to itself resolves.
            for (const Field& f : top.fields().rows()) {
                if (f.isRef && f.getRef(top).isId() && f.getRef(top).id() == top.id)
                    f.setRef(top, Ref(top.self()));
            }
        } else {
            IdMap idMap;
            top.traverse([&](Obj& o, Obj*) { idMap.emplace(o.id, o.self()); });
            top.traverse([&](Obj& o, Obj*) { o.resolveRefs(idMap, false); });
        }
        size_t left = 0;
        top.traverse([&](Obj& o, Obj*) {
            for (const Field& f : o.fields().rows()) {
                if (f.isRef && f.getRef(o).isId())
                    ++left;
            }
        });
        return left;
    }

    // Obj::fromJSON's rule for one key, given the key's value.
    static void readJson(Obj& obj, const Field& f, const Json& value)
    {
        Json holder = Json::object();
        holder[f.name] = value;
        if (f.isRef) {
            Json ref = readRef(holder, f.name);
            if (ref.is_object()) {
                auto refId = ref.find("id");
                ref = refId != ref.end() && refId->is_string() ? *refId : Json(nullptr);
            }
            setRefTo(obj, f,
                ref.is_string() ? std::optional<std::string_view>(ref.get_ref<const std::string&>())
                                : std::nullopt);
            return;
        }
        if (!f.set(obj, f.read(holder, f.name, f.defaultValue)))
            f.set(obj, f.defaultValue);
    }

    static void setRefTo(Obj& obj, const Field& f, std::optional<std::string_view> id)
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

    static void readRefField(Obj& obj, const Field& f, const element& v)
    {
        switch (v.type()) {
        case element_type::STRING:
            setRefTo(obj, f, stringOf(v));
            return;
        case element_type::OBJECT: {
            std::optional<element> id;
            for (simdjson::dom::key_value_pair entry : objectOf(v)) {
                if (entry.key == "id")
                    id = entry.value;
            }
            setRefTo(obj, f,
                id && id->type() == element_type::STRING ? std::optional<std::string_view>(stringOf(*id))
                                                         : std::nullopt);
            return;
        }
        default:
            setRefTo(obj, f, std::nullopt);
        }
    }

    template <typename M> static M& memberOf(Obj& obj, const Field& f)
    {
        return *static_cast<M*>(f.member(obj));
    }

    // The items of the array v, each through item.
    template <typename T, typename Item>
    static void assignList(SharedList<T>& list, const element& v, Item item)
    {
        thread_local std::vector<T> items;
        items.clear();
        for (element e : arrayOf(v))
            items.push_back(item(e));
        list.assign(items.begin(), items.end());
    }

    // The field's reader and setter applied to v, straight into the member
    // where the pair of rule and member type is a known one.
    static void readField(Obj& obj, const Field& f, const element& v)
    {
        if (f.isRef) {
            readRefField(obj, f, v);
            return;
        }
        const Reader& reader = f.read;
        const element_type t = v.type();
        bool fits = false;
        switch (f.memberKind) {
        case MemberKind::Number:
            if (reader.rule() != ReadRule::Number)
                break;
            if ((fits = isNumber(v)))
                memberOf<double>(obj, f) = numberOf(v);
            return finish(obj, f, fits);
        case MemberKind::Boolean:
            if (reader.rule() != ReadRule::Boolean)
                break;
            if ((fits = t == element_type::BOOL))
                memberOf<bool>(obj, f) = v.get_bool().value_unsafe();
            return finish(obj, f, fits);
        case MemberKind::String:
        case MemberKind::FreeText:
        case MemberKind::Atom: {
            const ReadRule rule = reader.rule();
            if (rule != ReadRule::String && rule != ReadRule::Color && rule != ReadRule::Enum)
                break;
            if (t == element_type::STRING) {
                const std::string_view s = stringOf(v);
                if (rule == ReadRule::String)
                    fits = true;
                else if (rule == ReadRule::Color)
                    fits = !s.empty() && (s[0] == '#' || s[0] == '$');
                else
                    fits = std::find(reader.table().begin(), reader.table().end(), s) != reader.table().end();
                if (fits && f.memberKind == MemberKind::String)
                    memberOf<std::string>(obj, f).assign(s);
                else if (fits && f.memberKind == MemberKind::FreeText)
                    memberOf<FreeText>(obj, f).assign(s);
                else if (fits)
                    memberOf<Atom>(obj, f) = Atom(s);
            }
            return finish(obj, f, fits);
        }
        case MemberKind::Point:
            if (reader.rule() != ReadRule::Point)
                break;
            if ((fits = isPoint(v)))
                memberOf<Point>(obj, f) = pointOf(v);
            return finish(obj, f, fits);
        case MemberKind::OptionalPoint:
            if (reader.rule() != ReadRule::PointOrNull)
                break;
            if (t == element_type::NULL_VALUE) {
                memberOf<std::optional<Point>>(obj, f).reset();
                return;
            }
            if ((fits = isPoint(v)))
                memberOf<std::optional<Point>>(obj, f) = pointOf(v);
            return finish(obj, f, fits);
        case MemberKind::Points:
            if (reader.rule() != ReadRule::ArrayPoint)
                break;
            if ((fits = countIfAll(v, isPoint) >= 0)) {
                Path& path = memberOf<Path>(obj, f);
                path.clear();
                for (element item : arrayOf(v))
                    path.push_back(pointOf(item));
            }
            return finish(obj, f, fits);
        case MemberKind::Numbers:
            if (reader.rule() != ReadRule::ArrayNumber)
                break;
            if ((fits = lengthFits(reader, countIfAll(v, isNumber)))) {
                std::vector<double>& list = memberOf<std::vector<double>>(obj, f);
                list.clear();
                for (element item : arrayOf(v))
                    list.push_back(numberOf(item));
            }
            return finish(obj, f, fits);
        case MemberKind::Strings:
            if (reader.rule() != ReadRule::ArrayString)
                break;
            if ((fits = countIfAll(v, [](const element& x) { return x.type() == element_type::STRING; })
                        >= 0)) {
                std::vector<std::string>& list = memberOf<std::vector<std::string>>(obj, f);
                list.clear();
                for (element item : arrayOf(v))
                    list.emplace_back(stringOf(item));
            }
            return finish(obj, f, fits);
        case MemberKind::NumberList:
            if (reader.rule() != ReadRule::ArrayNumber)
                break;
            if ((fits = lengthFits(reader, countIfAll(v, isNumber))))
                assignList(memberOf<NumberList>(obj, f), v, numberOf);
            return finish(obj, f, fits);
        case MemberKind::BooleanList:
            if (reader.rule() != ReadRule::ArrayBoolean)
                break;
            if ((fits = lengthFits(
                     reader, countIfAll(v, [](const element& x) { return x.type() == element_type::BOOL; }))))
                assignList(memberOf<BooleanList>(obj, f), v,
                    [](const element& x) { return x.get_bool().value_unsafe(); });
            return finish(obj, f, fits);
        case MemberKind::StringList:
            if (reader.rule() != ReadRule::ArrayString)
                break;
            if ((fits
                    = countIfAll(v, [](const element& x) { return x.type() == element_type::STRING; }) >= 0))
                assignList(memberOf<StringList>(obj, f), v,
                    [](const element& x) { return std::string(stringOf(x)); });
            return finish(obj, f, fits);
        case MemberKind::Booleans:
            if (reader.rule() != ReadRule::ArrayBoolean)
                break;
            if ((fits = lengthFits(reader,
                     countIfAll(v, [](const element& x) { return x.type() == element_type::BOOL; })))) {
                std::vector<bool>& list = memberOf<std::vector<bool>>(obj, f);
                list.clear();
                for (element item : arrayOf(v))
                    list.push_back(item.get_bool().value_unsafe());
            }
            return finish(obj, f, fits);
        case MemberKind::Json:
            if (reader.rule() == ReadRule::Any) {
                memberOf<Json>(obj, f) = toJson(v);
                return;
            }
            if (reader.rule() == ReadRule::ArrayAny) {
                if ((fits = t == element_type::ARRAY))
                    memberOf<Json>(obj, f) = toJson(v);
                return finish(obj, f, fits);
            }
            break;
        case MemberKind::SharedJson:
            if (reader.rule() == ReadRule::Any) {
                memberOf<SharedJson>(obj, f) = sharedValueOf(v);
                return;
            }
            if (reader.rule() == ReadRule::ArrayAny) {
                if ((fits = t == element_type::ARRAY))
                    memberOf<SharedJson>(obj, f) = sharedValueOf(v);
                return finish(obj, f, fits);
            }
            break;
        case MemberKind::Other:
            break;
        }
        readJson(obj, f, toJson(v));
    }

    // A value the reader refuses gives the default.
    static void finish(Obj& obj, const Field& f, bool fits)
    {
        if (!fits)
            f.set(obj, f.defaultValue);
    }

    const Instantiator& instantiator_;
    std::unordered_map<const Instantiator::Constructor*, ClassInfo> classes_;
};

// The parser's buffers take about 15 bytes per byte of text (the padded copy,
// the structural index, the tape and the strings). They are asked for in huge
// pages, which makes fresh ones cheap; handing them back to the system lazily
// after each read (MADV_FREE) cost more than that. So one parser is kept for
// the next small read, and one for a text above KEEP_LIMIT is freed with the
// read, so that a big drawing's parse does not stay resident.
class ParserCache {
public:
    static constexpr size_t KEEP_LIMIT = size_t(1) << 20;
    static constexpr size_t MIN_CAPACITY = size_t(64) << 10;

    struct Lease {
        std::unique_ptr<simdjson::dom::parser> parser;
        std::unique_ptr<char[]> input;
        size_t inputCapacity = 0;
    };

    static ParserCache& instance()
    {
        static ParserCache cache;
        return cache;
    }

    // A parser with room for the text and the text copied with the padding
    // the parser reads past its end; std::bad_alloc when there is no room.
    Lease take(std::string_view text)
    {
        Lease lease;
        {
            std::lock_guard lock(mutex_);
            lease = std::move(kept_);
            kept_ = {};
        }
        if (!lease.parser)
            lease.parser = std::make_unique<simdjson::dom::parser>();
        simdjson::dom::parser& parser = *lease.parser;
        // Some room to spare, so that a slightly longer text finds it.
        const size_t capacity = std::max(text.size() + text.size() / 8, MIN_CAPACITY);
        if (parser.capacity() < text.size() || !parser.doc.tape) {
            // Deeper text fails the parse and goes the tree reader's way, which says why.
            if (capacity > parser.max_capacity()
                || parser.allocate(capacity, MAX_JSON_DEPTH) != simdjson::SUCCESS
                || parser.doc.allocate(capacity) != simdjson::SUCCESS)
                throw std::bad_alloc();
            // Fewer, larger pages where the system has them: a fault per 2 MB, not per 4 KB.
            adviseLarge(parser.doc.tape.get(), capacity * sizeof(uint64_t));
            adviseLarge(parser.doc.string_buf.get(), capacity / 3 * 5);
            adviseLarge(parser.implementation->structural_indexes.get(), capacity * sizeof(uint32_t));
        }
        if (!lease.input || lease.inputCapacity < text.size()) {
            lease.input.reset(new char[capacity + simdjson::SIMDJSON_PADDING]);
            lease.inputCapacity = capacity;
            adviseLarge(lease.input.get(), capacity);
        }
        std::memcpy(lease.input.get(), text.data(), text.size());
        std::memset(lease.input.get() + text.size(), 0, simdjson::SIMDJSON_PADDING);
        return lease;
    }

    void giveBack(Lease lease, size_t textSize)
    {
        if (textSize > KEEP_LIMIT)
            return;
        std::lock_guard lock(mutex_);
        // Another read may have given back its own meanwhile; one is enough.
        if (!kept_.parser)
            kept_ = std::move(lease);
    }

private:
    // Only the whole pages inside the block: the allocator's own words stay untouched.
    static void adviseLarge(void* start, size_t size)
    {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
        const uintptr_t from = (reinterpret_cast<uintptr_t>(start) + page - 1) & ~(page - 1);
        const uintptr_t to = (reinterpret_cast<uintptr_t>(start) + size) & ~(page - 1);
        if (!start || to <= from)
            return;
        // Only advice: the memory works the same without it.
        (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
        (void)start;
        (void)size;
#endif
    }

    std::mutex mutex_;
    Lease kept_;
};

ObjPtr readFast(std::string_view text, const Instantiator& instantiator)
{
    ParserCache& cache = ParserCache::instance();
    ParserCache::Lease lease;
    try {
        lease = cache.take(text);
    } catch (const std::bad_alloc&) {
        throw TakeTreePath {};
    }
    struct GiveBack {
        ParserCache& cache;
        ParserCache::Lease& lease;
        size_t size;
        ~GiveBack() { cache.giveBack(std::move(lease), size); }
    } giveBack { cache, lease, text.size() };
    element root;
    if (lease.parser->parse(lease.input.get(), text.size(), false).get(root) != simdjson::SUCCESS)
        throw TakeTreePath {};
    TextReader reader(instantiator);
    return reader.readRoot(root);
}

} // namespace

bool loadDocumentText(Store& store, std::string_view text)
{
    installDocumentFormat();
    ObjPtr root;
    try {
        // The tree reader skips a byte order mark too.
        const std::string_view bom = "\xEF\xBB\xBF";
        root = readFast(text.substr(text.starts_with(bom) ? bom.size() : 0), store.instantiator);
    } catch (const TakeTreePath&) {
        store.fromJSON(parseDocumentText(text));
        return false;
    }
    if (!root || !dynamic_cast<Doc*>(root.get()))
        throw Error("Not a document");
    repairDoc(*root);
    store.setRoot(root);
    return true;
}

} // namespace brivo
