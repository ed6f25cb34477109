/*
 * Looks up keys in JSON objects and gives back the stored value, null or the caller's default, and
 * writes keys only when they differ from a default or are forced. Apart from readRef, the typed
 * readers hand their rule to readBy, which finds the key and lets judge choose between the three
 * outcomes. A Reader carries the same choice as data: a rule with its length or table, or a custom
 * function, and its call operator picks the path.
 */
#include "engine/model/Readers.h"

#include "engine/model/JsonWriter.h"
#include "engine/model/ReadRules.h"

namespace brivo {

namespace {

// Returns a pointer into json, valid only while that object is left unchanged. Null stands for a
// missing key and for a json that is no object.
const Json* member(const Json& json, const std::string& key)
{
    if (!json.is_object())
        return nullptr;
    auto it = json.find(key);
    return it == json.end() ? nullptr : &*it;
}

} // namespace

void setJson(Json& json, const std::string& key, const Json& value, const Json& defaultValue, bool force)
{
    if (value.is_discarded())
        return;
    // When the value matches the default and force is off, a key already in json is left as it
    // was, not erased.
    if (force || !jsonTextEquals(value, defaultValue))
        json[key] = value;
}

void setJson(Json& json, const std::string& key, Json&& value, const Json& defaultValue, bool force)
{
    if (value.is_discarded())
        return;
    // The value is moved from only when it is written; after a skipped write the caller's value is
    // intact.
    if (force || !jsonTextEquals(value, defaultValue))
        json[key] = std::move(value);
}

namespace {

// The value at key as the rule reads it.
Json readBy(ReadRule rule, const Json& json, const std::string& key, const Json& defaultValue,
    const std::optional<size_t>& length = std::nullopt, const std::vector<std::string>& table = {})
{
    const Json* v = member(json, key);
    if (!v)
        return defaultValue;
    switch (judge(rule, JsonSource(*v), length, table)) {
    case Verdict::Refused:
        break;
    // Null is an outcome of its own: with a default of 5 this verdict gives null, while a refused
    // value gives 5.
    case Verdict::Null:
        return nullptr;
    case Verdict::Taken:
        return *v;
    }
    return defaultValue;
}

} // namespace

Json readAny(const Json& json, const std::string& key, const Json& defaultValue)
{
    return readBy(ReadRule::Any, json, key, defaultValue);
}

Json readArrayAny(const Json& json, const std::string& key, const Json& defaultValue)
{
    return readBy(ReadRule::ArrayAny, json, key, defaultValue);
}

Json readNumber(const Json& json, const std::string& key, const Json& defaultValue)
{
    return readBy(ReadRule::Number, json, key, defaultValue);
}

Json readArrayNumber(
    const Json& json, const std::string& key, const Json& defaultValue, std::optional<size_t> length)
{
    return readBy(ReadRule::ArrayNumber, json, key, defaultValue, length);
}

Json readString(const Json& json, const std::string& key, const Json& defaultValue)
{
    return readBy(ReadRule::String, json, key, defaultValue);
}

Json readArrayString(const Json& json, const std::string& key, const Json& defaultValue)
{
    return readBy(ReadRule::ArrayString, json, key, defaultValue);
}

Json readBoolean(const Json& json, const std::string& key, const Json& defaultValue)
{
    return readBy(ReadRule::Boolean, json, key, defaultValue);
}

Json readArrayBoolean(
    const Json& json, const std::string& key, const Json& defaultValue, std::optional<size_t> length)
{
    return readBy(ReadRule::ArrayBoolean, json, key, defaultValue, length);
}

Json readColor(const Json& json, const std::string& key, const Json& defaultValue)
{
    return readBy(ReadRule::Color, json, key, defaultValue);
}

Json readEnum(
    const Json& json, const std::string& key, const std::vector<std::string>& table, const Json& defaultValue)
{
    return readBy(ReadRule::Enum, json, key, defaultValue, std::nullopt, table);
}

Json readRef(const Json& json, const std::string& key)
{
    const Json* v = member(json, key);
    // v is tested first, so a missing key ends in null without being dereferenced; a stored 5
    // fails the three type tests and ends there too.
    return v && (v->is_object() || v->is_string() || v->is_null()) ? *v : Json(nullptr);
}

Json readPoint(const Json& json, const std::string& key, const Json& defaultValue)
{
    return readBy(ReadRule::Point, json, key, defaultValue);
}

Json readPointOrNull(const Json& json, const std::string& key, const Json& defaultValue)
{
    return readBy(ReadRule::PointOrNull, json, key, defaultValue);
}

Json readArrayPoint(const Json& json, const std::string& key, const Json& defaultValue)
{
    return readBy(ReadRule::ArrayPoint, json, key, defaultValue);
}

Reader::Reader(ReaderFunction fn)
{
    // Only functions of the exact ReaderFunction type fit here. Readers with a length or table
    // parameter differ in type despite default arguments, so arrayNumberReader, arrayBooleanReader
    // and enumReader build those rules. A function not listed still works through custom_, but
    // rule() then reports Custom.
    static const std::pair<ReaderFunction, ReadRule> known[] = {
        { readAny, ReadRule::Any },
        { readArrayAny, ReadRule::ArrayAny },
        { readNumber, ReadRule::Number },
        { readString, ReadRule::String },
        { readArrayString, ReadRule::ArrayString },
        { readBoolean, ReadRule::Boolean },
        { readColor, ReadRule::Color },
        { readPoint, ReadRule::Point },
        { readPointOrNull, ReadRule::PointOrNull },
        { readArrayPoint, ReadRule::ArrayPoint },
    };
    for (const auto& [function, rule] : known) {
        if (function == fn) {
            rule_ = rule;
            return;
        }
    }
    // rule_ keeps its initial Custom here. A null fn leaves custom_ empty.
    custom_ = fn;
}

Reader::Reader(ReadRule rule, std::optional<size_t> length, std::vector<std::string> table)
    : rule_(rule)
    , length_(length)
    , table_(std::move(table))
{ }

Json Reader::operator()(const Json& json, const std::string& key, const Json& defaultValue) const
{
    // custom_ is empty in a default-constructed Reader, and calling an empty std::function would
    // throw, so the default is returned instead.
    if (rule_ == ReadRule::Custom)
        return custom_ ? custom_(json, key, defaultValue) : defaultValue;
    return readBy(rule_, json, key, defaultValue, length_, table_);
}

Reader arrayNumberReader(std::optional<size_t> length)
{
    return Reader(ReadRule::ArrayNumber, length);
}

Reader arrayBooleanReader(std::optional<size_t> length)
{
    return Reader(ReadRule::ArrayBoolean, length);
}

Reader enumReader(std::vector<std::string> table)
{
    return Reader(ReadRule::Enum, std::nullopt, std::move(table));
}

} // namespace brivo
