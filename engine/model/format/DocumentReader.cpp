// Reading document text straight into objects. The text is parsed once into
// simdjson's flat tape, and every object is built from it with the read rules
// the tree reader uses, over the tape's elements: a typed field takes its
// value without a JSON value in between, and only values kept as they are
// ("text", "link", scripts ...) become JSON values. What this reader does not
// take as the tree reader does (text it refuses, older documents whose root
// migration rebuilds) goes the tree reader's way, so both give the same
// objects and the same errors. The same reader walks a JSON tree of a
// document, which then needs no migrated copy of itself.

#include "engine/model/Id.h"
#include "engine/model/Instantiator.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/ObjectPool.h"
#include "engine/model/ReadRules.h"
#include "engine/model/Store.h"
#include "engine/model/WorkerPool.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/format/Migration.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Doc.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <simdjson.h>
#include <thread>
#include <unordered_map>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace brivo {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

std::string_view stringOf(const element& e)
{
    return e.get_string().value_unsafe();
}

// e is known to be an array or an object.
simdjson::dom::array arrayOf(const element& e)
{
    return e.get_array().value_unsafe();
}

simdjson::dom::object objectOf(const element& e)
{
    return e.get_object().value_unsafe();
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
        // Written into one buffer, which the value copies: growing a string
        // of its own for each short text of a drawing costs more than writing it.
        constexpr size_t KEPT_CAPACITY = size_t(64) << 10;
        thread_local std::string text;
        text.clear();
        std::optional<SharedJson> value;
        if (appendText(text, e))
            value = SharedJson::fromText(text);
        if (text.capacity() > KEPT_CAPACITY)
            std::string().swap(text);
        if (value)
            return std::move(*value);
    }
    return toJson(e);
}

// An element of the parsed text as a value source.
class TextValue {
public:
    explicit TextValue(const element& e)
        : e_(e)
    { }

    bool isNull() const { return e_.type() == element_type::NULL_VALUE; }
    bool isBoolean() const { return e_.type() == element_type::BOOL; }
    bool isNumber() const { return brivo::isNumber(e_); }
    bool isString() const { return e_.type() == element_type::STRING; }
    bool isArray() const { return e_.type() == element_type::ARRAY; }
    bool isObject() const { return e_.type() == element_type::OBJECT; }
    bool boolean() const { return e_.get_bool().value_unsafe(); }
    double number() const { return numberOf(e_); }
    std::string_view string() const { return stringOf(e_); }
    template <typename Visit> bool everyItem(Visit visit) const
    {
        simdjson::dom::array list;
        if (e_.get_array().get(list) != simdjson::SUCCESS)
            return true;
        for (element item : list) {
            if (!visit(TextValue(item)))
                return false;
        }
        return true;
    }
    std::optional<TextValue> find(std::string_view key) const
    {
        simdjson::dom::object object;
        if (e_.get_object().get(object) != simdjson::SUCCESS)
            return std::nullopt;
        std::optional<TextValue> found;
        for (simdjson::dom::key_value_pair entry : object) {
            if (entry.key == key)
                found = TextValue(entry.value);
        }
        return found;
    }
    Json toJson() const { return brivo::toJson(e_); }
    SharedJson toShared() const { return sharedValueOf(e_); }

private:
    element e_;
};

static_assert(ValueSource<TextValue>);
static_assert(ValueSource<JsonSource>);

// The trees the reader walks: elements of the parsed text, or the values of
// a JSON tree. Each gives its kind, its entries and items in their order, and
// itself as a value source for the read rules.
class TapeNode {
public:
    using Value = TextValue;
    // A JSON tree's custom readers see the whole object; the text's see their key.
    static constexpr bool wholeObjectReaders = false;

    TapeNode() = default;
    explicit TapeNode(const element& e)
        : e_(e)
    { }

    bool isObject() const { return e_.type() == element_type::OBJECT; }
    bool isArray() const { return e_.type() == element_type::ARRAY; }
    bool isString() const { return e_.type() == element_type::STRING; }
    std::string_view string() const { return stringOf(e_); }
    size_t size() const { return arrayOf(e_).size(); }
    template <typename Visit> void eachEntry(Visit visit) const
    {
        for (simdjson::dom::key_value_pair entry : objectOf(e_))
            visit(std::string_view(entry.key), TapeNode(entry.value));
    }
    // Stops when the visitor says false.
    template <typename Visit> void eachItem(Visit visit) const
    {
        for (element item : arrayOf(e_)) {
            if (!visit(TapeNode(item)))
                return;
        }
    }
    Value value() const { return TextValue(e_); }
    std::string text() const { return toJsonText(toJson(e_)); }

private:
    element e_;
};

class TreeNode {
public:
    using Value = JsonSource;
    static constexpr bool wholeObjectReaders = true;

    TreeNode() = default;
    explicit TreeNode(const Json& json)
        : json_(&json)
    { }

    bool isObject() const { return json_->is_object(); }
    bool isArray() const { return json_->is_array(); }
    bool isString() const { return json_->is_string(); }
    std::string_view string() const { return json_->get_ref<const std::string&>(); }
    size_t size() const { return json_->size(); }
    template <typename Visit> void eachEntry(Visit visit) const
    {
        for (const auto& [key, value] : json_->get_ref<const Json::object_t&>())
            visit(std::string_view(key), TreeNode(value));
    }
    template <typename Visit> void eachItem(Visit visit) const
    {
        for (const Json& item : json_->get_ref<const Json::array_t&>()) {
            if (!visit(TreeNode(item)))
                return;
        }
    }
    Value value() const { return JsonSource(*json_); }
    std::string text() const { return toJsonText(*json_); }

private:
    const Json* json_ = nullptr;
};

// What one class needs for reading, found once per read.
struct ClassInfo {
    // A field named like an object key needs the tree reader.
    bool plain = true;
    // A row with a reader of its own.
    bool custom = false;
    // Fields whose constructor value is not the base default: a missing key
    // sets them to it.
    std::vector<const Field*> resetWhenMissing;
    std::vector<const Field*> refs;
    const Field* size = nullptr;
    // Repair has work on it beyond the parent the reader sets: a connector,
    // or a class whose constructor makes children of its own.
    bool repaired = false;
    // The keys of the last object of the class read, in their order, and
    // their rows (none for a key that names no field). Objects of one class
    // are mostly written with the same keys, so the key at a place is first
    // compared with the one the last object had there. The keys point into
    // the parsed text, which outlives the read.
    struct Key {
        std::string_view name;
        const Field* field;
    };
    std::vector<Key> lastKeys;
};

constexpr size_t MAX_FIELDS = 256;

// Keys compared without a library call: a drawing has millions of short
// keys, and for them the call costs more than the comparing.
bool sameKey(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

template <size_t N> bool keyIs(std::string_view key, const char (&name)[N])
{
    return key.size() == N - 1 && std::memcmp(key.data(), name, N - 1) == 0;
}

bool isObjKey(std::string_view key)
{
    return keyIs(key, "id") || keyIs(key, "type") || keyIs(key, "parent") || keyIs(key, "children");
}

// What one piece of a page's shapes read elsewhere gave: its shapes, and
// where it stopped when it did not read to its end.
struct ShapeRun {
    std::vector<ObjPtr> shapes;
    size_t pending = 0;
    size_t objects = 0;
    bool parsed = false;
    bool needsRepair = false;
    bool treeWay = false;
    bool invalidChild = false;
    std::exception_ptr error;
};

// Shapes of the first page read on other threads, which go in before the
// page's shape at `at` in the list the reader sees.
struct Splice {
    size_t at = 0;
    std::function<std::vector<ShapeRun>&()> take;
};

template <typename Node> class TreeReader {
    using Value = typename Node::Value;

public:
    explicit TreeReader(const Instantiator& instantiator, const Splice* splice = nullptr)
        : instantiator_(instantiator)
        , splice_(splice)
    { }

    // The tree of the document's root; none when the text must go the tree
    // reader's way. Fails as the tree reader fails.
    // Whether the tree built has anything for repairDoc to change.
    bool needsRepair() const { return needsRepair_; }
    size_t objectsBuilt() const { return built_; }
    // The spliced shapes could not go in as the whole text would have read
    // them: the text must be read whole.
    bool retry() const { return retry_; }

    std::optional<ObjPtr> readRoot(const Node& root)
    {
        if (!migration::keepsTheTree(root.value()))
            return std::nullopt;
        rootChildSize_ = migration::childSizeOf(root.value());
        size_t pending = 0;
        ObjPtr obj = build(root, 0, pending);
        if (stopped())
            return std::nullopt;
        return obj;
    }

    // The items of a list read as the shapes of a page, up to the first
    // that fails.
    template <typename Items> void readShapes(const Items& list, ShapeRun& run)
    {
        try {
            list.eachItem([&](const Node& item) {
                ObjPtr shape = build(item, 2, run.pending);
                if (stopped())
                    return false;
                if (!shape) {
                    run.invalidChild = true;
                    return false;
                }
                run.shapes.push_back(std::move(shape));
                return true;
            });
        } catch (...) {
            run.error = std::current_exception();
        }
        run.treeWay = treeWay_;
        run.needsRepair = needsRepair_;
        run.objects = built_;
    }

private:
    // Classes may share a table but not their constructors' values.
    ClassInfo& classInfo(const Instantiator::Constructor* constructor, Obj& fresh)
    {
        auto it = classes_.find(constructor);
        if (it != classes_.end())
            return it->second;
        const FieldTable& table = fresh.fields();
        ClassInfo info;
        info.plain = table.rows().size() <= MAX_FIELDS;
        info.repaired = dynamic_cast<const Connector*>(&fresh) || !fresh.children.empty();
        for (const Field& f : table.rows()) {
            if (isObjKey(f.name))
                info.plain = false;
            if (f.name == "size")
                info.size = &f;
            if (!f.isRef && f.read.rule() == ReadRule::Custom)
                info.custom = true;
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

    // The constructor of the type a "type" value names, the last one found
    // first: a drawing's objects are mostly of a few types, in runs.
    // Fails as the tree reader fails for a type that is not registered.
    const Instantiator::Constructor* constructorOf(const Node& typeValue)
    {
        if (!typeValue.isString())
            throw Error("No registered type \"" + typeValue.text() + "\" in factory");
        const std::string_view type = typeValue.string();
        if (lastConstructor_ && type == lastType_)
            return lastConstructor_;
        lastType_.assign(type);
        auto found = instantiator_.fnMap.find(lastType_);
        if (found == instantiator_.fnMap.end()) {
            lastConstructor_ = nullptr;
            throw Error("No registered type \"" + lastType_ + "\" in factory");
        }
        lastConstructor_ = &found->second;
        return lastConstructor_;
    }

    // The row of a key. The writer puts keys in the order of the rows,
    // leaving out the defaults, so the rows after the last one found are
    // tried before the table's index.
    static const Field* fieldNamed(const FieldTable& table, std::string_view key, size_t& nextRow)
    {
        constexpr size_t LOOKAHEAD = 8;
        const std::vector<Field>& rows = table.rows();
        for (size_t i = nextRow, end = std::min(rows.size(), nextRow + LOOKAHEAD); i < end; ++i) {
            if (sameKey(rows[i].name, key)) {
                nextRow = i + 1;
                return &rows[i];
            }
        }
        const Field* f = table.find(key);
        if (f)
            nextRow = size_t(f - rows.data()) + 1;
        return f;
    }

    bool stopped() const { return treeWay_ || retry_; }

    // The shapes read elsewhere, after the page's first `splice_->at`.
    bool spliceIn(Obj& page, size_t& pending, size_t listed, std::string_view pageType)
    {
        spliced_ = true;
        std::vector<ShapeRun>& runs = splice_->take();
        size_t total = 0;
        for (const ShapeRun& run : runs) {
            // The whole text would not parse: its reader says why.
            if (!run.parsed) {
                retry_ = true;
                return false;
            }
            total += run.shapes.size();
        }
        page.children.reserve(listed + total);
        for (ShapeRun& run : runs) {
            for (ObjPtr& shape : run.shapes) {
                shape->parent = &page;
                page.children.push_back(std::move(shape));
            }
            pending += run.pending;
            built_ += run.objects;
            needsRepair_ = needsRepair_ || run.needsRepair;
            if (run.error)
                std::rethrow_exception(run.error);
            if (run.invalidChild)
                throw Error("Invalid child object in \"" + std::string(pageType) + "\"");
            if (run.treeWay) {
                treeWay_ = true;
                return false;
            }
        }
        return true;
    }

    // pending counts the references of the subtree still held as ids. None,
    // with treeWay_ set, when the text must go the tree reader's way.
    // splicePoint: the object is the root's first child, where the splice goes.
    ObjPtr build(const Node& json, int depth, size_t& pending, bool splicePoint = false)
    {
        if (!json.isObject())
            return nullptr;
        // The entries are walked once: the fields are read from this list
        // unless the object has more entries than it keeps.
        constexpr size_t KEPT_ENTRIES = 16;
        struct Entry {
            std::string_view key;
            Node value;
        };
        std::array<Entry, KEPT_ENTRIES> entries;
        size_t entryCount = 0;
        bool allKept = true;
        std::optional<Node> typeValue, idValue, children;
        std::optional<Value> horzAlign;
        bool hasSize = false;
        int childLists = 0;
        json.eachEntry([&](std::string_view key, const Node& value) {
            if (keyIs(key, "type"))
                typeValue = value;
            else if (keyIs(key, "id"))
                idValue = value;
            else if (keyIs(key, "children")) {
                children = value;
                ++childLists;
            } else if (keyIs(key, "horzAlign"))
                horzAlign = value.value();
            else if (keyIs(key, "size"))
                hasSize = true;
            if (entryCount < KEPT_ENTRIES)
                entries[entryCount++] = { key, value };
            else
                allKept = false;
        });
        // The splice was placed in the first of the lists; the last one counts.
        if (splice_ && (depth == 0 || splicePoint) && childLists > 1) {
            retry_ = true;
            return nullptr;
        }
        if (!typeValue)
            return nullptr;
        const Instantiator::Constructor* constructor = constructorOf(*typeValue);
        if (depth >= Instantiator::maxDepth)
            throw Error("Document nested too deeply");

        ObjPtr obj;
        {
            const StoredIds stored;
            obj = (*constructor)();
        }
        ++built_;
        ClassInfo& info = classInfo(constructor, *obj);
        if (!info.plain || (Node::wholeObjectReaders && info.custom)) {
            treeWay_ = true;
            return nullptr;
        }
        needsRepair_ = needsRepair_ || info.repaired;
        obj->id = idValue && idValue->isString() ? std::string(idValue->string()) : newId();

        const FieldTable& table = obj->fields();
        const Field* rows = table.rows().data();
        uint64_t seen[MAX_FIELDS / 64] = {};
        size_t nextRow = 0;
        constexpr size_t KEPT_KEYS = 64;
        size_t place = 0;
        const auto readEntry = [&](std::string_view key, const Node& entryValue) {
            const Field* f;
            if (place < info.lastKeys.size() && sameKey(info.lastKeys[place].name, key)) {
                f = info.lastKeys[place].field;
            } else {
                f = isObjKey(key) ? nullptr : fieldNamed(table, key, nextRow);
                if (place < info.lastKeys.size())
                    info.lastKeys[place] = { key, f };
                else if (place < KEPT_KEYS)
                    info.lastKeys.push_back({ key, f });
            }
            ++place;
            if (!f)
                return;
            const size_t index = size_t(f - rows);
            seen[index / 64] |= uint64_t(1) << (index % 64);
            const Value value = entryValue.value();
            if (keyIs(key, "text") && value.isString())
                readField(*obj, *f, JsonSource(migration::richTextOf(value.string(), horzAlign)));
            else
                readField(*obj, *f, value);
        };
        if (allKept) {
            for (size_t i = 0; i < entryCount; ++i)
                readEntry(entries[i].key, entries[i].value);
        } else {
            json.eachEntry(readEntry);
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
        if (depth == 1 && !hasSize && info.size)
            readField(*obj, *info.size, JsonSource(rootChildSize_));

        size_t subtreePending = 0;
        for (const Field* f : info.refs) {
            if (f->getRef(*obj).isId())
                ++subtreePending;
        }
        const bool splicing = splicePoint && splice_;
        if (children && children->isArray()) {
            obj->children.clear();
            const size_t listed = children->size();
            obj->children.reserve(listed);
            size_t index = 0;
            children->eachItem([&](const Node& item) {
                const size_t at = index++;
                if (splicing && at == splice_->at
                    && !spliceIn(*obj, subtreePending, listed, typeValue->string()))
                    return false;
                ObjPtr child = build(item, depth + 1, subtreePending, splice_ && depth == 0 && at == 0);
                if (stopped())
                    return false;
                if (!child)
                    throw Error("Invalid child object in \"" + std::string(typeValue->string()) + "\"");
                child->parent = obj.get();
                obj->children.push_back(std::move(child));
                return true;
            });
            if (stopped())
                return nullptr;
        }
        if (splicing && !spliced_) {
            retry_ = true;
            return nullptr;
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

    const Instantiator& instantiator_;
    const Splice* splice_ = nullptr;
    bool spliced_ = false;
    bool retry_ = false;
    std::unordered_map<const Instantiator::Constructor*, ClassInfo> classes_;
    Json rootChildSize_;
    std::string lastType_;
    const Instantiator::Constructor* lastConstructor_ = nullptr;
    bool treeWay_ = false;
    bool needsRepair_ = false;
    size_t built_ = 0;
};

// Fewer, larger pages where the system has them: a fault per 2 MB, not per
// 4 KB. Only the whole pages inside the block: the allocator's own words stay
// untouched.
void adviseLarge(void* start, size_t size)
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

// The parser's buffers take about 15 bytes per byte of text (the padded copy,
// the structural index, the tape and the strings). One parser is kept for the
// next small read; one for a text above KEEP_LIMIT is freed with the read, so
// that a big drawing's parse does not stay resident.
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
    // the parser reads past its end; none when there is no room.
    std::optional<Lease> take(std::string_view text)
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
        if (parser.capacity() < text.size()) {
            // Deeper text fails the parse and goes the tree reader's way, which says why.
            if (capacity > parser.max_capacity()
                || parser.allocate(capacity, MAX_JSON_DEPTH) != simdjson::SUCCESS)
                return std::nullopt;
        }
        if (!lease.input || lease.inputCapacity < text.size()) {
            lease.input.reset(new (std::nothrow) char[capacity + simdjson::SIMDJSON_PADDING]);
            if (!lease.input)
                return std::nullopt;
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
    std::mutex mutex_;
    Lease kept_;
};

// What the fast reader built: the root, and whether repair has work on it.
struct FastRead {
    ObjPtr root;
    bool needsRepair = false;
    size_t objects = 0;
};

// What read makes of the root of the text's tape, which lives as long as the
// call; none when the text does not parse so.
template <typename Read>
auto onTape(std::string_view text, Read read) -> std::optional<typename decltype(read(element()))::value_type>
{
    ParserCache& cache = ParserCache::instance();
    std::optional<ParserCache::Lease> lease = cache.take(text);
    if (!lease)
        return std::nullopt;
    struct GiveBack {
        ParserCache& cache;
        ParserCache::Lease& lease;
        size_t size;
        ~GiveBack() { cache.giveBack(std::move(lease), size); }
    } giveBack { cache, *lease, text.size() };
    element root;
    if (lease->parser->parse(lease->input.get(), text.size(), false).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    return read(root);
}

// None when the text goes the tree reader's way.
std::optional<FastRead> readFast(std::string_view text, const Instantiator& instantiator)
{
    return onTape(text, [&](const element& root) -> std::optional<FastRead> {
        TreeReader<TapeNode> reader(instantiator);
        std::optional<ObjPtr> built = reader.readRoot(TapeNode(root));
        if (!built)
            return std::nullopt;
        return FastRead { std::move(*built), reader.needsRepair(), reader.objectsBuilt() };
    });
}

// A big drawing's shapes are read on several threads: the first page's list
// of shapes is cut between two shapes into pieces, each parsed and built on
// the first thread free, this one included; this thread then reads the text
// around them and puts the pieces' shapes in at their place. On one thread
// the fresh memory of the parse and of the objects alone took seconds for a
// million shapes.
namespace pieces {

// Between two shapes as the writer writes them: a "{" before a quote is never
// inside a text in valid JSON, so the comma before it separates two objects
// of one list. Which list is checked: each piece must parse as a list of its
// own, and the first cut is found by walking the text from its start.
constexpr std::string_view CUT = "},{\"id\":\"";

// Below it, under load, waking the other threads cost what they saved.
std::atomic<size_t> minText { size_t(32) << 20 };
std::atomic<size_t> minTextPiece { size_t(1) << 20 };
std::atomic<size_t> readsInPieces { 0 };
// How far the first cut is looked for.
constexpr size_t FIRST_CUT_WITHIN = size_t(1) << 20;

// The threads that read pieces besides the reading one; none on one core.
WorkerPool* readers()
{
    static const unsigned threads = std::min(std::thread::hardware_concurrency(), 8u);
    if (threads < 2)
        return nullptr;
    // Never destroyed: its threads wait for work until the process ends. A
    // piece nests as deep as the text allows, with the stack of a main thread.
    static WorkerPool* pool = new WorkerPool(threads - 1, size_t(8) << 20);
    return pool;
}

struct FirstCut {
    size_t comma = 0;
    // Shapes of the page before it.
    size_t before = 0;
};

// The first cut between two shapes of the root's first child's "children",
// found by walking the text from its start, strings skipped.
std::optional<FirstCut> firstCut(std::string_view text)
{
    // Depth 1 is the root, 2 its "children", 3 the first child, 4 its "children".
    int depth = 0;
    int reached = 0;
    bool inString = false;
    bool childrenKey = false;
    bool rootListBegun = false;
    size_t stringStart = 0;
    std::string_view lastString;
    size_t commas = 0;
    const size_t end = std::min(text.size(), FIRST_CUT_WITHIN);
    for (size_t i = 0; i < end; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"') {
                inString = false;
                lastString = text.substr(stringStart, i - stringStart);
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            stringStart = i + 1;
            break;
        case ':':
            childrenKey = lastString == "children";
            break;
        case '{':
        case '[': {
            const bool list = c == '[';
            if (depth == reached) {
                if (reached == 0 && !list)
                    reached = 1;
                else if ((reached == 1 || reached == 3) && list && childrenKey)
                    ++reached;
                else if (reached == 2 && !list && !rootListBegun)
                    reached = 3;
                else if (reached == 0 || reached == 2)
                    return std::nullopt;
            }
            if (depth == 2 && reached >= 2)
                rootListBegun = true;
            ++depth;
            childrenKey = false;
            break;
        }
        case '}':
        case ']':
            if (--depth < reached)
                return std::nullopt;
            break;
        case ',':
            childrenKey = false;
            if (depth == 2 && reached >= 2)
                rootListBegun = true;
            if (depth == 4 && reached == 4) {
                if (text.compare(i - 1, CUT.size(), CUT) == 0)
                    return FirstCut { i, commas + 1 };
                ++commas;
            }
            break;
        default:
            break;
        }
    }
    return std::nullopt;
}

// The text of the shape's "parent" after a cut, when the writer put it
// right after the shape's id and type; empty when it is not there. Shapes
// of the page name it; those of a group inside it name the group.
std::string_view parentAfter(std::string_view text, size_t comma)
{
    // Past the closing quote of a text without escapes that starts at `from`.
    const auto pastText = [&](size_t from) {
        for (size_t i = from; i < text.size(); ++i) {
            if (text[i] == '\\')
                return std::string_view::npos;
            if (text[i] == '"')
                return i + 1;
        }
        return std::string_view::npos;
    };
    constexpr std::string_view TYPE = ",\"type\":\"";
    constexpr std::string_view PARENT = ",\"parent\":\"";
    size_t at = pastText(comma + CUT.size() - 1);
    if (at == std::string_view::npos || text.compare(at, TYPE.size(), TYPE) != 0)
        return {};
    at = pastText(at + TYPE.size());
    if (at == std::string_view::npos || text.compare(at, PARENT.size(), PARENT) != 0)
        return {};
    const size_t end = pastText(at + PARENT.size());
    return end == std::string_view::npos ? std::string_view() : text.substr(at, end - at);
}

// The commas the pieces lie between, the first one first; fewer than three
// when the text is not cut. The text after the last one is read with the
// text around the pieces. Where the shapes name their parent, a cut before a
// shape that names another one is passed over.
std::vector<size_t> cuts(std::string_view text, size_t first, size_t count)
{
    std::vector<size_t> commas { first };
    const std::string_view parent = parentAfter(text, first);
    for (size_t j = 1; j <= count; ++j) {
        size_t at = text.find(CUT, std::max(first + (text.size() - first) / (count + 1) * j, commas.back() + 1));
        while (at != std::string_view::npos && !parent.empty() && parentAfter(text, at + 1) != parent)
            at = text.find(CUT, at + 1);
        if (at == std::string_view::npos)
            break;
        commas.push_back(at + 1);
    }
    return commas;
}

// One thread's parser and padded copy of its pieces, used for each of them
// in turn: fresh memory for every piece cost more than the parse.
struct PieceParser {
    simdjson::dom::parser parser;
    std::unique_ptr<char[]> input;
    size_t capacity = 0;
};

// The shapes between two commas, parsed as a list of their own. A piece that
// does not parse stays unparsed: the whole text then goes the usual way,
// which tells why it does not parse.
void readPiece(
    std::string_view piece, const Instantiator& instantiator, PieceParser& parser, ShapeRun& run) noexcept
{
    try {
        const size_t size = piece.size() + 2;
        if (parser.capacity < size) {
            // Some room to spare: the pieces are about as long as each other.
            const size_t capacity = size + size / 8;
            parser.input.reset(new (std::nothrow) char[capacity + simdjson::SIMDJSON_PADDING]);
            parser.capacity = parser.input ? capacity : 0;
            // Its shapes lie three levels deeper in the whole text.
            if (!parser.input || parser.parser.allocate(capacity, MAX_JSON_DEPTH - 3) != simdjson::SUCCESS) {
                parser.capacity = 0;
                return;
            }
            adviseLarge(parser.input.get(), capacity);
        }
        char* input = parser.input.get();
        input[0] = '[';
        std::memcpy(input + 1, piece.data(), piece.size());
        input[size - 1] = ']';
        std::memset(input + size, 0, simdjson::SIMDJSON_PADDING);
        element list;
        if (parser.parser.parse(input, size, false).get(list) != simdjson::SUCCESS)
            return;
        run.parsed = true;
        TreeReader<TapeNode> reader(instantiator);
        reader.readShapes(TapeNode(list), run);
    } catch (...) {
        run = ShapeRun();
    }
}

// Outer none: the text is read whole. Inner none: it goes the tree reader's way.
std::optional<std::optional<FastRead>> read(std::string_view text, const Instantiator& instantiator)
{
    if (text.size() < minText.load() || ObjectPool::threadScoped())
        return std::nullopt;
    WorkerPool* pool = readers();
    if (!pool)
        return std::nullopt;
    const std::optional<FirstCut> first = firstCut(text);
    if (!first)
        return std::nullopt;
    const size_t threads = pool->maxThreads() + 1;
    const std::vector<size_t> commas = cuts(text, first->comma,
        std::clamp<size_t>(text.size() / std::max<size_t>(minTextPiece, 1), 2, 8 * threads));
    if (commas.size() < 3)
        return std::nullopt;

    std::vector<ShapeRun> runs(commas.size() - 1);
    std::atomic<size_t> next { 0 };
    // This thread takes pieces too: the pool may be busy with another read.
    const auto work = [&] {
        std::optional<PieceParser> parser;
        for (size_t j; (j = next.fetch_add(1, std::memory_order_relaxed)) < runs.size();) {
            if (!parser)
                parser.emplace();
            readPiece(
                text.substr(commas[j] + 1, commas[j + 1] - commas[j] - 1), instantiator, *parser, runs[j]);
        }
    };
    {
        WorkerPool::Group group(*pool);
        for (size_t t = 0; t + 1 < std::min(threads, runs.size()); ++t)
            group.start(work);
        work();
    }
    // The pieces up to the first that does not parse lie in the page's list:
    // each one that parses ends where the next begins. The text from there
    // on (other pages' shapes, or text that does not parse) is read here.
    const auto unparsed
        = std::find_if(runs.begin(), runs.end(), [](const ShapeRun& run) { return !run.parsed; });
    const size_t taken = size_t(unparsed - runs.begin());
    if (taken == 0)
        return std::nullopt;
    runs.erase(unparsed, runs.end());
    const Splice splice { first->before, [&]() -> std::vector<ShapeRun>& { return runs; } };
    std::string outer;
    outer.reserve(commas.front() + (text.size() - commas[taken]));
    outer.append(text.substr(0, commas.front()));
    outer.append(text.substr(commas[taken]));
    struct Outcome {
        bool retry = false;
        std::optional<FastRead> read;
    };
    // Text that does not parse is read whole, which says why.
    std::optional<Outcome> outcome = onTape(outer, [&](const element& root) -> std::optional<Outcome> {
        TreeReader<TapeNode> reader(instantiator, &splice);
        std::optional<ObjPtr> built = reader.readRoot(TapeNode(root));
        if (reader.retry())
            return Outcome { true, std::nullopt };
        if (!built)
            return Outcome {};
        return Outcome { false, FastRead { std::move(*built), reader.needsRepair(), reader.objectsBuilt() } };
    });
    if (!outcome || outcome->retry)
        return std::nullopt;
    readsInPieces.fetch_add(1);
    return std::move(outcome->read);
}

} // namespace pieces

// The root into the store as the tree reader puts it there.
void adopt(Store& store, FastRead read)
{
    if (!read.root || !dynamic_cast<Doc*>(read.root.get()))
        throw Error("Not a document");
    // The reader already gave every object its holder as parent; a walk over
    // a big drawing without connectors would change nothing.
    if (read.needsRepair) {
        repairDoc(*read.root);
        store.setRoot(read.root);
    } else {
        store.setRoot(read.root, read.objects);
    }
}

// The tree the JSON library's parser makes of e, for a tape whose every
// number reads as that parser reads it.
Json treeOf(const element& e)
{
    switch (e.type()) {
    case element_type::ARRAY: {
        Json out = Json::array();
        Json::array_t& items = out.get_ref<Json::array_t&>();
        const simdjson::dom::array list = arrayOf(e);
        items.reserve(list.size());
        for (element item : list)
            items.push_back(treeOf(item));
        return out;
    }
    case element_type::OBJECT: {
        Json out = Json::object();
        Json::object_t& entries = out.get_ref<Json::object_t&>();
        const simdjson::dom::object object = objectOf(e);
        entries.reserve(object.size());
        for (simdjson::dom::key_value_pair entry : object) {
            // A repeated key's later value takes the earlier one's place, as with that parser.
            auto same = std::find_if(entries.begin(), entries.end(),
                [&](const auto& kept) { return sameKey(kept.first, entry.key); });
            if (same != entries.end())
                same->second = treeOf(entry.value);
            else
                entries.emplace_back(std::string(entry.key), treeOf(entry.value));
        }
        return out;
    }
    default:
        return toJson(e);
    }
}

// Whether the text may hold the number -0, which the JSON library reads as
// a signed integer and the tape as the unsigned 0. The token stands between
// what may come before and after a number; strings are not skipped, since
// such a match inside one only sends the text the slower way.
bool mayHoldNegativeZero(std::string_view text)
{
    const auto before = [](char c) {
        return c == ':' || c == '[' || c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
    };
    const auto after = [](char c) {
        return c == ',' || c == ']' || c == '}' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
    };
    for (size_t at = text.find('-'); at != std::string_view::npos; at = text.find('-', at + 1)) {
        if (at + 1 < text.size() && text[at + 1] == '0' && (at == 0 || before(text[at - 1]))
            && (at + 2 == text.size() || after(text[at + 2])))
            return true;
    }
    return false;
}

} // namespace

void setPieceSizes(const PieceSizes& sizes)
{
    pieces::minText = sizes.text;
    pieces::minTextPiece = sizes.textPiece;
}

PieceSizes pieceSizes()
{
    return { pieces::minText, pieces::minTextPiece };
}

size_t readsInPieces()
{
    return pieces::readsInPieces;
}

bool loadDocumentTree(Store& store, const Json& json)
{
    TreeReader<TreeNode> reader(store.instantiator);
    std::optional<ObjPtr> built = reader.readRoot(TreeNode(json));
    if (!built)
        return false;
    adopt(store, FastRead { std::move(*built), reader.needsRepair(), reader.objectsBuilt() });
    return true;
}

std::optional<Json> parseDocumentTape(std::string_view text)
{
    const std::string_view bom = "\xEF\xBB\xBF";
    if (text.starts_with(bom))
        text.remove_prefix(bom.size());
    if (mayHoldNegativeZero(text))
        return std::nullopt;
    return onTape(text, [](const element& root) { return std::optional<Json>(treeOf(root)); });
}

bool loadDocumentText(Store& store, std::string_view text)
{
    installDocumentFormat();
    // The tree reader skips a byte order mark too.
    const std::string_view bom = "\xEF\xBB\xBF";
    const std::string_view body = text.substr(text.starts_with(bom) ? bom.size() : 0);
    std::optional<FastRead> read;
    if (std::optional<std::optional<FastRead>> inPieces = pieces::read(body, store.instantiator))
        read = std::move(*inPieces);
    else
        read = readFast(body, store.instantiator);
    if (!read) {
        store.fromJSON(parseDocumentText(text));
        return false;
    }
    adopt(store, std::move(*read));
    return true;
}

} // namespace brivo
